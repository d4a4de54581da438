/*
 * Draws text into an in-memory grid of coloured cells. Writes go through WriteChar, which stores
 * at the cursor, advances it and lets NextRow wrap or scroll. The cursor stays on the screen
 * throughout, so the cell index needs no check.
 */
#include "console/screen.h"

#include <algorithm>
#include <string>

namespace fq {

void Screen::ClearScreen() {
  Cells_.fill(Cell{' ', Attr_});
  CurCol_ = 1;
  CurRow_ = 1;
}

// Limits are clamped first: columns 75 to 90 clear 75 to 80, and a right edge below the left
// clears nothing.
void Screen::ClearRect(int left, int top, int right, int bottom) {
  left = std::max(left, 1);
  top = std::max(top, 1);
  right = std::min(right, ScreenCols);
  bottom = std::min(bottom, ScreenRows);
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) Cells_[Index(col, row)] = Cell{' ', Attr_};
}

void Screen::ClearToLineEnd() {
  ClearRect(CurCol_, CurRow_, ScreenCols, CurRow_);
}

// A position off the screen is ignored whole, leaving the cursor where it was.
void Screen::GotoXY(int col, int row) {
  if (col < 1 || col > ScreenCols || row < 1 || row > ScreenRows) return;
  CurCol_ = col;
  CurRow_ = row;
}

void Screen::NextRow() {
  CurCol_ = 1;
  if (CurRow_ < ScreenRows) {
    ++CurRow_;
    return;
  }
  // Copying forwards is right for this overlap, because the destination lies before the source.
  std::copy(Cells_.begin() + ScreenCols, Cells_.end(), Cells_.begin());
  std::fill(Cells_.end() - ScreenCols, Cells_.end(), Cell{' ', Attr_});
}

void Screen::WriteChar(std::uint8_t c) {
  Cells_[Index(CurCol_, CurRow_)] = Cell{c, Attr_};
  if (CurCol_ < ScreenCols)
    ++CurCol_;
  else
    NextRow();
}

void Screen::Write(std::string_view s) {
  for (char c : s) WriteChar(static_cast<std::uint8_t>(c));
}

void Screen::WriteInt(long value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
  Write(digits);
}

void Screen::LineEnd() {
  NextRow();
}

}  // namespace fq
