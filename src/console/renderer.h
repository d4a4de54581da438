#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/screen.h"

namespace fq {

// Turns the cell array into terminal output. It remembers what the terminal shows (cells,
// colour and cursor) and sends only what changed, each time the way that costs the fewest
// bytes: per row, either the cells that differ, or the row's content first shifted in the
// terminal (delete or insert character) when it moved left or right since the last frame,
// as when the view scrolls; between two changed cells a cursor move or the unchanged cells
// written again; runs of blanks erased (to the end of the row, or n cells); a clear of the
// screen when most of it turned blank. Colour codes go out only where the colour changes,
// each character as UTF-8 through the code page 437 table. Auto-wrap must be off, so that
// writing column 80 never scrolls.
//
// Erases take the current background colour, as on xterm, VTE, tmux and the Linux console.
// Clears, erases to the end of the row and shifts are sent in grey on black only: the cells
// they leave blank are then known on any terminal, and the part of a terminal wider than
// 80 columns stays blank and black. Pure: bytes out, no terminal access.
class Renderer {
 public:
  using Cells = std::array<Cell, ScreenCols * ScreenRows>;

  // The program's screens never write row 25, so a terminal of 24 rows is enough: rows
  // beyond the terminal's are left out.
  static constexpr int RowsNeeded = ScreenRows - 1;

  // Forgets what the terminal shows: the next frame clears it (black) and draws every
  // cell that is not blank.
  void Invalidate() { Full_ = true; }
  // The rows the terminal has (at most 25 are drawn); the next frame draws them all.
  void SetRows(int rows);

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
  using Row = std::array<Cell, ScreenCols>;

  // What the terminal's cursor and colour are known to be.
  struct Pen {
    int Attr = -1;  // -1 when unknown
    int Col = 0;    // 0 when unknown
    int Row = 0;
  };

  void ClearScreen(std::string& out);
  // Sends the rows of the set (bit n for row n) where want differs from what shows.
  void SendRows(const Cells& want, std::uint32_t rows, int lastRow, std::string& out);
  void SendRow(int row, const Cell* want, std::string& out);
  // Shifts the row's cells from index first on by shift (left when positive), those from
  // end on kept in place, then sends what still differs. With ahead, a shift left by one
  // has the cell it brings in written at column 80 first.
  void SendShifted(int row, Cell* shown, const Cell* want, int first, int shift, int end,
                   bool ahead, std::string& out);
  // False, with the row left half sent, once out grows past budget.
  bool SendCells(int row, Cell* shown, const Cell* want, std::string& out,
                 std::size_t budget = std::string::npos);
  int MoveCost(int col, int row) const;
  void MoveTo(int col, int row, std::string& out);
  void SetAttr(int attr, std::string& out);

  Cells Last_{};
  Pen Pen_;
  bool Full_ = true;
  int LastShift_ = 0;           // the shift the last shifted row took, tried first on the next
  int Rows_ = ScreenRows;       // rows drawn
  std::uint32_t RowSet_ = ~0u;  // and as the bits of a row set
  // Room to try two ways of sending a row or a frame.
  Cells Want_{};
  Row SpareRow_{};
  std::string RowTries_[2];
  std::string FrameTries_[2];
};

}  // namespace fq
