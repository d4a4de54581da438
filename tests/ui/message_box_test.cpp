/*
 * Opens the message boxes over several backgrounds and compares the screen cell by cell before,
 * during and after. The parameterized tests prepare a background, then hand over to OpenAndClose,
 * which snapshots the screen, opens the box, checks its drawing and closes it again. The
 * MessageBoxWait tests cover the colour choice and the variant that waits for a key, where the
 * number of bytes left in the queue shows what was consumed.
 */
#include "ui/message_box.h"

#include "support/fixture.h"
#include "ui/window_stack.h"

namespace fq::test {
namespace {

// Expected geometry and texts of one box. Height is the number of items plus two frame rows, and
// Width is the item length plus four: a frame column and a blank on either side.
struct BoxCase {
  std::uint8_t Number;
  int Left, Top, Width, Height;
  std::vector<std::string_view> Items;
};

// Googletest prints the parameter of a failing case through this operator. The int conversion
// matters because a uint8_t would be streamed as a character.
std::ostream& operator<<(std::ostream& os, const BoxCase& c) {
  return os << "box " << int(c.Number);
}

// Box 1, for example, has 18-character items, so its width is 18 + 4 = 22, and three items, so its
// height is 3 + 2 = 5.
const BoxCase Boxes[] = {
    {1, 20, 4, 22, 5, {"      Error!      ", "  File not found  ", "  or disk failure "}},
    {2, 50, 8, 22, 4, {"  Creating TAB...  ", "   Please Wait!    "}},
    {3, 45, 10, 22, 4, {"  Printing TAB...  ", "   Please Wait!    "}},
    {4, 20, 4, 24, 5, {"        Error!      ", "Device Fault, Please", "   Check Hardware!  "}},
    {5, 50, 10, 24, 5, {"Not enough memory to", "    perform this    ", "     Operation!     "}},
};

using ScreenCells = std::array<Cell, ScreenCols * ScreenRows>;

// Every cell different from its neighbours in character and colour, so that a cell put
// back in the wrong place or without its colour shows.
void PaintPattern(Screen& s) {
  // Characters step by 3 along a row and by 7 down a column, colours by 5 and 11. Cell (1,1) gets
  // character 10 and attribute 16; larger sums wrap, so (80,24) gives 408, stored as 152.
  for (int row = 1; row <= ScreenRows; ++row)
    for (int col = 1; col <= ScreenCols; ++col)
      s.SetCell(col, row,
                {static_cast<std::uint8_t>(col * 3 + row * 7),
                 static_cast<std::uint8_t>((col * 5 + row * 11) & 0x7F)});
}

// A window standing where the Load File box stands, drawn as a dialogue would draw it.
void OpenLoadFileWindow(Program& p) {
  const MenuDef& m = p.Win.MenuDefs[7];
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_TRUE(PushWindow(p, m));
  DrawWindowFrame(p, 0, 7);
  p.Scr().GotoXY(m.Left + 2, m.Top + 1);
  p.Scr().Write(m.Items[1].View().substr(0, m.Items[1].size() - 1));
}

class MessageBox : public ProgramTest, public ::testing::WithParamInterface<BoxCase> {
 protected:
  // Opens the box over whatever is on screen, checks what it draws and that closing it puts
  // every cell back.
  void OpenAndClose() {
    // Depth is compared with its value on entry, so the same checks hold with no, one or two
    // windows already open.
    const BoxCase& b = GetParam();
    const ScreenCells before = con.Scr.Cells();
    const int depth = p.Win.WindowDepth;
    // Both fields start at values other than the ones expected below, so the checks show that
    // opening and closing set them.
    p.Win.MenuState = MenuStateExit;
    p.Ed.RedrawFlag = 0;

    OpenMessageBox(p, b.Number);
    EXPECT_EQ(p.Win.WindowDepth, depth + 1);
    EXPECT_EQ(p.Win.MenuState, MenuStateStay);
    EXPECT_EQ(con.Scr.WhereX(), 1);
    EXPECT_EQ(con.Scr.WhereY(), 1);
    // Last column and row that belong to the box: box 1 covers columns 20 to 41 and rows 4 to 8.
    const int right = b.Left + b.Width - 1, bottom = b.Top + b.Height - 1;
    for (int row = 1; row <= ScreenRows; ++row) {
      for (int col = 1; col <= ScreenCols; ++col) {
        const bool inside = col >= b.Left && col <= right && row >= b.Top && row <= bottom;
        if (!inside) {
          // The snapshot is a flat array counted from 0, while the screen counts from 1: column 20
          // of row 4 is at 3 * 80 + 19 = 259. ASSERT ends the scan at the first wrong cell.
          ASSERT_EQ(con.Scr.GetCell(col, row), before[(row - 1) * ScreenCols + col - 1])
              << col << "," << row;
        } else {
          ASSERT_EQ(AttrAt(col, row), MakeAttr(15, 4)) << col << "," << row;
        }
      }
    }
    // Single-line corners of code page 437; 0xC4 and 0xB3 below are the matching edges.
    EXPECT_EQ(CharAt(b.Left, b.Top), 218);
    EXPECT_EQ(CharAt(right, b.Top), 191);
    EXPECT_EQ(CharAt(b.Left, bottom), 192);
    EXPECT_EQ(CharAt(right, bottom), 217);
    EXPECT_EQ(Row(b.Top, b.Left + 1, right - 1), std::string(b.Width - 2, '\xC4'));
    EXPECT_EQ(Row(bottom, b.Left + 1, right - 1), std::string(b.Width - 2, '\xC4'));
    for (int i = 1; i <= static_cast<int>(b.Items.size()); ++i) {
      // The text sits one blank in from the frame: in box 1 it fills positions 1 to 18 of the 20
      // inner columns.
      std::string inner(b.Width - 2, ' ');
      inner.replace(1, b.Items[i - 1].size(), b.Items[i - 1]);
      EXPECT_EQ(Row(b.Top + i, b.Left, right), "\xB3" + inner + "\xB3");
    }

    CloseMessageBox(p);
    EXPECT_EQ(p.Win.WindowDepth, depth);
    EXPECT_TRUE(con.Scr.Cells() == before);
    EXPECT_EQ(con.Scr.Attr(), MakeAttr(7, 0));
    EXPECT_EQ(p.Ed.RedrawFlag, 1);
  }
};

TEST_P(MessageBox, OverTheEditor) {
  RunEditor();
  OpenAndClose();
}

TEST_P(MessageBox, OverAPatternedScreen) {
  Start();
  PaintPattern(con.Scr);
  OpenAndClose();
}

TEST_P(MessageBox, OverAnOpenWindow) {
  RunEditor();
  OpenLoadFileWindow(p);
  OpenAndClose();
}

TEST_P(MessageBox, OverTwoOpenWindowsOnAPattern) {
  Start();
  PaintPattern(con.Scr);
  // Taken before either window opens, so the two pops at the end must bring back what both windows
  // covered, after a message box has come and gone on top of them.
  const ScreenCells bare = con.Scr.Cells();
  const MenuDef& file = p.Win.MenuDefs[1];
  ASSERT_TRUE(PushWindow(p, file));
  DrawWindowFrame(p, 0, 7);
  OpenLoadFileWindow(p);
  OpenAndClose();
  EXPECT_EQ(p.Win.WindowDepth, 2);
  PopWindow(p);
  PopWindow(p);
  EXPECT_TRUE(con.Scr.Cells() == bare);
}

INSTANTIATE_TEST_SUITE_P(Boxes, MessageBox, ::testing::ValuesIn(Boxes),
                         [](const auto& c) { return "Box" + std::to_string(c.param.Number); });

using MessageBoxWait = ProgramTest;

TEST_F(MessageBoxWait, GreyBoxForOtherKinds) {
  Start();
  // The kind has to change before the box opens, since the colour is chosen from it. The two cells
  // probed are the box's corner and one inside it.
  p.Win.BoxDefs[2].Kind = KindMenu;
  OpenMessageBox(p, 2);
  EXPECT_EQ(AttrAt(50, 8), MakeAttr(0, 7));
  EXPECT_EQ(AttrAt(60, 9), MakeAttr(0, 7));
  CloseMessageBox(p);
}

TEST_F(MessageBoxWait, StaysUntilAKeyIsPressed) {
  RunEditor();
  const ScreenCells before = con.Scr.Cells();
  // With no key queued the wait throws, which skips the closing step. The box is therefore still
  // open and the test pops it itself.
  EXPECT_THROW(ShowMessageBoxUntilKey(p, 1, true), KeysExhausted);
  EXPECT_EQ(p.Win.WindowDepth, 1);
  EXPECT_EQ(Row(5, 22, 39), "      Error!      ");
  PopWindow(p);
  EXPECT_TRUE(con.Scr.Cells() == before);
}

// An extended key is two bytes, 0 and a code, and has to be taken or left as a unit. From {0, 72,
// 'b'} a consuming call leaves one byte; taking just the 0 would leave 72 behind as a typed
// character.
TEST_F(MessageBoxWait, ConsumesTheWholeKeyOrLeavesIt) {
  struct KeyCase {
    std::vector<std::uint8_t> Keys;
    bool Consume;
    std::size_t Left;
  };
  const KeyCase cases[] = {
      {{'a', 'b'}, true, 1}, {{0, 72, 'b'}, true, 1}, {{0, 72}, true, 0},
      {{'a'}, false, 1},     {{0, 72}, false, 2},
  };
  RunEditor();
  const ScreenCells before = con.Scr.Cells();
  for (const auto& c : cases) {
    // Bytes left over by the case before would otherwise end this wait and spoil the count.
    con.ClearKeys();
    for (auto k : c.Keys) con.Push(k);
    ShowMessageBoxUntilKey(p, 4, c.Consume);
    EXPECT_EQ(con.QueuedKeys(), c.Left) << c.Keys.size() << " keys, consume " << c.Consume;
    EXPECT_EQ(p.Win.WindowDepth, 0);
    EXPECT_TRUE(con.Scr.Cells() == before);
  }
}

}  // namespace
}  // namespace fq::test
