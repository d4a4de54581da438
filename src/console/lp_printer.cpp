#include "console/lp_printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

LpPrinter::~LpPrinter() {
  Close();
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
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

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
  return 0;
}

int LpPrinter::Write(std::string_view bytes) {
  if (Fd_ < 0) return EBADF;
  SigPipeBlock block;
  while (!bytes.empty()) {
    const ssize_t n = ::write(Fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      block.Raised = error == EPIPE;
      return error;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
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
    pid_t done;
    while ((done = waitpid(Pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    Pid_ = -1;
    if (done < 0) {
      if (error == 0) error = errno;
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      if (error == 0) error = EIO;
    }
  }
  return error;
}

}  // namespace fq
