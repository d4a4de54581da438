#include <vector>

#include "editor/key_loop.h"
#include "support/fixture.h"
#include "support/session.h"

namespace fq::test {
namespace {

class EditorMouseTest : public ProgramTest {
 protected:
  void Mouse(int col, int row, int button = 0, bool press = true) {
    con.PushInput(InputEvent::Of(MouseEvent{col, row, button, press, 0}));
    Continue();
  }
  std::vector<std::uint8_t> Grid() const {
    return {&p.Song.TabGrid[0][0], &p.Song.TabGrid[0][0] + sizeof p.Song.TabGrid};
  }
};

// Rows 3 to 12 show lines 1 to 10, columns 4 to 79 the view's 76 columns.
TEST_F(EditorMouseTest, AClickOnAStaffCellPutsTheCursorThereAndTheViewStays) {
  RunEditor();
  for (int i = 0; i < 6; ++i) Ext(Key::PgDn);  // the view moves on with the cursor
  const int view = p.Ed.ViewLeft;
  ASSERT_GT(view, 1);
  struct Case {
    int Col, Row;
    int CursorCol, CursorLine;
  };
  const Case cases[] = {
      {4, 3, view, 1},
      {79, 12, view + 75, 10},
      {40, 7, view + 36, 5},
      {5, 8, view + 1, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Col * 100 + c.Row);
    Mouse(c.Col, c.Row);
    EXPECT_EQ(p.Ed.CursorCol, c.CursorCol);
    EXPECT_EQ(p.Ed.CursorLine, c.CursorLine);
    EXPECT_EQ(p.Ed.ViewLeft, view);
    // The cursor cell shows there, white on green, and the marker above it.
    EXPECT_EQ(AttrAt(c.Col, c.Row), MakeAttr(15, 2));
    EXPECT_EQ(CharAt(c.Col, 2), 'V');
  }
  // The line left behind loses its highlight.
  EXPECT_EQ(AttrAt(40, 7), MakeAttr(7, 0));
}

TEST_F(EditorMouseTest, ClicksElsewhereAndOtherButtonsDoNothing) {
  RunEditor();
  Ext(Key::Right);
  Keys("5");
  const auto grid = Grid();
  const int col = p.Ed.CursorCol, line = p.Ed.CursorLine;
  struct Case {
    int Col, Row, Button;
    bool Press;
  };
  const Case cases[] = {
      {2, 5, 0, true},    // a tuning label
      {30, 2, 0, true},   // the marker row
      {30, 13, 0, true},  // below the last line
      {30, 20, 0, true},  // the status row
      {30, 22, 0, true},  // the help lines
      {80, 5, 0, true},   // beyond the view
      {30, 5, 2, true},   // the right button
      {30, 5, 1, true},   // the middle button
      {30, 5, 0, false},  // a release
      {9, 1, 0, true},    // the bar between two titles
      {60, 1, 0, true},   // the bar after the titles
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Col * 100 + c.Row);
    Mouse(c.Col, c.Row, c.Button, c.Press);
    EXPECT_EQ(p.Ed.CursorCol, col);
    EXPECT_EQ(p.Ed.CursorLine, line);
    EXPECT_EQ(p.Win.WindowDepth, 0);
  }
  // A move with the button held, where the terminal reports moves.
  MouseEvent drag{30, 5, MouseButton::Left, true, 0};
  drag.Motion = true;
  con.PushInput(InputEvent::Of(drag));
  Continue();
  EXPECT_EQ(p.Ed.CursorCol, col);
  EXPECT_EQ(Grid(), grid) << "the mouse never types into the staff";
}

TEST_F(EditorMouseTest, TheWheelMovesTheViewByThreeColumnsAndTakesTheCursorAlong) {
  RunEditor();
  Mouse(30, 8, MouseButton::WheelDown);
  EXPECT_EQ(p.Ed.ViewLeft, 4);
  EXPECT_EQ(p.Ed.CursorCol, 4) << "the cursor is pushed along at the left edge";
  EXPECT_EQ(Row(2, 4, 4), "V");
  Mouse(30, 8, MouseButton::WheelDown);
  Mouse(30, 8, MouseButton::WheelUp);
  EXPECT_EQ(p.Ed.ViewLeft, 4);
  EXPECT_EQ(p.Ed.CursorCol, 7) << "the cursor stays where it is while it is in view";
  Mouse(30, 8, MouseButton::WheelUp);
  Mouse(30, 8, MouseButton::WheelUp);
  EXPECT_EQ(p.Ed.ViewLeft, 1);
  EXPECT_EQ(p.Ed.CursorCol, 7);
  // At the end of the staff the view stops at its last screen.
  Ext(Key::End);
  p.Ed.ViewLeft = 2919;
  p.Ed.CursorCol = 2994;
  Mouse(30, 8, MouseButton::WheelDown);
  EXPECT_EQ(p.Ed.ViewLeft, 2920);
  EXPECT_EQ(p.Ed.CursorCol, 2994);
}

TEST_F(EditorMouseTest, AClickOnAMenuTitleOpensThatMenu) {
  struct Case {
    int Col;
    int Menu;
  };
  // "    File    Options    Create": the titles at 5-8, 13-19 and 24-29.
  const Case cases[] = {{5, 1}, {8, 1}, {13, 2}, {19, 2}, {24, 3}, {29, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Col);
    Session s;
    s.con.PushInput(InputEvent::Of(MouseEvent{c.Col, 1, 0, true, 0}));
    s.Send(std::vector<Stroke>{});
    ASSERT_EQ(s.p().Win.WindowDepth, 1);
    EXPECT_EQ(s.p().Win.Top().Left, s.p().Win.MenuDefs[c.Menu].Left);
    EXPECT_EQ(s.AttrAt(c.Col, 1), MakeAttr(15, 0)) << "the title stands out";
  }
}

}  // namespace
}  // namespace fq::test
