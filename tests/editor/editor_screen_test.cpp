#include <string>

#include "editor/key_loop.h"
#include "editor/screen_draw.h"
#include "support/fixture.h"

namespace fq::test {
namespace {

using EditorScreen = ProgramTest;

std::string Pad(std::string s, std::size_t n = 80) {
  s.resize(n, ' ');
  return s;
}

// Every attribute of columns from..to of a row.
void ExpectAttrs(const ProgramTest& t, int row, int from, int to, std::uint8_t attr,
                 const char* what) {
  for (int col = from; col <= to; ++col)
    EXPECT_EQ(t.con.Scr.GetCell(col, row).Attr, attr)
        << what << " at column " << col << ", row " << row;
}

TEST_F(EditorScreen, NewSongShowsTheWholeEditor) {
  RunEditor();
  const std::string dashes(76, '-');
  const std::string bar = "\xB2" + std::string(78, '\xB0') + " ";
  const std::string expected[25] = {
      Pad(Pad("    File    Options    Create", 62) + "File: NONAME.FQS  "),
      Pad("   V"),
      Pad(""),
      Pad(""),
      Pad(""),
      Pad(" e:" + dashes),
      Pad(" B:" + dashes),
      Pad(" G:" + dashes),
      Pad(" D:" + dashes),
      Pad(" A:" + dashes),
      Pad(" E:" + dashes),
      Pad(""),
      Pad(""),
      Pad(""),
      Pad(""),
      Pad(""),
      Pad(""),
      Pad(""),
      Pad(""),
      Pad(Pad("Normal Insert", 39) + "FastNum      1"),
      bar,
      "^=Ctrl ^V Vibrato   ^S Slide Up  ^G Slide Down  ^N Harmonic  ^O Semi-Harmonic   ",
      "^L Left Hand Muting ^R Right Hand Muting  ^T Tremolo ^K Pick Slide  ^A No Spaces",
      "Fast Numbers Mode: ^F Toggle    ^E Bend   ^U Release Bend   ^W Wammy Bar Bend   ",
      Pad(""),
  };
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(Row(r), expected[r - 1]) << "row " << r;

  // Menu bar: titles with a red first letter on grey, the file field white on magenta.
  ExpectAttrs(*this, 1, 1, 4, 0x70, "bar");
  ExpectAttrs(*this, 1, 5, 5, 0x74, "hot F");
  ExpectAttrs(*this, 1, 6, 12, 0x70, "bar");
  ExpectAttrs(*this, 1, 13, 13, 0x74, "hot O");
  ExpectAttrs(*this, 1, 24, 24, 0x74, "hot C");
  ExpectAttrs(*this, 1, 25, 61, 0x70, "bar");
  ExpectAttrs(*this, 1, 62, 80, 0x5F, "file name");
  // The cursor line (line 3, row 5) is red with the cursor cell white on green.
  ExpectAttrs(*this, 5, 1, 3, 0x07, "label");
  ExpectAttrs(*this, 5, 4, 4, 0x2F, "cursor cell");
  ExpectAttrs(*this, 5, 5, 79, 0x47, "cursor line");
  ExpectAttrs(*this, 5, 80, 80, 0x07, "column 80");
  for (int row : {2, 3, 4, 6, 11, 12, 19, 20, 21, 25})
    ExpectAttrs(*this, row, 1, 80, 0x07, "plain");
  for (int row : {22, 23, 24}) ExpectAttrs(*this, row, 1, 80, 0x03, "help");
  EXPECT_EQ(con.Scr.WhereX(), 4);
  EXPECT_EQ(con.Scr.WhereY(), 5);
}

TEST_F(EditorScreen, StatusRowMarksSystemWidthsAndTheThumb) {
  Start();
  struct Case {
    int Col;
    std::uint8_t LineWidth;
    std::string Number;
    int Thumb;
  } cases[] = {
      {75, 78, "  75!", 2},
      {150, 78, " 150!", 4},
      {151, 78, " 151 ", 4},
      {2995, 78, "2995 ", 79},
      {7, 10, "   7!", 1},
      {1, 78, "   1 ", 1},
      // A width below 10 cannot come from the settings file; it counts as 10.
      {7, 3, "   7!", 1},
      {14, 3, "  14!", 1},
      {8, 3, "   8 ", 1},
  };
  for (const auto& c : cases) {
    p.Ed.CursorCol = c.Col;
    p.Prefs.LineWidth = c.LineWidth;
    DrawStatus(p);
    EXPECT_EQ(Row(20, 50, 54), c.Number) << c.Col;
    EXPECT_EQ(CharAt(c.Thumb, 21), 178) << c.Col;
    int thumbs = 0;
    for (int col = 1; col <= 79; ++col) thumbs += CharAt(col, 21) == 178;
    EXPECT_EQ(thumbs, 1) << c.Col;
  }
}

TEST_F(EditorScreen, StatusRowShowsTechniqueRepeatAndTheModifiedMark) {
  Start();
  p.Ed.TechniqueMode = 20;
  p.Ed.TechniqueRepeat = 1;
  DrawStatus(p);
  EXPECT_EQ(Row(20, 1, 32), Pad("Repeated Slide Up...", 32));
  // Repeat never shows with no technique or with No Spaces.
  p.Ed.TechniqueMode = 120;
  DrawStatus(p);
  EXPECT_EQ(p.Ed.TechniqueRepeat, 0);
  EXPECT_EQ(Row(20, 1, 32), Pad("No Spaces", 32));
  EXPECT_EQ(CharAt(62, 1), ' ');
  p.Ed.SavedFlag = 0;
  DrawStatus(p);
  EXPECT_EQ(CharAt(62, 1), '*');
  EXPECT_EQ(AttrAt(62, 1), 0x5F);
}

TEST_F(EditorScreen, FewerLinesWipeTheOldRowsBeforeTheRedraw) {
  RunEditor();
  p.Song.LineCount = 3;
  p.Ed.ClearStaffFlag = 1;
  RedrawStaff(p, false);
  EXPECT_EQ(Row(6), Pad(""));
  EXPECT_EQ(Row(18), Pad(""));
  EXPECT_EQ(p.Ed.ClearStaffFlag, 0);
}

TEST_F(EditorScreen, QuickRedrawsWhileKeysWaitAtMostSevenInARow) {
  RunEditor();
  // A string-line cell changes behind the screen's back; with keys waiting, quick redraws
  // update string lines only and count up; the eighth redraw in a row is a full one.
  p.Song.At(4, 1) = 'x';
  p.Song.At(1, 1) = 'y';
  for (int i = 1; i <= 7; ++i) {
    RedrawStaff(p, true);
    EXPECT_EQ(p.Ed.FastRedrawCount, i);
  }
  EXPECT_EQ(CharAt(4, 6), 'x');
  EXPECT_EQ(CharAt(4, 3), ' ');
  RedrawStaff(p, true);
  EXPECT_EQ(p.Ed.FastRedrawCount, 0);
  EXPECT_EQ(CharAt(4, 3), 'y');
  // The highlight's colours survive a redraw: only characters are stored.
  EXPECT_EQ(AttrAt(5, 5), 0x47);
}

TEST_F(EditorScreen, TypingAheadKeepsRedrawingUntilTheKeysRunOut) {
  RunEditor();
  // Ctrl-Right raises RedrawFlag on every key; with more keys waiting each redraw is quick.
  for (int i = 0; i < 12; ++i) con.PushExtended(Key::CtrlRight);
  const int before = con.Presents;
  Continue();
  EXPECT_EQ(p.Ed.CursorCol, 37);
  // The screen was shown once, when the keys had run out, and the highlight is back.
  EXPECT_EQ(con.Presents, before + 1);
  EXPECT_EQ(AttrAt(37 - p.Ed.ViewLeft + 4, 5), 0x2F);
  EXPECT_EQ(p.Ed.FastRedrawCount, 0);
}

}  // namespace
}  // namespace fq::test
