#include "console/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/sysinfo.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/keys.h"

namespace fq {

namespace {

// What the signal handlers need lives here: they can reach nothing else. Only one
// terminal console exists at a time.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> TtyFd{-1};  // set while the terminal is in the program's modes
std::atomic<int> WakeWrite{-1};
termios SavedModes;
volatile std::sig_atomic_t WinchSeen = 0;
volatile std::sig_atomic_t StopSignal = 0;
volatile std::sig_atomic_t DeferStop = 0;
std::atomic<SoundSink*> ActiveSound{nullptr};  // its Stop is async-signal-safe
bool InUse = false;
std::terminate_handler PreviousTerminate = nullptr;

// Alternate screen, meta-sends-escape (saved first and put back on exit rather than
// switched off: the user may have it on), auto-wrap off, cursor shown, bracketed paste.
// Leaving turns the mouse reports off as well, whether or not they were turned on.
constexpr std::string_view EnterModes =
    "\x1b[?1049h\x1b[?1036s\x1b[?1036h\x1b[?7l\x1b[?25h\x1b[?2004h";
constexpr std::string_view LeaveModes =
    "\x1b[?1006l\x1b[?1000l\x1b[?2004l\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1036r\x1b[?1049l\x1b[0m";
// Clicks and the wheel, reported in the SGR form (any cell, press and release told apart).
constexpr std::string_view MouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view MouseOff = "\x1b[?1006l\x1b[?1000l";

// The one restore routine; async-signal-safe, and the first caller does the work.
void RestoreTerminal() {
  int fd = TtyFd.exchange(-1);
  if (fd < 0) return;
  int saved_errno = errno;
  std::string_view rest = LeaveModes;
  while (!rest.empty()) {
    ssize_t n = write(fd, rest.data(), rest.size());
    if (n > 0) {
      rest.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  tcsetattr(fd, TCSANOW, &SavedModes);
  errno = saved_errno;
}

void RestoreAtExit() {
  RestoreTerminal();
}

[[noreturn]] void OnTerminate() {
  RestoreTerminal();
  if (PreviousTerminate) PreviousTerminate();
  std::abort();
}

// Ends the program by sig with its default action, so the parent sees how it ended.
void Reraise(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
}

void StopSound() {
  if (SoundSink* sound = ActiveSound.load()) sound->Stop();
}

void Wake() {
  int fd = WakeWrite.load();
  if (fd < 0) return;
  char c = 0;
  ssize_t ignored = write(fd, &c, 1);
  (void)ignored;
}

extern "C" void OnFatalSignal(int sig) {
  if (sig == SIGQUIT) StopSound();
  RestoreTerminal();
  Reraise(sig);
}

extern "C" void OnStopSignal(int sig) {
  int saved_errno = errno;
  StopSound();
  if (DeferStop && StopSignal == 0) {
    StopSignal = sig;
    Wake();
  } else {
    RestoreTerminal();
    Reraise(sig);
  }
  errno = saved_errno;
}

extern "C" void OnWinch(int) {
  int saved_errno = errno;
  WinchSeen = 1;
  Wake();
  errno = saved_errno;
}

struct Handled {
  int Sig;
  void (*Handler)(int);
};

constexpr Handled HandledSignals[] = {
    {SIGHUP, OnStopSignal},   {SIGTERM, OnStopSignal},  {SIGINT, OnStopSignal},
    {SIGQUIT, OnFatalSignal}, {SIGSEGV, OnFatalSignal}, {SIGBUS, OnFatalSignal},
    {SIGFPE, OnFatalSignal},  {SIGILL, OnFatalSignal},  {SIGABRT, OnFatalSignal},
    {SIGWINCH, OnWinch},      {SIGPIPE, nullptr},
};
constexpr int HandledCount = sizeof(HandledSignals) / sizeof(HandledSignals[0]);
struct sigaction PreviousActions[HandledCount];

void InstallHandlers() {
  for (int i = 0; i < HandledCount; ++i) {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    if (HandledSignals[i].Handler) {
      sa.sa_handler = HandledSignals[i].Handler;
      sa.sa_flags = SA_RESTART;
    } else {
      sa.sa_handler = SIG_IGN;
    }
    sigaction(HandledSignals[i].Sig, &sa, &PreviousActions[i]);
  }
  PreviousTerminate = std::set_terminate(OnTerminate);
  static bool registered = false;
  if (!registered) registered = std::atexit(RestoreAtExit) == 0;
}

void RemoveHandlers() {
  for (int i = 0; i < HandledCount; ++i)
    sigaction(HandledSignals[i].Sig, &PreviousActions[i], nullptr);
  std::set_terminate(PreviousTerminate);
  PreviousTerminate = nullptr;
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::Open(std::string* error) {
  if (!isatty(STDOUT_FILENO)) {
    SetError(error, "standard output is not a terminal");
    return nullptr;
  }
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, std::string("cannot open /dev/tty: ") + std::strerror(errno));
    return nullptr;
  }
  return OpenFd(fd, error);
}

std::unique_ptr<TerminalConsole> TerminalConsole::OpenFd(int tty_fd, std::string* error,
                                                         std::unique_ptr<SoundSink> sound) {
  termios modes{};
  int pipe_fds[2];
  if (InUse) {
    SetError(error, "the terminal is already in use");
  } else if (tcgetattr(tty_fd, &modes) != 0) {
    SetError(error, std::string("cannot read the terminal's settings: ") + std::strerror(errno));
  } else if (pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    SetError(error, std::string("cannot make a pipe: ") + std::strerror(errno));
  } else {
    // No echo, no line editing, no signals from Ctrl-C or Ctrl-Z, no flow control and no
    // CR translation, so every control key arrives as its byte.
    termios raw = modes;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    SavedModes = modes;
    WakeWrite = pipe_fds[1];
    StopSignal = 0;
    WinchSeen = 0;
    DeferStop = 0;
    InstallHandlers();
    if (tcsetattr(tty_fd, TCSANOW, &raw) == 0) {
      InUse = true;
      TtyFd = tty_fd;
      if (!sound) sound = std::make_unique<SynthSound>();
      std::unique_ptr<TerminalConsole> console(new TerminalConsole(tty_fd, std::move(sound)));
      console->WakeRead_ = pipe_fds[0];
      ActiveSound = console->Sound_.get();
      console->Write(EnterModes);
      console->UpdateSize(false);
      return console;
    }
    SetError(error, std::string("cannot set the terminal's modes: ") + std::strerror(errno));
    RemoveHandlers();
    WakeWrite = -1;
    close(pipe_fds[0]);
    close(pipe_fds[1]);
  }
  close(tty_fd);
  return nullptr;
}

TerminalConsole::~TerminalConsole() {
  ActiveSound = nullptr;
  Sound_->Stop();
  RestoreTerminal();
  RemoveHandlers();
  int wake = WakeWrite.exchange(-1);
  if (wake >= 0) close(wake);
  close(WakeRead_);
  close(Fd_);
  InUse = false;
}

void TerminalConsole::Restore() {
  RestoreTerminal();
}

void TerminalConsole::SetHangupHandler(std::function<void()> f) {
  Hangup_ = std::move(f);
  DeferStop = Hangup_ ? 1 : 0;
}

void TerminalConsole::PrintAfterRestore(std::string_view text) {
  Restore();
  std::string out;
  bool line_open = false;
  for (char c : text) {
    if (c == '\r') continue;
    if (!line_open) out += "\x1b[93m";
    line_open = c != '\n';
    if (c == '\n')
      out += "\x1b[0m\n";
    else
      out += Cp437Utf8(static_cast<std::uint8_t>(c));
  }
  if (line_open) out += "\x1b[0m\n";
  std::string_view rest = out;
  while (!rest.empty()) {
    ssize_t n = write(STDOUT_FILENO, rest.data(), rest.size());
    if (n > 0)
      rest.remove_prefix(static_cast<std::size_t>(n));
    else if (n < 0 && errno != EINTR)
      break;
  }
}

void TerminalConsole::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(Fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      BytesWritten_ += static_cast<std::uint64_t>(n);
    } else if (n < 0 && errno != EINTR) {
      return;  // a terminal that went away shows up as end of input
    }
  }
}

void TerminalConsole::Present() {
  if (Small_ || Stopping_) return;  // the notice stays until the terminal is large enough
  Frame_.clear();
  Renderer_.Render(Scr, Frame_);
  if (!Frame_.empty()) Write(Frame_);
}

void TerminalConsole::UpdateSize(bool waiting) {
  winsize ws{};
  int cols = ScreenCols;
  int rows = ScreenRows;
  // A terminal that does not tell its size is taken to be large enough.
  if (ioctl(Fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols = ws.ws_col;
    rows = ws.ws_row;
  }
  if (cols == Cols_ && rows == Rows_) return;
  Cols_ = cols;
  Rows_ = rows;
  Small_ = cols < ScreenCols || rows < ScreenRows;
  Renderer_.Invalidate();
  if (Small_) {
    Frame_.clear();
    Renderer_.SmallNotice(cols, rows, Frame_);
    Write(Frame_);
  } else if (waiting) {
    Present();
  }
}

void TerminalConsole::ReadTerminal() {
  char buf[4096];
  // A bounded number of reads, so that an endless paste still lets the program run.
  for (int reads = 0; reads < 16; ++reads) {
    pollfd p{Fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return;
    if (!(p.revents & POLLIN)) {
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) Stop(SIGHUP);
      return;
    }
    ssize_t n = read(Fd_, buf, sizeof buf);
    if (n > 0) {
      Decoder_.Feed(std::string_view(buf, static_cast<std::size_t>(n)), NowMs());
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      Stop(SIGHUP);
    }
  }
}

void TerminalConsole::WaitForInput(int timeout_ms) {
  pollfd p[2] = {{Fd_, POLLIN, 0}, {WakeRead_, POLLIN, 0}};
  if (poll(p, 2, timeout_ms) > 0 && (p[1].revents & POLLIN)) {
    char buf[64];
    while (read(WakeRead_, buf, sizeof buf) > 0) {
    }
  }
}

void TerminalConsole::Fetch(bool block) {
  FetchWithin(block ? -1 : 0);
}

void TerminalConsole::FetchFor(int timeoutMs) {
  FetchWithin(std::max(timeoutMs, 0));
}

void TerminalConsole::FetchWithin(int timeoutMs) {
  if (Stopping_) {
    // The hang-up handler is running: a wait for a key must still end.
    if (timeoutMs < 0) QueueInput(InputEvent::Of(CharKey(Key::Esc)));
    return;
  }
  // The mouse mode follows EnableMouse from the first look for input on, so a terminal
  // told not to report the mouse never starts to; never after the terminal is restored.
  if (MouseShown_ != Mouse_ && TtyFd.load() >= 0) {
    Write(Mouse_ ? MouseOn : MouseOff);
    MouseShown_ = Mouse_;
  }
  const std::int64_t deadline = NowMs() + timeoutMs;
  for (;;) {
    if (StopSignal) Stop(StopSignal);
    if (WinchSeen) {
      WinchSeen = 0;
      UpdateSize(timeoutMs != 0);
    }
    ReadTerminal();
    const std::int64_t now = NowMs();
    Decoder_.Poll(now);
    // Input while the notice shows is dropped: the user cannot see what it does.
    std::vector<InputEvent> events = Decoder_.Take();
    if (!Small_)
      for (InputEvent& e : events) QueueInput(std::move(e));
    if (timeoutMs == 0 || !Input_.empty()) return;
    int wait = Decoder_.WaitMs(now);
    if (timeoutMs > 0) {
      const std::int64_t left = deadline - now;
      if (left <= 0) return;
      wait = wait < 0 ? static_cast<int>(left) : std::min<int>(wait, static_cast<int>(left));
    }
    WaitForInput(wait);
  }
}

void TerminalConsole::Stop(int sig) {
  Stopping_ = true;
  Sound_->Stop();
  if (Hangup_) Hangup_();
  Restore();
  Reraise(sig);
  _exit(128 + sig);
}

std::uint64_t TerminalConsole::FreeMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    if (line.rfind("MemAvailable:", 0) != 0) continue;
    std::istringstream fields(line.substr(13));
    std::uint64_t kb = 0;
    if (fields >> kb) return kb * 1024;
  }
  struct sysinfo info {};
  if (sysinfo(&info) == 0) return static_cast<std::uint64_t>(info.freeram) * info.mem_unit;
  return 0;
}

}  // namespace fq
