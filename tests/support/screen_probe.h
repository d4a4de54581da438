#pragma once

#include <cstdint>
#include <string>

#include "console/screen.h"

namespace fq::test {

// Reads the cell screen the way the tests look at it: a row as text, a cell's character
// and colour.
class ScreenProbe {
 public:
  virtual ~ScreenProbe() = default;

  // A screen row as text (code page 437 bytes), columns 1 to 80.
  std::string Row(int row) const {
    std::string s;
    for (int col = 1; col <= ScreenCols; ++col) s += static_cast<char>(CharAt(col, row));
    return s;
  }
  std::string Row(int row, int from, int to) const {
    return Row(row).substr(from - 1, to - from + 1);
  }
  std::uint8_t AttrAt(int col, int row) const { return ProbedScreen().GetCell(col, row).Attr; }
  std::uint8_t CharAt(int col, int row) const { return ProbedScreen().GetCell(col, row).Ch; }

 protected:
  virtual const Screen& ProbedScreen() const = 0;
};

}  // namespace fq::test
