/*
 * Opens windows on top of each other and checks that closing them in reverse order brings back the
 * exact cells beneath, and that a fourth window is refused without a trace. PushWindow saves what
 * a window will cover and DrawWindowFrame then paints over it, so the push has to come first.
 */
#include "ui/window_stack.h"

#include <random>

#include "support/fixture.h"

namespace fq::test {
namespace {

using WindowStack = ProgramTest;

// A refused push fails the assertion and returns before the frame is drawn.
void Push(Program& p, int n) {
  const MenuDef& d = p.Win.MenuDefs[n];
  ASSERT_TRUE(PushWindow(p, d));
  DrawWindowFrame(p, 0, 7);
}

TEST_F(WindowStack, NestedWindowsGiveBackEveryCellInTurn) {
  RunEditor();
  // Scatter characters and colours so that every saved cell is distinct.
  std::mt19937 rng(7);
  // The fixed seed repeats the same pattern on each run.
  for (auto& cell : con.Scr.Cells())
    cell = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng())};
  const auto editor = con.Scr.Cells();
  Push(p, 1);  // File menu
  const auto withMenu = con.Scr.Cells();
  Push(p, 6);  // Save File box
  const auto withBox = con.Scr.Cells();
  Push(p, 14);  // overwrite question, over the box
  EXPECT_EQ(p.Win.WindowDepth, 3);
  EXPECT_EQ(CharAt(20, 4), 218);
  EXPECT_EQ(CharAt(54, 7), 217);
  EXPECT_EQ(CharAt(20, 5), 179);
  EXPECT_EQ(CharAt(21, 4), 196);

  PopWindow(p);
  EXPECT_EQ(con.Scr.Cells(), withBox);
  PopWindow(p);
  EXPECT_EQ(con.Scr.Cells(), withMenu);
  // Cleared just before the last pop, so the 1 below comes from emptying the stack.
  p.Ed.RedrawFlag = 0;
  PopWindow(p);
  EXPECT_EQ(con.Scr.Cells(), editor);
  EXPECT_EQ(p.Win.WindowDepth, 0);
  EXPECT_EQ(p.Ed.RedrawFlag, 1);
  EXPECT_EQ(con.Scr.Attr(), 0x07);
}

TEST_F(WindowStack, EveryWindowFitsAndAFourthIsRefused) {
  Start();
  for (int n : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 14}) {
    Push(p, n);
    PopWindow(p);
  }
  Push(p, 1);
  Push(p, 2);
  Push(p, 3);
  const auto before = con.Scr.Cells();
  const MenuDef& d = p.Win.MenuDefs[10];
  EXPECT_FALSE(PushWindow(p, d));
  // A copy, so the program's own definition keeps its size. The refusal must hold for a large
  // window as for a small one.
  MenuDef large = d;
  large.Width = 30;
  large.Height = 20;
  EXPECT_FALSE(PushWindow(p, large));
  EXPECT_EQ(p.Win.WindowDepth, 3);
  EXPECT_EQ(con.Scr.Cells(), before);
}

}  // namespace
}  // namespace fq::test
