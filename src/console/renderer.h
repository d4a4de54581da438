#pragma once

#include <array>
#include <string>

#include "console/screen.h"

namespace fq {

// Turns the cell array into terminal output. It remembers the frame it last produced
// (cells, colour and cursor) and emits only what changed: a cursor move where the next
// changed cell is not the next one along, a colour code where the colour changes, each
// character as UTF-8 through the code page 437 table. Auto-wrap must be off, so that
// writing column 80 never scrolls. Pure: bytes out, no terminal access.
class Renderer {
 public:
  using Cells = std::array<Cell, ScreenCols * ScreenRows>;

  // The program's screens never write row 25, so a terminal of 24 rows is enough: rows
  // beyond the terminal's are left out.
  static constexpr int RowsNeeded = ScreenRows - 1;

  // Forgets what the terminal shows: the next frame clears it (black) and draws every cell.
  void Invalidate() { Full_ = true; }
  // The rows the terminal has (at most 25 are drawn); the next frame draws them all.
  void SetRows(int rows) {
    Rows_ = rows < ScreenRows ? rows : ScreenRows;
    Invalidate();
  }

  // Appends to out the bytes that turn the last frame into this one and put the terminal
  // cursor at column cursorCol, row cursorRow (from 1).
  void Render(const Cells& cells, int cursorCol, int cursorRow, std::string& out);
  void Render(const Screen& screen, std::string& out) {
    Render(screen.Cells(), screen.WhereX(), screen.WhereY(), out);
  }

  // The notice shown instead of the screen while the terminal is smaller than 80 x 24,
  // centred in a terminal of cols x rows. It leaves the terminal in an unknown state, so
  // the renderer is invalidated.
  void SmallNotice(int cols, int rows, std::string& out);

 private:
  void MoveTo(int col, int row, std::string& out);
  void SetAttr(int attr, std::string& out);

  Cells Last_{};
  bool Full_ = true;
  int Attr_ = -1;  // the terminal's colour, -1 when unknown
  int Col_ = 0;    // the terminal cursor, 0 when unknown
  int Row_ = 0;
  int Rows_ = ScreenRows;  // rows drawn
};

}  // namespace fq
