#include "console/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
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
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/free_memory.h"
#include "console/keys.h"

namespace fq {

namespace {

// What the signal handlers need lives here: they can reach nothing else. Only one
// terminal console exists at a time.
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<void*>::is_always_lock_free);
std::atomic<int> TtyFd{-1};      // set while the terminal is in the program's modes
std::atomic<int> ConsoleFd{-1};  // the console's terminal while it is open
std::atomic<int> WakeWrite{-1};
termios SavedModes;
termios RawModes;
volatile std::sig_atomic_t WinchSeen = 0;
volatile std::sig_atomic_t ContinueSeen = 0;
// The terminal was given back for a stop and is taken again on SIGCONT.
std::atomic<int> Suspended{0};
// The program is ending by a signal: nothing else is done with the terminal.
std::atomic<int> Ending{0};
std::atomic<TerminalConsole::RescueFn> Rescue{nullptr};
std::atomic<void*> RescueContext{nullptr};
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
// After a stop that the program did not see (SIGSTOP) its modes are set again, but
// neither the cursor of the normal screen nor meta-sends-escape is saved a second time.
constexpr std::string_view ReenterModes = "\x1b[?1047h\x1b[?1036h\x1b[?7l\x1b[?25h\x1b[?2004h";
// Clicks and the wheel, reported in the SGR form (any cell, press and release told apart).
constexpr std::string_view MouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view MouseOff = "\x1b[?1006l\x1b[?1000l";

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
}

// The one restore routine; async-signal-safe, and the first caller does the work.
void RestoreTerminal() {
  int fd = TtyFd.exchange(-1);
  if (fd < 0) return;
  int savedErrno = errno;
  WriteAll(fd, LeaveModes);
  tcsetattr(fd, TCSANOW, &SavedModes);
  errno = savedErrno;
}

void RestoreAtExit() {
  RestoreTerminal();
}

[[noreturn]] void OnTerminate() {
  RestoreTerminal();
  if (PreviousTerminate) PreviousTerminate();
  std::abort();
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

// True when the program's process group has the terminal: one in the background must not
// change its modes under the shell.
bool InForeground(int fd) {
  return tcgetpgrp(fd) == getpgrp();
}

// Ends the program by sig with its default action, so the parent sees how it ended. The
// signal is blocked while its handler runs, so it is let through here.
[[noreturn]] void DieBy(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + sig);
}

// The end of the program by sig, with every handled signal blocked: playback stopped, the
// spooler ended, the rescue, the terminal restored. Only the first ending does the work; a
// second one in another thread (a fault of the sound thread while the main thread ends)
// waits for the first to end the program.
[[noreturn]] void EndBy(int sig) {
  if (Ending.exchange(1) != 0)
    for (;;) pause();
  StopSound();
  LpPrinter::EndRunning();
  FileSystem::RemoveUnfinished();
  void* context = RescueContext.load();
  TerminalConsole::RescueFn rescue = Rescue.load();
  if (rescue && context) rescue(context);
  RestoreTerminal();
  DieBy(sig);
}

extern "C" void OnEndingSignal(int sig) {
  EndBy(sig);
}

// Takes the terminal again after a stop, when the program has it in the foreground. The
// shell may have set its own modes meanwhile, even after a stop that the program did not
// see (SIGSTOP), so the modes are set in any case and everything is drawn anew. Continued
// in the background (bg), the terminal stays the shell's and the program stops again at
// once, as a program that needs the terminal does: a shell continues a stopped job when
// it brings it to the foreground, but not a running one.
void TakeTerminalBack() {
  const int fd = ConsoleFd.load();
  if (Ending || fd < 0) return;
  if (!InForeground(fd)) {
    if (Suspended) raise(SIGTTOU);
    return;
  }
  const bool givenBack = Suspended.exchange(0) != 0;
  if (!givenBack && TtyFd.load() < 0) return;  // restored for good
  tcsetattr(fd, TCSANOW, &RawModes);
  WriteAll(fd, givenBack ? EnterModes : ReenterModes);
  TtyFd = fd;
  ContinueSeen = 1;
  Wake();
}

