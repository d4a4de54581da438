#include "console/lp_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>

extern char** environ;

namespace fq {

namespace {

// Blocks SIGPIPE while it lives, so a write to a spooler that has gone away fails with
// EPIPE instead of ending the program; a SIGPIPE raised meanwhile is taken back.
class SigPipeBlock {
 public:
  SigPipeBlock() {
    sigemptyset(&Pipe_);
    sigaddset(&Pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &Pipe_, &Old_);
    sigset_t pending;
    sigpending(&pending);
    WasPending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~SigPipeBlock() {
    if (Raised && !WasPending_) {
      const timespec now{};
      while (sigtimedwait(&Pipe_, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &Old_, nullptr);
  }
  SigPipeBlock(const SigPipeBlock&) = delete;
  SigPipeBlock& operator=(const SigPipeBlock&) = delete;

  bool Raised = false;

 private:
  sigset_t Pipe_;
  sigset_t Old_;
  bool WasPending_ = false;
};

// The process group of the running lp, for EndRunning.
std::atomic<pid_t> RunningGroup{0};

// How long an lp told to end may take before it is killed.
constexpr int EndGraceMs = 500;

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int MsLeft(std::int64_t deadlineMs) {
  return static_cast<int>(std::clamp<std::int64_t>(deadlineMs - NowMs(), 0, 1 << 30));
}

}  // namespace

LpPrinter::~LpPrinter() {
  Close();
}

void LpPrinter::EndRunning() {
  const pid_t group = RunningGroup.exchange(0);
  if (group > 0) ::kill(-group, SIGKILL);
}

int LpPrinter::Open() {
  Close();
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return errno;

  // lp reads the job from the pipe; what it says (the request id, its complaints) must
  // not reach the screen, and its exit status tells whether the job was taken.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  // The program may block or ignore signals for itself; lp starts with the defaults.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigaddset(&defaults, SIGHUP);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // A group of its own, so that an lp that hangs is ended with whatever it started.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  char name[] = "lp";
  char* argv[] = {name, nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, name, &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  if (spawned != 0) {
    ::close(fds[1]);
    return spawned;
  }
  Fd_ = fds[1];
  Pid_ = pid;
  RunningGroup = pid;
  // Writes wait in poll(), so that an lp that stops reading meets the time limit.
  ::fcntl(Fd_, F_SETFL, ::fcntl(Fd_, F_GETFL) | O_NONBLOCK);
  PidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  return 0;
}

int LpPrinter::Write(std::string_view bytes) {
  if (Fd_ < 0) return EBADF;
  SigPipeBlock block;
  std::int64_t deadline = NowMs() + TimeLimitMs;
  while (!bytes.empty()) {
    const ssize_t n = ::write(Fd_, bytes.data(), bytes.size());
    if (n >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      deadline = NowMs() + TimeLimitMs;
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) {
      const int error = errno;
      block.Raised = error == EPIPE;
      return error;
    }
    pollfd p{Fd_, POLLOUT, 0};
    if (::poll(&p, 1, MsLeft(deadline)) == 0 && MsLeft(deadline) == 0) {
      End();
      return ETIMEDOUT;
    }
  }
  return 0;
}

int LpPrinter::Close() {
  int error = 0;
  if (Fd_ >= 0) {
    if (::close(Fd_) != 0 && errno != EINTR) error = errno;
    Fd_ = -1;
  }
  if (Pid_ > 0) {
    int status = 0;
    if (!Reap(NowMs() + TimeLimitMs, &status)) {
      End();
      if (error == 0) error = ETIMEDOUT;
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      if (error == 0) error = EIO;
    }
  }
  return error;
}

bool LpPrinter::Reap(std::int64_t deadlineMs, int* status) {
  for (;;) {
    // Looked at without reaping, so that the group cannot be another's yet when it is
    // cleared of whatever lp left running in it.
    siginfo_t info{};
    const int seen = ::waitid(P_PID, static_cast<id_t>(Pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    if (seen < 0 && errno == EINTR) continue;
    if (seen < 0 || info.si_pid == Pid_) {
      ::kill(-Pid_, SIGKILL);
      pid_t group = Pid_;
      RunningGroup.compare_exchange_strong(group, 0);
      while (::waitpid(Pid_, status, 0) < 0 && errno == EINTR) {
      }
      if (seen < 0) *status = W_EXITCODE(127, 0);
      if (PidFd_ >= 0) ::close(PidFd_);
      PidFd_ = -1;
      Pid_ = -1;
      return true;
    }
    const int left = MsLeft(deadlineMs);
    if (left == 0) return false;
    // Without a process descriptor (an older kernel) the end is looked for every 10 ms.
    pollfd p{PidFd_, POLLIN, 0};
    ::poll(&p, PidFd_ >= 0 ? 1 : 0, PidFd_ >= 0 ? left : std::min(left, 10));
  }
}

void LpPrinter::End() {
  if (Fd_ >= 0) ::close(Fd_);
  Fd_ = -1;
  if (Pid_ <= 0) return;
  ::kill(-Pid_, SIGTERM);
  int status = 0;
  if (Reap(NowMs() + EndGraceMs, &status)) return;
  ::kill(-Pid_, SIGKILL);
  Reap(NowMs() + (1 << 30), &status);
}

}  // namespace fq
