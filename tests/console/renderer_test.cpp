#include "console/renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/cp437.h"
#include "console/vterm_screen.h"

namespace fq {
namespace {

void RandomEdits(Screen& s, std::mt19937& rng) {
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int edits = pick(0, 3) == 0 ? 1 : pick(1, 400);
  for (int i = 0; i < edits; ++i) {
    int col = pick(1, ScreenCols);
    int row = pick(1, ScreenRows);
    auto ch = static_cast<std::uint8_t>(pick(0, 255));
    auto attr = static_cast<std::uint8_t>(pick(0, 255));
    if (pick(0, 4) == 0) {
      // A run in one colour, the way the program writes text.
      s.GotoXY(col, row);
      s.SetColours(attr & 15, attr >> 4);
      for (int n = pick(1, 120); n > 0; --n) s.WriteChar(static_cast<std::uint8_t>(pick(0, 255)));
    } else {
      s.SetCell(col, row, Cell{ch, attr});
    }
  }
  if (pick(0, 9) == 0) {
    s.SetColours(pick(0, 15), pick(0, 7));
    s.ClearScreen();
  }
  s.GotoXY(pick(1, ScreenCols), pick(1, ScreenRows));
}

TEST(Renderer, MatchesTheEmulatorOverRandomFrames) {
  for (auto [cols, rows] : {std::pair{80, 25}, std::pair{100, 30}}) {
    VtermScreen vt(cols, rows);
    vt.Feed("\x1b[?7l\x1b[45mold text left on the terminal\x1b[20;70Hmore\x1b[0m");
    Renderer r;
    Screen s;
    std::mt19937 rng(cols * 1000 + rows);
    for (int frame = 0; frame < 60; ++frame) {
      if (frame == 30) {
        r.Invalidate();
        vt.Feed("\x1b[44;33m\x1b[2Jleftovers\x1b[5;5H");
      }
      RandomEdits(s, rng);
      std::string out;
      r.Render(s, out);
      vt.Feed(out);
      std::string name =
          std::to_string(cols) + "x" + std::to_string(rows) + " frame " + std::to_string(frame);
      ExpectShown(vt, s, name);
      for (int row = 1; row <= rows; ++row) {
        for (int col = 1; col <= cols; ++col) {
          if (col <= ScreenCols && row <= ScreenRows) continue;
          EXPECT_EQ(vt.Char(col, row), U' ') << name << " outside " << col << "," << row;
          EXPECT_EQ(vt.Bg(col, row), 0) << name << " outside " << col << "," << row;
        }
      }
    }
  }
}

TEST(Renderer, UnchangedFrameWritesNothing) {
  Renderer r;
  Screen s;
  s.Write("some text");
  std::string out;
  r.Render(s, out);
  EXPECT_GT(out.size(), 2000u);
  out.clear();
  r.Render(s, out);
  EXPECT_EQ(out, "");
  s.GotoXY(40, 12);
  r.Render(s, out);
  EXPECT_EQ(out, "\x1b[12;40H");
}

TEST(Renderer, MovesAndColoursOnlyWhereNeeded) {
  Renderer r;
  Screen s;
  std::string out;
  r.Render(s, out);
  s.SetCell(10, 5, Cell{'a', MakeAttr(14, 1)});
  s.SetCell(11, 5, Cell{'b', MakeAttr(14, 1)});
  s.SetCell(20, 5, Cell{196, MakeAttr(14, 1)});
  s.SetCell(1, 6, Cell{'d', 0x07});
  s.SetCell(80, 7, Cell{'e', MakeAttr(14, 0)});
  s.GotoXY(2, 6);
  out.clear();
  r.Render(s, out);
  EXPECT_EQ(out,
            "\x1b[5;10H\x1b[93;44mab\x1b[20G\xe2\x94\x80"
            "\r\n\x1b[37;40md"
            "\x1b[7;80H\x1b[93me"
            "\x1b[6;2H");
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