extern "C" void OnStopSignal(int sig) {
  const int savedErrno = errno;
  const int fd = ConsoleFd.load();
  if (!Ending && fd >= 0 && TtyFd.load() >= 0 && InForeground(fd)) {
    RestoreTerminal();
    Suspended = 1;
  }
  // Stops here by the default action (unless the kernel drops the stop, as it does in an
  // orphaned process group) and goes on from here when continued.
  struct sigaction dfl {};
  struct sigaction ours {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, &ours);
  raise(sig);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  sigprocmask(SIG_BLOCK, &only, nullptr);
  sigaction(sig, &ours, nullptr);
  TakeTerminalBack();
  errno = savedErrno;
}

extern "C" void OnContinue(int) {
  const int savedErrno = errno;
  TakeTerminalBack();
  errno = savedErrno;
}

extern "C" void OnWinch(int) {
  int savedErrno = errno;
  WinchSeen = 1;
  Wake();
  errno = savedErrno;
}

struct Handled {
  int Sig;
  void (*Handler)(int);
};

constexpr Handled HandledSignals[] = {
    {SIGHUP, OnEndingSignal},  {SIGTERM, OnEndingSignal},   {SIGINT, OnEndingSignal},
    {SIGQUIT, OnEndingSignal}, {SIGUSR1, OnEndingSignal},   {SIGUSR2, OnEndingSignal},
    {SIGALRM, OnEndingSignal}, {SIGVTALRM, OnEndingSignal}, {SIGXCPU, OnEndingSignal},
    {SIGABRT, OnEndingSignal}, {SIGSEGV, OnEndingSignal},   {SIGBUS, OnEndingSignal},
    {SIGFPE, OnEndingSignal},  {SIGILL, OnEndingSignal},    {SIGSYS, OnEndingSignal},
    {SIGTSTP, OnStopSignal},   {SIGTTIN, OnStopSignal},     {SIGTTOU, OnStopSignal},
    {SIGCONT, OnContinue},     {SIGWINCH, OnWinch},         {SIGPIPE, nullptr},
    {SIGXFSZ, nullptr},
};
constexpr int HandledCount = sizeof(HandledSignals) / sizeof(HandledSignals[0]);
struct sigaction PreviousActions[HandledCount];

sigset_t AllHandled() {
  sigset_t set;
  sigemptyset(&set);
  for (const Handled& h : HandledSignals)
    if (h.Handler) sigaddset(&set, h.Sig);
  return set;
}

// The handlers run on a stack of their own, so that a stack overflow still gets its
// rescue.
alignas(16) char SignalStack[1 << 18];

