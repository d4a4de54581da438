#include "console/renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/vterm_screen.h"

namespace fq {
namespace {

using Rng = std::mt19937;

int Pick(Rng& rng, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// Tab text: dashes with a fret or a bar line now and then, as the staff shows it. Its
// repeats make many shifts nearly fit.
std::uint8_t StaffChar(Rng& rng) {
  const int n = Pick(rng, 0, 15);
  return static_cast<std::uint8_t>(n < 11 ? '-' : n < 15 ? '0' + Pick(rng, 0, 9) : '|');
}

void RandomEdits(Screen& s, Rng& rng) {
  int edits = Pick(rng, 0, 3) == 0 ? 1 : Pick(rng, 1, 400);
  for (int i = 0; i < edits; ++i) {
    int col = Pick(rng, 1, ScreenCols);
    int row = Pick(rng, 1, ScreenRows);
    auto ch = static_cast<std::uint8_t>(Pick(rng, 0, 255));
    auto attr = static_cast<std::uint8_t>(Pick(rng, 0, 255));
    if (Pick(rng, 0, 4) == 0) {
      // A run in one colour, the way the program writes text.
      s.GotoXY(col, row);
      s.SetColours(attr & 15, attr >> 4);
      for (int n = Pick(rng, 1, 120); n > 0; --n)
        s.WriteChar(static_cast<std::uint8_t>(Pick(rng, 0, 255)));
    } else {
      s.SetCell(col, row, Cell{ch, attr});
    }
  }
  if (Pick(rng, 0, 9) == 0) {
    // Cleared in the program's usual grey on black as often as in any other colour.
    if (Pick(rng, 0, 1) == 0)
      s.SetColours(7, 0);
    else
      s.SetColours(Pick(rng, 0, 15), Pick(rng, 0, 7));
    s.ClearScreen();
  }
  if (Pick(rng, 0, 14) == 0) {
    for (int row = 3; row <= 12; ++row)
      for (int col = 4; col <= 79; ++col) s.SetCell(col, row, Cell{StaffChar(rng), 0x07});
  }
  s.GotoXY(Pick(rng, 1, ScreenCols), Pick(rng, 1, ScreenRows));
}

// Moves the cells of columns from..to of a row by `by` (left when positive), as a scroll,
// an insert or a delete does: the cells that come in are new, in one colour, and some of
// the moved cells change colour on the way.
void ShiftRow(Screen& s, int row, int from, int to, int by, Rng& rng) {
  std::array<Cell, ScreenCols + 1> old{};
  for (int col = from; col <= to; ++col) old[static_cast<std::size_t>(col)] = s.GetCell(col, row);
  const auto fresh = static_cast<std::uint8_t>(Pick(rng, 0, 3) == 0 ? Pick(rng, 0, 127) : 0x07);
  for (int col = from; col <= to; ++col) {
    const int src = col + by;
    s.SetCell(col, row,
              src >= from && src <= to ? old[static_cast<std::size_t>(src)]
                                       : Cell{StaffChar(rng), fresh});
  }
  if (Pick(rng, 0, 1) == 0) {
    const int a = Pick(rng, from, to);
    const int b = Pick(rng, a, std::min(to, a + 20));
    const auto attr = static_cast<std::uint8_t>(Pick(rng, 0, 127));
    for (int col = a; col <= b; ++col) s.SetCell(col, row, Cell{s.GetCell(col, row).Ch, attr});
  }
  for (int n = Pick(rng, 0, 2); n > 0; --n)
    s.SetCell(Pick(rng, from, to), row,
              Cell{static_cast<std::uint8_t>(Pick(rng, 0, 255)),
                   static_cast<std::uint8_t>(Pick(rng, 0, 127))});
}

// Rows shifted, one frame in two: a whole view of rows by one amount, or a few rows each
// their own way; the moved part starts at column 1, at the staff's column 4 or anywhere,
// and ends at column 80, at 79 or anywhere.
void RandomShifts(Screen& s, Rng& rng) {
  if (Pick(rng, 0, 1) == 0) return;
  auto amount = [&rng] {
    const int k = Pick(rng, 0, 2) == 0 ? Pick(rng, 1, 79) : Pick(rng, 1, 3);
    return Pick(rng, 0, 1) == 0 ? k : -k;
  };
  auto endCol = [&rng](int lo) {
    const int n = Pick(rng, 0, 2);
    return n == 0 ? ScreenCols : n == 1 ? std::max(lo, ScreenCols - 1) : Pick(rng, lo, ScreenCols);
  };
  if (Pick(rng, 0, 2) == 0) {
    const int by = amount();
    const int to = endCol(4);
    for (int row = 3; row <= 12; ++row) ShiftRow(s, row, 4, to, by, rng);
    return;
  }
  for (int n = Pick(rng, 1, 5); n > 0; --n) {
    const int k = Pick(rng, 0, 2);
    const int from = k == 0 ? 1 : k == 1 ? 4 : Pick(rng, 1, ScreenCols);
    ShiftRow(s, Pick(rng, 1, ScreenRows), from, endCol(from), amount(), rng);
  }
}

bool SendsShift(const std::string& out) {
  for (std::size_t i = out.find("\x1b["); i != std::string::npos; i = out.find("\x1b[", i + 2)) {
    std::size_t j = i + 2;
    while (j < out.size() && out[j] >= '0' && out[j] <= '9') ++j;
    if (j < out.size() && (out[j] == 'P' || out[j] == '@')) return true;
  }
  return false;
}

void ExpectOutsideBlank(const VtermScreen& vt, const std::string& name) {
  for (int row = 1; row <= vt.Rows; ++row) {
    for (int col = 1; col <= vt.Cols; ++col) {
      if (col <= ScreenCols && row <= ScreenRows) continue;
      EXPECT_EQ(vt.Char(col, row), U' ') << name << " outside " << col << "," << row;
      EXPECT_EQ(vt.Bg(col, row), 0) << name << " outside " << col << "," << row;
    }
  }
}

TEST(Renderer, MatchesTheEmulatorOverRandomFramesAndShifts) {
  for (auto [cols, rows] : {std::pair{80, 25}, std::pair{100, 30}}) {
    VtermScreen vt(cols, rows);
    vt.Feed("\x1b[?7l\x1b[45mold text left on the terminal\x1b[20;70Hmore\x1b[0m");
    Renderer r;
    Screen s;
    Rng rng(static_cast<unsigned>(cols * 1000 + rows));
    int shifted = 0;
    for (int frame = 0; frame < 400; ++frame) {
      if (frame == 200) {
        r.Invalidate();
        vt.Feed("\x1b[44;33m\x1b[2Jleftovers\x1b[5;5H");
      }
      RandomEdits(s, rng);
      RandomShifts(s, rng);
      std::string out;
      r.Render(s, out);
      vt.Feed(out);
      shifted += SendsShift(out) ? 1 : 0;
      std::string name =
          std::to_string(cols) + "x" + std::to_string(rows) + " frame " + std::to_string(frame);
      ExpectShown(vt, s, name);
      ExpectOutsideBlank(vt, name);
      if (testing::Test::HasFailure()) return;
    }
    // The run is only worth its name if the terminal did shift rows.
    EXPECT_GT(shifted, 40) << cols << "x" << rows;
  }
}

TEST(Renderer, UnchangedFrameWritesNothing) {
  Renderer r;
  Screen s;
  s.Write("some text");
  std::string out;
  r.Render(s, out);
  out.clear();
  r.Render(s, out);
  EXPECT_EQ(out, "");
  s.GotoXY(40, 12);
  r.Render(s, out);
  EXPECT_EQ(out, "\x1b[12;40H");
}

// Exact bytes for small changes: the cheapest moves, colour codes only where the colour
// changes, unchanged cells written again where that is shorter than a move.
TEST(Renderer, SendsTheFewestBytes) {
  const std::string clear = "\x1b[0;37;40m\x1b[?25h\x1b[2J";
  struct Case {
    const char* What;
    std::function<void(Screen&)> Before;
    std::function<void(Screen&)> After;
    std::string Bytes;  // for the After frame
  };
  const Cell grey{'-', 0x07};
  const Case cases[] = {
      {"first frame: a clear, then only what is not blank", nullptr,
       [](Screen& s) {
         s.Write("some text");
         s.SetCell(5, 3, Cell{' ', MakeAttr(0, 7)});
         s.SetCell(80, 25, Cell{'z', 0x07});
         s.GotoXY(1, 2);
       },
       clear + "\x1b[Hsome text\x1b[3;5H\x1b[30;47m \x1b[25;80H\x1b[37;40mz\x1b[2H"},
      {"moves and colours, the cursor's row last", [](Screen&) {},
       [](Screen& s) {
         s.SetCell(10, 5, Cell{'a', MakeAttr(14, 1)});
         s.SetCell(11, 5, Cell{'b', MakeAttr(14, 1)});
         s.SetCell(20, 5, Cell{196, MakeAttr(14, 1)});
         s.SetCell(1, 6, Cell{'d', 0x07});
         s.SetCell(80, 7, Cell{'e', MakeAttr(14, 0)});
         s.GotoXY(2, 6);
       },
       "\x1b[5;10H\x1b[93;44mab\x1b[8C\xe2\x94\x80\x1b[7;80H\x1b[40me\x1b[6H\x1b[37md"},
      {"unchanged cells in the current colour written again, not skipped",
       [&grey](Screen& s) {
         for (int col = 4; col <= 79; ++col) s.SetCell(col, 3, grey);
         s.GotoXY(1, 1);
       },
       [](Screen& s) {
         s.SetCell(10, 3, Cell{'5', 0x07});
         s.SetCell(12, 3, Cell{'7', 0x07});
         s.SetCell(16, 3, Cell{'|', 0x07});
         s.SetCell(17, 3, Cell{'x', MakeAttr(7, 4)});
         s.SetCell(20, 3, Cell{'y', MakeAttr(7, 4)});
         s.GotoXY(1, 1);
       },
       "\n\n\x1b[9C5-7---|\x1b[41mx\x1b[2Cy\x1b[H"},
      {"a row's blank end erased",
       [](Screen& s) {
         s.GotoXY(1, 4);
         s.Write("a line of text that ends");
         s.GotoXY(1, 1);
       },
       [](Screen& s) {
         s.GotoXY(4, 4);
         s.ClearToLineEnd();
         s.GotoXY(1, 1);
       },
       "\x1b[4;4H\x1b[K\x1b[H"},
      {"a run of blanks on black erased, not written",
       [](Screen& s) {
         s.GotoXY(1, 8);
         s.Write(std::string(70, 'x'));
         s.GotoXY(1, 1);
       },
       [](Screen& s) {
         s.SetColours(14, 0);
         s.ClearRect(5, 8, 69, 8);
         s.GotoXY(1, 1);
       },
       "\x1b[8;5H\x1b[93m\x1b[65X\x1b[H"},
      {"down in the same column, and back along the row", [](Screen&) {},
       [](Screen& s) {
         s.SetCell(30, 10, Cell{'a', 0x07});
         s.SetCell(30, 11, Cell{'b', 0x07});
         s.SetCell(30, 12, Cell{'c', 0x07});
         s.GotoXY(27, 12);
       },
       "\x1b[10;30Ha\n\bb\n\bc\x1b[4D"},
  };
  for (const auto& c : cases) {
    Renderer r;
    Screen s;
    std::string out;
    VtermScreen vt(80, 25);
    if (c.Before) {
      c.Before(s);
      r.Render(s, out);
      vt.Feed(out);
      out.clear();
    }
    c.After(s);
    r.Render(s, out);
    EXPECT_EQ(out, c.Bytes) << c.What;
    vt.Feed(out);
    ExpectShown(vt, s, c.What);
  }
}

// A staff-like screen: labels in columns 1-3, tab text of a song in columns 4-79 from a
// view column on, column 80 blank, the cursor line highlighted.
struct Staff {
  std::vector<std::string> Lines;
  int CursorLine = 4;

  explicit Staff(unsigned seed) {
    Rng rng(seed);
    for (int line = 0; line < 10; ++line) {
      std::string text;
      for (int col = 0; col < 400; ++col) text += static_cast<char>(StaffChar(rng));
      Lines.push_back(text);
    }
  }

  void Draw(Screen& s, int viewLeft, int cursorCol) const {
    s.SetColours(0, 7);
    s.ClearRect(1, 1, ScreenCols, 1);
    s.GotoXY(5, 1);
    s.Write("File  Options  Create");
    for (int line = 0; line < 10; ++line) {
      const int row = line + 3;
      const auto attr = line == CursorLine ? MakeAttr(7, 4) : MakeAttr(7, 0);
      s.SetCell(1, row, Cell{static_cast<std::uint8_t>("EBGDAE"[line % 6]), 0x07});
      s.SetCell(2, row, Cell{' ', 0x07});
      s.SetCell(3, row, Cell{'|', 0x07});
      for (int col = 4; col <= 79; ++col) {
        const auto ch = static_cast<std::uint8_t>(Lines[line][viewLeft + col - 5]);
        s.SetCell(col, row, Cell{ch, attr});
      }
      s.SetCell(80, row, Cell{' ', 0x07});
    }
    const int col = cursorCol - viewLeft + 4;
    s.SetCell(col, CursorLine + 3, Cell{s.GetCell(col, CursorLine + 3).Ch, MakeAttr(15, 2)});
    s.GotoXY(col, CursorLine + 3);
  }
};

// Scrolls, inserts and deletes shift the rows in the terminal, whatever its width: the
// terminal ends up showing the frame, the part past column 80 stays blank, and only the
// cells that come in are sent.
TEST(Renderer, MovedRowsAreShiftedInTheTerminal) {
  struct Case {
    const char* What;
    int View;  // the view's first song column, before and after
    int ViewAfter;
    int EditCol;      // a column inserted (positive) or deleted (negative) on every line
    std::string Seq;  // the shift the terminal is sent
    int MaxBytes;
  };
  const Case cases[] = {
      {"Right at the edge", 1, 2, 0, "\x1b[P", 160},
      {"Ctrl-Right at the edge", 1, 4, 0, "\x1b[3P", 230},
      {"PgDn", 40, 60, 0, "\x1b[20P", 420},
      {"Left at the edge", 60, 59, 0, "\x1b[@", 210},
      {"PgUp", 60, 40, 0, "\x1b[20@", 480},
      {"Ins", 1, 1, 30, "\x1b[@", 200},
      {"Del", 1, 1, -30, "\x1b[P", 150},
  };
  const Staff staff(7);
  for (const auto& c : cases) {
    for (int cols : {80, 100}) {
      const std::string name = std::string(c.What) + " at " + std::to_string(cols) + " columns";
      VtermScreen vt(cols, 30);
      Renderer r;
      Screen s;
      std::string out;
      staff.Draw(s, c.View, c.View + 20);
      r.Render(s, out);
      vt.Feed(out);
      Staff after = staff;
      for (auto& line : after.Lines) {
        if (c.EditCol > 0) line.insert(static_cast<std::size_t>(c.EditCol - 1), "-");
        if (c.EditCol < 0) line.erase(static_cast<std::size_t>(-c.EditCol - 1), 1);
      }
      after.Draw(s, c.ViewAfter, c.ViewAfter + 20);
      out.clear();
      r.Render(s, out);
      vt.Feed(out);
      ExpectShown(vt, s, name);
      ExpectOutsideBlank(vt, name);
      EXPECT_NE(out.find(c.Seq), std::string::npos) << name;
      EXPECT_LE(static_cast<int>(out.size()), c.MaxBytes) << name;
    }
  }
}

// A frame that blanks most of the screen clears it and draws what is left.
TEST(Renderer, MostlyBlankedScreenIsClearedFirst) {
  Renderer r;
  Screen s;
  VtermScreen vt(80, 25);
  std::string out;
  s.SetColours(15, 1);
  s.ClearScreen();
  for (int row = 1; row <= ScreenRows; ++row) {
    s.GotoXY(1, row);
    s.Write("a screen full of text in white on blue, from end to end of every row.....");
  }
  r.Render(s, out);
  vt.Feed(out);
  s.SetColours(7, 0);
  s.ClearScreen();
  s.GotoXY(30, 12);
  s.Write("what is left");
  out.clear();
  r.Render(s, out);
  vt.Feed(out);
  ExpectShown(vt, s, "blanked");
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  EXPECT_LT(out.size(), 40u);
}

TEST(Renderer, SmallNoticeIsCentred) {
  VtermScreen vt(60, 20);
  Renderer r;
  std::string out;
  r.SmallNotice(60, 20, out);
  vt.Feed(out);
  auto rowText = [&vt](int row) {
    std::string t;
    for (int col = 1; col <= vt.Cols; ++col) AppendUtf8(t, vt.Char(col, row));
    return t;
  };
  EXPECT_EQ(rowText(9), std::string(17, ' ') + "FRETQUILL needs a terminal" + std::string(17, ' '));
  EXPECT_EQ(rowText(10), std::string(20, ' ') + "of at least 80 x 24." + std::string(20, ' '));
  EXPECT_EQ(rowText(11), std::string(20, ' ') + "This one is 60 x 20." + std::string(20, ' '));
}

}  // namespace
}  // namespace fq
