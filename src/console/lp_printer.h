#pragma once

#include <string_view>

namespace fq {

// The printer of the terminal back-end: the system's print spooler, fed through a pipe
// to `lp`. Each call returns 0 or an error code; a missing `lp`, a failed write or `lp`
// ending with a non-zero status is an error.
class LpPrinter {
 public:
  LpPrinter() = default;
  LpPrinter(const LpPrinter&) = delete;
  LpPrinter& operator=(const LpPrinter&) = delete;
  ~LpPrinter();
  int Open();
  int Write(std::string_view bytes);
  int Close();

 private:
  int Fd_ = -1;
  int Pid_ = -1;
};

}  // namespace fq