void InstallHandlers() {
  stack_t alt{};
  alt.ss_sp = SignalStack;
  alt.ss_size = sizeof SignalStack;
  sigaltstack(&alt, nullptr);
  for (int i = 0; i < HandledCount; ++i) {
    struct sigaction sa {};
    if (HandledSignals[i].Handler) {
      sa.sa_handler = HandledSignals[i].Handler;
      sa.sa_mask = AllHandled();
      // Not restarted: a read of the terminal that a stop cut short must not go back to
      // waiting after SIGCONT, when the screen is to be drawn anew.
      sa.sa_flags = SA_ONSTACK;
    } else {
      sigemptyset(&sa.sa_mask);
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

std::unique_ptr<TerminalConsole> TerminalConsole::OpenFd(int ttyFd, std::string* error,
                                                         std::unique_ptr<SoundSink> sound) {
  termios modes{};
  int pipeFds[2];
  if (InUse) {
    SetError(error, "the terminal is already in use");
  } else if (tcgetattr(ttyFd, &modes) != 0) {
    SetError(error, std::string("cannot read the terminal's settings: ") + std::strerror(errno));
  } else if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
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
    RawModes = raw;
    WakeWrite = pipeFds[1];
    WinchSeen = 0;
    ContinueSeen = 0;
    Suspended = 0;
    Ending = 0;
    Rescue = nullptr;
    RescueContext = nullptr;
    ConsoleFd = ttyFd;
    InstallHandlers();
    if (tcsetattr(ttyFd, TCSANOW, &raw) == 0) {
      InUse = true;
      TtyFd = ttyFd;
      if (!sound) sound = std::make_unique<SynthSound>();
      std::unique_ptr<TerminalConsole> console(new TerminalConsole(ttyFd, std::move(sound)));
      console->WakeRead_ = pipeFds[0];
      ActiveSound = console->Sound_.get();
      console->Write(EnterModes);
      console->UpdateSize(false);
      return console;
    }
    SetError(error, std::string("cannot set the terminal's modes: ") + std::strerror(errno));
    ConsoleFd = -1;
    RemoveHandlers();
    WakeWrite = -1;
    close(pipeFds[0]);
    close(pipeFds[1]);
  }
  close(ttyFd);
  return nullptr;
}

TerminalConsole::~TerminalConsole() {
  ActiveSound = nullptr;
  Sound_->Stop();
  RestoreTerminal();
  ConsoleFd = -1;
  SetRescue(nullptr, nullptr);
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

void TerminalConsole::SetRescue(RescueFn rescue, void* context) {
  // No signal sees the pair half set.
  const sigset_t all = AllHandled();
  sigset_t old;
  pthread_sigmask(SIG_BLOCK, &all, &old);
  Rescue = rescue;
  RescueContext = context;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void TerminalConsole::PrintAfterRestore(std::string_view text) {
  Restore();
  std::string out;
  bool lineOpen = false;
  for (char c : text) {
    if (c == '\r') continue;
    if (!lineOpen) out += "\x1b[93m";
    lineOpen = c != '\n';
    if (c == '\n')
      out += "\x1b[0m\n";
    else
      out += Cp437Utf8(static_cast<std::uint8_t>(c));
  }
  if (lineOpen) out += "\x1b[0m\n";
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
  // The notice stays until the terminal is large enough; a stopped program's terminal
  // belongs to the shell.
  if (Small_ || Suspended || TtyFd.load() < 0) return;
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
  Small_ = cols < ScreenCols || rows < Renderer::RowsNeeded;
  Renderer_.SetRows(rows);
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
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) LoseTerminal();
      return;
    }
    ssize_t n = read(Fd_, buf, sizeof buf);
    if (n > 0) {
      Decoder_.Feed(std::string_view(buf, static_cast<std::size_t>(n)), NowMs());
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      LoseTerminal();
    }
  }
}

void TerminalConsole::WaitForInput(int timeoutMs) {
  pollfd p[2] = {{Fd_, POLLIN, 0}, {WakeRead_, POLLIN, 0}};
  if (poll(p, 2, timeoutMs) > 0 && (p[1].revents & POLLIN)) {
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
  const std::int64_t deadline = NowMs() + timeoutMs;
  for (;;) {
    if (ContinueSeen) {
      // Back from a stop: the terminal shows the shell's lines and had the shell's modes,
      // so everything is drawn and the mouse is asked for again.
      ContinueSeen = 0;
      MouseShown_ = false;
      Cols_ = Rows_ = 0;
      WinchSeen = 1;
    }
    // The mouse mode follows EnableMouse from the first look for input on, so a terminal
    // told not to report the mouse never starts to; never after the terminal is restored.
    if (MouseShown_ != Mouse_ && TtyFd.load() >= 0 && !Suspended) {
      Write(Mouse_ ? MouseOn : MouseOff);
      MouseShown_ = Mouse_;
    }
    if (WinchSeen) {
      WinchSeen = 0;
      UpdateSize(timeoutMs != 0);
    }
    ReadTerminal();
    const std::int64_t now = NowMs();
    Decoder_.Poll(now);
    // Input while the notice shows waits in the decoder until the screen is back.
    if (!Small_)
      for (InputEvent& e : Decoder_.Take()) QueueInput(std::move(e));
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

void TerminalConsole::LoseTerminal() {
  const sigset_t all = AllHandled();
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  EndBy(SIGHUP);
}

std::uint64_t TerminalConsole::FreeMemory() {
  return FreeMemoryNow();
}

}  // namespace fq
