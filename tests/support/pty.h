#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace fq::test {

// A pseudo-terminal: the program's console gets the slave side, the test or benchmark
// plays the terminal on the master side.
struct Pty {
  int Master = -1;
  int Slave = -1;

  explicit Pty(int cols = 80, int rows = 25) {
    Master = posix_openpt(O_RDWR | O_NOCTTY);
    if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) std::abort();
    Slave = open(ptsname(Master), O_RDWR | O_NOCTTY);
    SetSize(cols, rows);
  }
  ~Pty() {
    close(Slave);
    if (Master >= 0) close(Master);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  void SetSize(int cols, int rows) const {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(Master, TIOCSWINSZ, &ws);
  }

  // Sends bytes as typed and waits until the console side can read them all; false when
  // they never arrive.
  bool Type(std::string_view bytes) const {
    if (write(Master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      return false;
    int waiting = 0;
    for (int i = 0; i < 2000; ++i) {
      ioctl(Slave, FIONREAD, &waiting);
      if (waiting >= static_cast<int>(bytes.size())) return true;
      usleep(1000);
    }
    return false;
  }

  // Everything the console has written so far, waiting up to waitMs for more each time.
  std::string Output(int waitMs = 100) const {
    std::string out;
    char buf[65536];
    pollfd p{Master, POLLIN, 0};
    while (poll(&p, 1, waitMs) > 0 && (p.revents & POLLIN)) {
      const ssize_t n = read(Master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  // Sends bytes without waiting for them to arrive.
  void Send(std::string_view bytes) const {
    if (write(Master, bytes.data(), bytes.size()) < 0) std::abort();
  }
  // A descriptor of the terminal for a console to take over (and close).
  int Take() const { return dup(Slave); }
  // Throws away what the console has written.
  void Drain() const { Output(0); }
};

}  // namespace fq::test
