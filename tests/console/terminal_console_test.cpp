/*
 * Checks TerminalConsole, mainly over a pseudo-terminal whose other end the test holds, typing
 * keys there and reading back what the console sends. Drawn frames are fed to an in-memory
 * emulator and compared cell by cell with the console's own Screen. Where the program has to end,
 * the console runs in a forked child instead. The child reports on one pipe that it is ready, and
 * its rescue callback writes to a second. The parent ends the child only after the first report,
 * and reads the second once the child has been reaped.
 */
#include "console/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>

#include "console/vterm_screen.h"
#include "support/pty.h"

namespace fq {
namespace {

using test::Pty;

bool Contains(const std::string& s, std::string_view part) {
  return s.find(part) != std::string::npos;
}

TEST(TerminalConsole, RefusesWhenStandardOutputIsNoTerminal) {
  int saved = dup(STDOUT_FILENO);
  int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  std::string error;
  auto console = TerminalConsole::Open(&error);
  // Standard output comes back before the expectations run, so that a failure message is not lost
  // in /dev/null.
  dup2(saved, STDOUT_FILENO);
  close(null);
  close(saved);
  EXPECT_EQ(console, nullptr);
  EXPECT_EQ(error, "standard output is not a terminal");
}

TEST(TerminalConsole, TakesTheTerminalAndGivesItBack) {
  Pty pty(80, 25);
  termios before{};
  tcgetattr(pty.Slave, &before);
  std::string error;
  auto console = TerminalConsole::OpenFd(dup(pty.Slave), &error);
  ASSERT_NE(console, nullptr) << error;

  termios raw{};
  tcgetattr(pty.Slave, &raw);
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  std::string entry = pty.Output();
  // In a failure message substr(1) drops the escape byte, so the sequence is printed as text and
  // does not act on the terminal running the tests.
  for (std::string_view mode : {"\x1b[?1049h", "\x1b[?7l", "\x1b[?1036h"})
    EXPECT_TRUE(Contains(entry, mode)) << mode.substr(1);

  EXPECT_GT(console->FreeMemory(), 0u);

  // The exit text goes to standard output once the terminal is restored.
  int text[2];
  ASSERT_EQ(pipe(text), 0);
  int saved = dup(STDOUT_FILENO);
  dup2(text[1], STDOUT_FILENO);
  // Byte 0xB3 must come out as U+2502 and byte 0x01 as U+263A, both in UTF-8. The CR LF becomes a
  // plain LF, each line gets its own colour and reset, and the last line gains the newline it
  // lacked.
  console->PrintAfterRestore("Bye\r\n\xb3 \x01");
  dup2(saved, STDOUT_FILENO);
  close(saved);
  // With standard output put back, this is the last write end in the process. If nothing was
  // printed, the read below then returns 0 instead of blocking.
  close(text[1]);
  char buf[256];
  ssize_t n = read(text[0], buf, sizeof buf);
  close(text[0]);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(std::max<ssize_t>(n, 0))),
            "\x1b[93mBye\x1b[0m\n\x1b[93m\u2502 \u263A\x1b[0m\n");
  std::string exit = pty.Output();
  for (std::string_view mode : {"\x1b[?1049l", "\x1b[?7h", "\x1b[0m"})
    EXPECT_TRUE(Contains(exit, mode)) << mode.substr(1);
  termios after{};
  tcgetattr(pty.Slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  console->Restore();
  console.reset();
  // The exit sequences were already taken above, so an empty result shows that neither the second
  // Restore nor the destructor writes anything more.
  EXPECT_EQ(pty.Output(), "");
}

TEST(TerminalConsole, ShowsTheScreenReadsKeysAndWaitsOutASmallTerminal) {
  Pty pty(80, 25);
  VtermScreen vt(80, 25);
  std::string error;
  auto console = TerminalConsole::OpenFd(dup(pty.Slave), &error);
  ASSERT_NE(console, nullptr) << error;
  std::uint64_t received = 0;
  // Bytes are counted from the moment the console opens, entry sequences included, because the
  // total is compared with BytesWritten. Output read past this lambda would upset both the count
  // and the emulator.
  auto show = [&] {
    std::string out = pty.Output();
    received += out.size();
    vt.Feed(out);
  };

  Screen& s = console->Scr;
  s.SetColours(14, 1);
  s.ClearScreen();
  s.Write("Fret \xb3\xc4\xdb\x01");
  s.GotoXY(10, 20);
  console->Present();
  show();
  ExpectShown(vt, s, "first frame");
  EXPECT_EQ(console->BytesWritten(), received);

  ASSERT_TRUE(pty.Type("\x1b[Ax\x7f\xc3\xa9\r"));
  ASSERT_TRUE(console->KeyPressed());
  // The Up sequence arrives as two reads, 0 and then 72. Byte 0x7F reads as backspace (8), and the
  // UTF-8 pair C3 A9 becomes the single code page 437 byte 130.
  for (int key : {0, 72, int{'x'}, 8, 130, 13}) EXPECT_EQ(console->ReadKey(), key);
  EXPECT_FALSE(console->KeyPressed());

  // Too small: the notice replaces the screen and keys are held.
  pty.SetSize(60, 20);
  // The size is changed before the signal, so the new one is already in place when the console
  // reacts.
  raise(SIGWINCH);
  ASSERT_TRUE(pty.Type("q"));
  // The typed q is waiting, yet no key may be reported. Present has not been called since the
  // resize, so the notice read below must appear without it.
  EXPECT_FALSE(console->KeyPressed());
  vt.Resize(60, 20);
  show();
  std::string shown;
  for (int row = 1; row <= vt.Rows; ++row)
    for (int col = 1; col <= vt.Cols; ++col) AppendUtf8(shown, vt.Char(col, row));
  EXPECT_TRUE(Contains(shown, "80 x 24")) << shown;
  EXPECT_TRUE(Contains(shown, "60 x 20")) << shown;
  console->Present();
  EXPECT_EQ(pty.Output(), "");

  // Large enough again: the whole screen comes back, then the key typed meanwhile.
  pty.SetSize(80, 25);
  raise(SIGWINCH);
  ASSERT_TRUE(console->KeyPressed());
  EXPECT_EQ(console->ReadKey(), 'q');
  vt.Resize(80, 25);
  console->Present();
  show();
  ExpectShown(vt, s, "after the resize");
}

// A sink whose Stop only notes that it came, as a signal handler may.
class StopNoting : public SoundSink {
 public:
  // Not owned: the counter must outlive the sink. It is atomic because Stop may interrupt other
  // code that is using it.
  std::atomic<int>* Stops;
  explicit StopNoting(std::atomic<int>* stops) : Stops(stops) {}
  SoundError Play(const MidiSequence&, std::int64_t) override { return SoundError::None; }
  void Stop() override { ++*Stops; }
  void SetTempo(double) override {}
  double Tempo() const override { return 120; }
  std::int64_t Position() const override { return 0; }
  // Counts as playing from construction, without any Play, until the first Stop.
  bool Playing() const override { return *Stops == 0; }
};

TEST(TerminalConsole, TimedWaitEndsAtAKeyOrAtItsTime) {
  Pty pty(80, 25);
  std::string error;
  auto console = TerminalConsole::OpenFd(dup(pty.Slave), &error);
  ASSERT_NE(console, nullptr) << error;
  EXPECT_FALSE(console->WaitForKeyFor(20));
  pty.Type("a");
  EXPECT_TRUE(console->WaitForKeyFor(10000));
  EXPECT_EQ(console->ReadKey(), 'a');
  // A lone Esc is still told from the start of a sequence while the wait runs.
  pty.Type("\x1b");
  EXPECT_TRUE(console->WaitForKeyFor(10000));
  EXPECT_EQ(console->ReadKey(), Key::Esc);
}

// Where a child's rescue reports whether the sound had stopped when it ran.
int SoundReport = -1;

// Receives the console pointer given to SetRescue. It reports with a bare write, which is allowed
// in a signal handler, where buffered output is not.
void ReportSound(void* console) {
  const bool playing = static_cast<TerminalConsole*>(console)->Sound().Playing();
  (void)!write(SoundReport, playing ? "P" : "S", 1);
}

TEST(TerminalConsole, AnEndingSignalStopsPlaybackBeforeTheRescue) {
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
    Pty pty(80, 25);
    int ready[2], report[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(report), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // SIGQUIT dumps core by default; the zero limit keeps the child from leaving a core file.
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      close(pty.Master);
      SoundReport = report[1];
      std::atomic<int> stops{0};
      std::string error;
      auto console =
          TerminalConsole::OpenFd(dup(pty.Slave), &error, std::make_unique<StopNoting>(&stops));
      // Exit codes 90 and 91 mean that the setup failed or that ReadKey returned. Neither counts
      // as death by a signal, so the parent's check fails and prints the status.
      if (!console || !console->Sound().Playing()) _exit(90);
      console->SetRescue(ReportSound, console.get());
      (void)!write(ready[1], "x", 1);
      console->ReadKey();
      _exit(91);
    }
    // The parent gives up its write ends so that its reads see end of file once the child is gone,
    // rather than waiting forever.
    close(ready[1]);
    close(report[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1) << sig;
    kill(pid, sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << " status " << status;
    std::string seen;
    while (read(report[0], &c, 1) == 1) seen += c;
    // Exactly one S means that the rescue ran once and that Stop had come before it.
    EXPECT_EQ(seen, "S") << sig;
    close(ready[0]);
    close(report[0]);
  }
}

// One way for the child to end and what must follow. In the "terminal closed" case Signal is 0, so
// the parent closes the master, and the child must still run its handler and die by SIGHUP.
struct Ending {
  const char* Name;
  int Signal;        // sent to the program, or 0 to close the terminal instead
  bool WithHandler;  // a hang-up handler is set
  int DiesBy;        // the signal the program ends by
  bool HandlerRuns;
};

// The argument points at the descriptor in the child's own report array, which stays in scope
// while the child waits in ReadKey.
void Report(void* fd) {
  (void)!write(*static_cast<int*>(fd), "R", 1);
}

TEST(TerminalConsole, SignalsRestoreTheTerminal) {
  const Ending endings[] = {
      {"SIGTERM with rescue", SIGTERM, true, SIGTERM, true},
      {"SIGHUP with rescue", SIGHUP, true, SIGHUP, true},
      {"SIGINT without rescue", SIGINT, false, SIGINT, false},
      {"SIGSEGV", SIGSEGV, true, SIGSEGV, true},
      {"terminal closed", 0, true, SIGHUP, true},
  };
  for (const Ending& e : endings) {
    Pty pty(80, 25);
    int ready[2], report[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(report), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      // A master left open in the child would keep the terminal alive after the parent closes its
      // own copy, and the "terminal closed" case would see no hang-up.
      close(pty.Master);
      std::string error;
      auto console = TerminalConsole::OpenFd(dup(pty.Slave), &error);
      if (!console) _exit(90);
      if (e.WithHandler) console->SetRescue(Report, &report[1]);
      (void)!write(ready[1], "x", 1);
      console->ReadKey();
      _exit(91);
    }
    close(ready[1]);
    close(report[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1) << e.Name;
    std::string output;
    if (e.Signal) {
      kill(pid, e.Signal);
    } else {
      output = pty.Output();
      close(pty.Master);
      // A closed number can be handed out again for another descriptor, so the stale one is not
      // kept.
      pty.Master = -1;
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == e.DiesBy)
        << e.Name << " status " << status;
    std::string rescued;
    while (read(report[0], &c, 1) == 1) rescued += c;
    EXPECT_EQ(rescued, e.HandlerRuns ? "R" : "") << e.Name;
    // Once the master is closed nothing can be read back, so the return from the alternate screen
    // is checked only where a signal was sent.
    if (e.Signal) {
      output = pty.Output();
      EXPECT_TRUE(Contains(output, "\x1b[?1049l")) << e.Name;
    }
    close(ready[0]);
    close(report[0]);
  }
}

}  // namespace
}  // namespace fq
