#pragma once

#include <gtest/gtest.h>
#include <vterm.h>

#include <string>
#include <string_view>

#include "console/cp437.h"
#include "console/screen.h"

namespace fq {

// A terminal emulator in memory: the bytes the console sends go in, cells come out.
class VtermScreen {
 public:
  VtermScreen(int cols, int rows) : Cols(cols), Rows(rows), Vt_(vterm_new(rows, cols)) {
    vterm_set_utf8(Vt_, 1);
    Screen_ = vterm_obtain_screen(Vt_);
    vterm_screen_reset(Screen_, 1);
  }
  ~VtermScreen() { vterm_free(Vt_); }
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes) { vterm_input_write(Vt_, bytes.data(), bytes.size()); }

  void Resize(int cols, int rows) {
    Cols = cols;
    Rows = rows;
    vterm_set_size(Vt_, rows, cols);
  }

  // The character at col, row (from 1); an erased cell reads as a blank.
  char32_t Char(int col, int row) const {
    VTermScreenCell c = CellAt(col, row);
    return c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  }
  // Colours as DOS numbers; -1 for the terminal's default colour.
  int Fg(int col, int row) const { return Dos(CellAt(col, row).fg, true); }
  int Bg(int col, int row) const { return Dos(CellAt(col, row).bg, false); }

  int CursorCol() const { return Cursor().col + 1; }
  int CursorRow() const { return Cursor().row + 1; }

  int Cols;
  int Rows;

 private:
  VTermScreenCell CellAt(int col, int row) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(Screen_, VTermPos{row - 1, col - 1}, &c);
    return c;
  }
  VTermPos Cursor() const {
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(Vt_), &p);
    return p;
  }
  int Dos(VTermColor c, bool fg) const {
    if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (!VTERM_COLOR_IS_INDEXED(&c)) return -2;
    constexpr int DosOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // ANSI order back to DOS
    int i = c.indexed.idx;
    return i < 16 ? (i & 8) | DosOrder[i & 7] : -3;
  }

  VTerm* Vt_;
  VTermScreen* Screen_;
};

// Every cell of the program's screen as the emulator shows it, and the cursor.
inline void ExpectShown(const VtermScreen& vt, const Screen& s, const std::string& frame) {
  int wrong = 0;
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int col = 1; col <= ScreenCols; ++col) {
      Cell c = s.GetCell(col, row);
      bool same = vt.Char(col, row) == Cp437ToUnicode[c.Ch] && vt.Fg(col, row) == (c.Attr & 15) &&
                  vt.Bg(col, row) == ((c.Attr >> 4) & 7);
      if (!same && ++wrong <= 5)
        ADD_FAILURE() << frame << ": cell " << col << "," << row << " byte " << int{c.Ch}
                      << " attr " << int{c.Attr} << " shows U+" << std::hex
                      << static_cast<unsigned>(vt.Char(col, row)) << std::dec << " fg "
                      << vt.Fg(col, row) << " bg " << vt.Bg(col, row);
    }
  }
  EXPECT_EQ(vt.CursorCol(), s.WhereX()) << frame;
  EXPECT_EQ(vt.CursorRow(), s.WhereY()) << frame;
}

}  // namespace fq
