#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "console/fake_lp.h"
#include "console/terminal_console.h"
#include "console/vterm_screen.h"
#include "support/fixture.h"
#include "support/pty.h"

namespace fq::test {
namespace {

using Terminal = Pty;

bool Contains(const std::string& s, std::string_view part) {
  return s.find(part) != std::string::npos;
}

// What a child's rescue reports through its pipe.
int ReportFd = -1;

void ReportRescue(void*) {
  (void)!write(ReportFd, "R", 1);
}

// A rescue that a second and a third ending signal (and the SIGCONT of a closed terminal)
// arrive in the middle of, as when a terminal is closed.
void RescueUnderFire(void*) {
  kill(getpid(), SIGHUP);
  kill(getpid(), SIGCONT);
  kill(getpid(), SIGTERM);
  const timespec pause{0, 50 * 1000 * 1000};
  nanosleep(&pause, nullptr);
  (void)!write(ReportFd, "R", 1);
}

// A program of its own on the terminal: body runs with the console open and the rescue
// set, after the test has been told it is ready.
class Child {
 public:
  Child(Terminal& t, TerminalConsole::RescueFn rescue,
        const std::function<void(TerminalConsole&)>& body) {
    int ready[2], report[2];
    if (pipe(ready) != 0 || pipe(report) != 0) std::abort();
    Pid_ = fork();
    if (Pid_ == 0) {
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      close(t.Master);
      close(ready[0]);
      close(report[0]);
      ReportFd = report[1];
      std::string error;
      auto console = TerminalConsole::OpenFd(dup(t.Slave), &error);
      if (!console) _exit(90);
      console->SetRescue(rescue, console.get());
      (void)!write(ready[1], "x", 1);
      body(*console);
      _exit(91);
    }
    close(ready[1]);
    close(report[1]);
    Report_ = report[0];
    char c;
    Started_ = read(ready[0], &c, 1) == 1;
    close(ready[0]);
  }
  ~Child() {
    if (Pid_ > 0 && !Reaped_) {
      kill(Pid_, SIGKILL);
      waitpid(Pid_, nullptr, 0);
    }
    close(Report_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return Started_; }
  pid_t Pid() const { return Pid_; }
  // How the child ended.
  int Wait() {
    int status = 0;
    waitpid(Pid_, &status, 0);
    Reaped_ = true;
    return status;
  }
  // What its rescue reported, once it has ended.
  std::string Reported() {
    std::string s;
    char c;
    while (read(Report_, &c, 1) == 1) s += c;
    return s;
  }

 private:
  pid_t Pid_ = -1;
  int Report_ = -1;
  bool Started_ = false;
  bool Reaped_ = false;
};

void WaitForKeys(TerminalConsole& c) {
  for (;;) c.ReadKey();
}

constexpr int EndingSignals[] = {SIGHUP,  SIGTERM, SIGINT,    SIGQUIT, SIGUSR1,
                                 SIGUSR2, SIGALRM, SIGVTALRM, SIGXCPU, SIGABRT,
                                 SIGSEGV, SIGBUS,  SIGFPE,    SIGILL,  SIGSYS};

TEST(TerminalSignals, EveryEndingSignalRescuesOnceAndNoSecondSignalCutsItShort) {
  for (int sig : EndingSignals) {
    SCOPED_TRACE(strsignal(sig));
    Terminal t(80, 25);
    Child child(t, RescueUnderFire, WaitForKeys);
    ASSERT_TRUE(child.Started());
    kill(child.Pid(), sig);
    const int status = child.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
    EXPECT_EQ(child.Reported(), "R");
    const std::string out = t.Output();
    EXPECT_TRUE(Contains(out, "\x1b[?1049l"));
    termios modes{};
    tcgetattr(t.Slave, &modes);
    EXPECT_NE(modes.c_lflag & ICANON, 0u);
  }
}

TEST(TerminalSignals, FaultsOfTheProgramItselfAreRescued) {
  struct Fault {
    const char* Name;
    int Sig;
    void (*Cause)();
  };
  static volatile bool forever = true;
  struct Cause {
    // Each call keeps a page of its own, so the stack runs out.
    static void Deeper() {
      volatile char use[4096];
      use[0] = 1;
      if (forever) Deeper();
      use[1] = use[0];
    }
    static void Throw() { throw 1; }
    // A page that may not be touched (rather than a null pointer, which the undefined
    // behaviour checks would catch first).
    static void Touch() {
      void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      *static_cast<volatile int*>(page) = 1;
    }
  };
  const Fault faults[] = {
      {"forbidden page", SIGSEGV, [] { Cause::Touch(); }},
      {"stack overflow", SIGSEGV, [] { Cause::Deeper(); }},
      {"abort", SIGABRT, [] { std::abort(); }},
      // The test framework would catch it on the way out: nothing may here.
      {"uncaught exception", SIGABRT, []() noexcept { Cause::Throw(); }},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.Name);
    Terminal t(80, 25);
    Child child(t, ReportRescue, [&f](TerminalConsole&) { f.Cause(); });
    ASSERT_TRUE(child.Started());
    const int status = child.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == f.Sig) << "status " << status;
    EXPECT_EQ(child.Reported(), "R");
    EXPECT_TRUE(Contains(t.Output(), "\x1b[?1049l"));
  }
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

TEST(TerminalSignals, ATerminationEndsAWaitForTheSpoolerAndTheSpoolerWithIt) {
  // An lp that takes nothing and never ends, well within the spooler's time limit.
  FakeLp lp("echo $$ > \"$JOB.pid\"; exec sleep 1000");
  Terminal t(80, 25);
  const std::string pidFile = lp.dir.File("job.pid");
  Child child(t, ReportRescue, [&pidFile](TerminalConsole& c) {
    if (c.PrinterOpen() != 0) _exit(92);
    // Waits until lp is there, then fills the pipe and waits for lp to read.
    while (!std::ifstream(pidFile).good()) usleep(1000);
    for (;;) c.PrinterWrite(std::string(100000, 'x'));
  });
  ASSERT_TRUE(child.Started());
  for (int i = 0; i < 5000 && !std::ifstream(pidFile).good(); ++i) usleep(1000);
  usleep(100000);
  kill(child.Pid(), SIGTERM);
  const int status = child.Wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  EXPECT_EQ(child.Reported(), "R");
  pid_t lpPid = 0;
  std::ifstream(pidFile) >> lpPid;
  ASSERT_GT(lpPid, 0);
  EXPECT_TRUE(Ended(lpPid));
}

TEST(TerminalSignals, ASaveCutShortLeavesNoHalfFileBehind) {
  // In memory where there is a file system there, so the write takes no disk.
  std::string dir = std::filesystem::exists("/dev/shm")
                        ? "/dev/shm/fqsave-XXXXXX"
                        : std::filesystem::temp_directory_path() / "fqsave-XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  // Larger each time, until the signal comes while the write is under way.
  bool cut = false;
  for (std::size_t size = 64u << 20; size <= (512u << 20) && !cut; size *= 2) {
    Terminal t(80, 25);
    Child child(t, ReportRescue, [&dir, size](TerminalConsole& c) {
      // Pages of zeros that cost no memory until written.
      void* zeros = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      c.Files.Dir = dir;
      c.Files.WriteFileAtomic("BIG.FQS", zeros, size);
      c.Restore();
      _exit(0);
    });
    ASSERT_TRUE(child.Started());
    bool started = false;
    for (int i = 0; i < 5000 && !started; ++i) {
      for (const auto& e : std::filesystem::directory_iterator(dir))
        started = started || e.path().filename().string().rfind(".fquill-", 0) == 0;
      if (!started) usleep(200);
    }
    kill(child.Pid(), SIGTERM);
    const int status = child.Wait();
    cut = WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
    if (cut) {
      EXPECT_EQ(child.Reported(), "R");
      EXPECT_TRUE(std::filesystem::is_empty(dir)) << "left in " << dir;
    }
    std::filesystem::remove_all(dir + "/BIG.FQS");
  }
  EXPECT_TRUE(cut) << "every write ended before the signal";
  std::filesystem::remove_all(dir);
}

TEST(TerminalSignals, AFileSizeLimitIsAFailedWriteNotAnEnd) {
  TempDir dir;
  dir.WriteText("SONG.FQS", "old");
  Terminal t(80, 25);
  Child child(t, ReportRescue, [&dir](TerminalConsole& c) {
    rlimit small{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &small);
    c.Files.Dir = dir.Path();
    const int e = c.Files.WriteFileAtomic("SONG.FQS", std::vector<std::uint8_t>(5000, 1));
    c.Restore();
    _exit(e == EFBIG ? 0 : 93);
  });
  ASSERT_TRUE(child.Started());
  const int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(child.Reported(), "");
  EXPECT_EQ(dir.Read("SONG.FQS"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(TerminalSignals, TwentyFourRowsAreEnoughAndTheTwentyFifthIsNeverWritten) {
  struct Size {
    int Cols, Rows;
    bool Notice;
  };
  const Size sizes[] = {{80, 24, false}, {120, 40, false}, {79, 24, true}, {80, 23, true}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.Cols << " x " << size.Rows);
    Terminal t(size.Cols, size.Rows);
    std::string error;
    auto console = TerminalConsole::OpenFd(dup(t.Slave), &error);
    ASSERT_NE(console, nullptr) << error;
    Screen& s = console->Scr;
    s.SetColours(14, 1);
    s.ClearScreen();
    for (int row = 1; row <= ScreenRows; ++row) {
      s.GotoXY(1, row);
      s.WriteInt(row, 2);
    }
    s.GotoXY(5, 24);
    console->Present();
    VtermScreen vt(size.Cols, size.Rows);
    vt.Feed(t.Output());
    std::string top;
    for (int col = 1; col <= 20; ++col) AppendUtf8(top, vt.Char(col, 1));
    std::string shown;
    for (int row = 1; row <= size.Rows; ++row)
      for (int col = 1; col <= size.Cols; ++col) AppendUtf8(shown, vt.Char(col, row));
    EXPECT_EQ(Contains(shown, "needs a terminal"), size.Notice);
    if (size.Notice) continue;
    // Nothing scrolled: row 1 is on row 1, row 24 on row 24, and no row 25 where there is
    // none.
    for (int row = 1; row <= 24; ++row) {
      EXPECT_EQ(vt.Char(1, row), static_cast<char32_t>(row < 10 ? ' ' : '0' + row / 10)) << row;
      EXPECT_EQ(vt.Char(2, row), static_cast<char32_t>('0' + row % 10)) << row;
    }
    EXPECT_EQ(vt.CursorRow(), 24);
    EXPECT_EQ(vt.CursorCol(), 5);
    console.reset();
  }
}

}  // namespace
}  // namespace fq::test
