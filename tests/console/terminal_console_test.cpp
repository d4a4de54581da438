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
#include <csignal>
#include <cstdlib>
#include <string>

#include "console/vterm_screen.h"

namespace fq {
namespace {

// A pseudo-terminal: the console gets the slave side, the test plays the terminal on
// the master side.
struct Pty {
  int Master = -1;
  int Slave = -1;

  Pty(int cols, int rows) {
    Master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(Master);
    unlockpt(Master);
    Slave = open(ptsname(Master), O_RDWR | O_NOCTTY);
    SetSize(cols, rows);
  }
  ~Pty() {
    close(Slave);
    if (Master >= 0) close(Master);
  }

  void SetSize(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(Master, TIOCSWINSZ, &ws);
  }

  // Sends bytes as typed and waits until the console side can read them all.
  void Type(std::string_view bytes) {
    ASSERT_EQ(write(Master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    int waiting = 0;
    for (int i = 0; i < 2000; ++i) {
      ioctl(Slave, FIONREAD, &waiting);
      if (waiting >= static_cast<int>(bytes.size())) return;
      usleep(1000);
    }
    FAIL() << "typed bytes never arrived";
  }

  // Everything the console has written so far.
  std::string Output() {
    std::string out;
    char buf[65536];
    pollfd p{Master, POLLIN, 0};
    while (poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
      ssize_t n = read(Master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
};

bool Contains(const std::string& s, std::string_view part) {
  return s.find(part) != std::string::npos;
}

TEST(TerminalConsole, RefusesWhenStandardOutputIsNoTerminal) {
  int saved = dup(STDOUT_FILENO);
  int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  std::string error;
  auto console = TerminalConsole::Open(&error);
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
  for (std::string_view mode : {"\x1b[?1049h", "\x1b[?7l", "\x1b[?1036h"})
    EXPECT_TRUE(Contains(entry, mode)) << mode.substr(1);

  EXPECT_GT(console->FreeMemory(), 0u);

  // The exit text goes to standard output once the terminal is restored.
  int text[2];
  ASSERT_EQ(pipe(text), 0);
  int saved = dup(STDOUT_FILENO);
  dup2(text[1], STDOUT_FILENO);
  console->PrintAfterRestore("Bye\r\n\xb3 \x01");
  dup2(saved, STDOUT_FILENO);
  close(saved);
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
  EXPECT_EQ(pty.Output(), "");
}

TEST(TerminalConsole, ShowsTheScreenReadsKeysAndWaitsOutASmallTerminal) {
  Pty pty(80, 25);
  VtermScreen vt(80, 25);
  std::string error;
  auto console = TerminalConsole::OpenFd(dup(pty.Slave), &error);
  ASSERT_NE(console, nullptr) << error;
  std::uint64_t received = 0;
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

  pty.Type("\x1b[Ax\x7f\xc3\xa9\r");
  ASSERT_TRUE(console->KeyPressed());
  for (int key : {0, 72, int{'x'}, 8, 130, 13}) EXPECT_EQ(console->ReadKey(), key);
  EXPECT_FALSE(console->KeyPressed());

  // Too small: the notice replaces the screen and keys are held.
  pty.SetSize(60, 20);
  raise(SIGWINCH);
  pty.Type("q");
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

struct Ending {
  const char* Name;
  int Signal;        // sent to the program, or 0 to close the terminal instead
  bool WithHandler;  // a hang-up handler is set
  int DiesBy;        // the signal the program ends by
  bool HandlerRuns;
};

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
      rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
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
      pty.Master = -1;
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == e.DiesBy)
        << e.Name << " status " << status;
    std::string rescued;
    while (read(report[0], &c, 1) == 1) rescued += c;
    EXPECT_EQ(rescued, e.HandlerRuns ? "R" : "") << e.Name;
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
