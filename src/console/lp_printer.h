#pragma once

#include <cstdint>
#include <string_view>

namespace fq {

// The printer of the terminal back-end: the system's print spooler, fed through a pipe
// to `lp`. Each call returns 0 or an error code; a missing `lp`, a failed write or `lp`
// ending with a non-zero status is an error. An `lp` that takes nothing of the job for
// TimeLimitMs, or has not ended TimeLimitMs after the job is whole, is ended with
// everything it started (ETIMEDOUT): no child is left behind.
class LpPrinter {
 public:
  LpPrinter() = default;
  LpPrinter(const LpPrinter&) = delete;
  LpPrinter& operator=(const LpPrinter&) = delete;
  ~LpPrinter();
  int Open();
  int Write(std::string_view bytes);
  int Close();

  int TimeLimitMs = 30000;

  // Ends the `lp` that is running, if any, and what it started; for a signal handler of a
  // program that is ending, so no half job is printed.
  static void EndRunning();

 private:
  // Waits for the child to end until the deadline; true when it has been reaped.
  bool Reap(std::int64_t deadlineMs, int* status);
  void End();

  int Fd_ = -1;
  int Pid_ = -1;
  int PidFd_ = -1;
};

}  // namespace fq
