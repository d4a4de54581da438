#include "console/lp_printer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "console/fake_lp.h"

namespace fq::test {
namespace {

std::string Bytes(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
  return s;
}

bool SigPipePendingOrBlocked() {
  sigset_t set;
  sigpending(&set);
  if (sigismember(&set, SIGPIPE)) return true;
  pthread_sigmask(SIG_BLOCK, nullptr, &set);
  return sigismember(&set, SIGPIPE);
}

TEST(LpPrinter, PipesEveryByteToLpWithNothingOnItsCommandLine) {
  FakeLp lp(RecordingLp);
  LpPrinter printer;
  // More than a pipe holds, in pieces of every size, zero bytes and CR LF included.
  const std::string job = Bytes(300000) + "\r\n\f";
  ASSERT_EQ(printer.Open(), 0);
  for (std::size_t at = 0, n = 1; at < job.size(); at += n, n = n * 3 + 1)
    ASSERT_EQ(printer.Write(std::string_view(job).substr(at, n)), 0);
  EXPECT_EQ(printer.Close(), 0);
  EXPECT_EQ(lp.Job(), job);
  EXPECT_EQ(lp.Args(), "0:\n");

  // A second job through the same printer.
  ASSERT_EQ(printer.Open(), 0);
  ASSERT_EQ(printer.Write("again\r\n"), 0);
  EXPECT_EQ(printer.Close(), 0);
  EXPECT_EQ(lp.Job(), "again\r\n");
}

TEST(LpPrinter, WhatLpSaysStaysOffTheScreen) {
  FakeLp lp("echo request id is fq-1; echo trouble >&2; cat > \"$JOB\"");
  TempDir out;
  const std::string captured = out.File("out");
  const int saved1 = ::dup(1);
  const int saved2 = ::dup(2);
  const int fd = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(fd, 1);
  ::dup2(fd, 2);
  ::close(fd);
  LpPrinter printer;
  const int opened = printer.Open();
  const int written = printer.Write("row\r\n");
  const int closed = printer.Close();
  ::dup2(saved1, 1);
  ::dup2(saved2, 2);
  ::close(saved1);
  ::close(saved2);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(out.Read("out").empty());
  EXPECT_EQ(lp.Job(), "row\r\n");
}

TEST(LpPrinter, AnLpThatFailsIsAnError) {
  struct Case {
    const char* Body;
    const char* What;
  };
  const Case cases[] = {
      {"cat > /dev/null; exit 1", "exits 1 after reading the job"},
      {"cat > /dev/null; kill -TERM $$", "dies of a signal"},
      {"exit 3", "exits without reading"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    FakeLp lp(c.Body);
    LpPrinter printer;
    ASSERT_EQ(printer.Open(), 0);
    int firstError = 0;
    for (int i = 0; i < 20 && firstError == 0; ++i) firstError = printer.Write(Bytes(100000));
    const int closed = printer.Close();
    EXPECT_TRUE(firstError != 0 || closed != 0);
    EXPECT_FALSE(SigPipePendingOrBlocked());
  }
}

TEST(LpPrinter, AWriteToAnLpThatHasGoneIsEpipeNotSigpipe) {
  // The default action of SIGPIPE would end this test program.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  struct sigaction old {};
  sigaction(SIGPIPE, &dfl, &old);
  FakeLp lp("exec 0<&-; exit 1");
  LpPrinter printer;
  ASSERT_EQ(printer.Open(), 0);
  int error = 0;
  for (int i = 0; i < 100 && error == 0; ++i) error = printer.Write(Bytes(100000));
  EXPECT_EQ(error, EPIPE);
  EXPECT_NE(printer.Close(), 0);
  EXPECT_FALSE(SigPipePendingOrBlocked());
  sigaction(SIGPIPE, &old, nullptr);
}

// True when the process has ended (gone, or a zombie no one has reaped yet), waiting a
// while for a kill that has been sent to take effect.
bool Ended(pid_t pid) {
  for (int i = 0; i < 2000; ++i) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    bool running = false;
    while (std::getline(status, line))
      if (line.rfind("State:", 0) == 0) running = line.find('Z') == std::string::npos;
    if (!running) return true;
    usleep(1000);
  }
  return false;
}

TEST(LpPrinter, AnLpThatHangsIsEndedWithWhatItStartedAtTheTimeLimit) {
  // Each notes its own process id and its child's in "$JOB.pids".
  const char* note = "echo $$ > \"$JOB.pids\"; sleep 1000 & echo $! >> \"$JOB.pids\"; ";
  struct Case {
    std::string Body;
    const char* What;
  };
  const Case cases[] = {
      {std::string(note) + "wait", "never reads"},
      {std::string(note) + "cat > \"$JOB\"; wait", "reads the job but never ends"},
      {std::string("trap '' TERM; ") + note + "cat > \"$JOB\"; wait", "ignores SIGTERM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    FakeLp lp(c.Body);
    LpPrinter printer;
    printer.TimeLimitMs = 300;
    ASSERT_EQ(printer.Open(), 0);
    // More than a pipe holds, so a writer that is not read from waits.
    int error = 0;
    for (int i = 0; i < 10 && error == 0; ++i) error = printer.Write(Bytes(100000));
    const int closed = printer.Close();
    EXPECT_EQ(error != 0 ? error : closed, ETIMEDOUT);
    // No child is left, and nothing the spooler started runs on.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    std::ifstream pids(lp.dir.File("job.pids"));
    int seen = 0;
    for (pid_t pid; pids >> pid; ++seen) EXPECT_TRUE(Ended(pid)) << pid;
    EXPECT_EQ(seen, 2);
    EXPECT_FALSE(SigPipePendingOrBlocked());
    // The printer is ready for the next job.
    EXPECT_EQ(printer.Write("row"), EBADF);
  }
}

TEST(LpPrinter, EndRunningEndsTheSpoolerAtOnce) {
  FakeLp lp("echo $$ > \"$JOB.pids\"; cat > /dev/null");
  LpPrinter printer;
  ASSERT_EQ(printer.Open(), 0);
  ASSERT_EQ(printer.Write("row\r\n"), 0);
  LpPrinter::EndRunning();
  EXPECT_NE(printer.Close(), 0);
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

TEST(LpPrinter, NoLpOnThePathFailsTheOpenAndEveryWrite) {
  FakeLp none = FakeLp::Missing();
  LpPrinter printer;
  EXPECT_NE(printer.Open(), 0);
  EXPECT_NE(printer.Write("row\r\n"), 0);
  printer.Close();
}

}  // namespace
}  // namespace fq::test
