#include <vector>

#include "support/session.h"
#include "ui/run_window.h"

namespace fq::test {
namespace {

void Click(Session& s, int col, int row, int button = 0) {
  s.con.PushInput(InputEvent::Of(MouseEvent{col, row, button, true, 0}));
}
void RunQueued(Session& s) {
  s.Send(std::vector<Stroke>{});
}

// The File menu spans columns 4-14 and rows 2-8, its items on rows 3-7.
TEST(WindowMouse, AClickOnAMenuItemChoosesIt) {
  Session s;
  s.con.PushExtended(Key::AltF);
  Click(s, 8, 6);  // Save As
  RunQueued(s);
  ASSERT_EQ(s.p().Win.WindowDepth, 2);
  EXPECT_EQ(s.p().Win.Top().Title.View(), "Save File");
  EXPECT_EQ(s.AttrAt(6, 6), MakeAttr(15, 0)) << "Save As is highlighted in the menu below";
}

TEST(WindowMouse, AClickOutsideAWindowClosesItAsEsc) {
  struct Case {
    const char* Name;
    std::vector<std::uint8_t> Open;  // extended keys, then letters
    std::string Letters;
    int Col, Row;
    int Depth;  // windows left open
  };
  const Case cases[] = {
      {"File menu", {Key::AltF}, "", 60, 15, 0},
      {"File menu, on its bar title", {Key::AltF}, "", 5, 1, 0},
      {"Options menu, on another title", {Key::AltO}, "", 5, 1, 0},
      // Esc in an input box goes back to its menu.
      {"Load box", {Key::AltF}, "l", 70, 20, 1},
      // Esc in the Custom Lines list leaves every window.
      {"Custom Lines list", {Key::AltF}, "nc", 70, 20, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Session s;
    for (auto code : c.Open) s.con.PushExtended(code);
    s.con.Type(c.Letters);
    Click(s, c.Col, c.Row);
    RunQueued(s);
    EXPECT_EQ(s.p().Win.WindowDepth, c.Depth);
  }
}

TEST(WindowMouse, ClicksInsideAWindowOffItsItemsAndOtherButtonsDoNothing) {
  Session s;
  s.con.PushExtended(Key::AltF);
  Click(s, 4, 5);                                                  // the left border
  Click(s, 8, 2);                                                  // the top border
  Click(s, 8, 8);                                                  // the bottom border
  Click(s, 8, 6, 2);                                               // the right button on Save As
  Click(s, 8, 6, 64);                                              // the wheel
  s.con.PushInput(InputEvent::Of(MouseEvent{8, 6, 0, false, 0}));  // a release
  RunQueued(s);
  ASSERT_EQ(s.p().Win.WindowDepth, 1);
  EXPECT_EQ(s.p().Win.Top().Selected, 1);
  EXPECT_EQ(s.Row(3, 6, 12), "New    ");
}

TEST(WindowMouse, AClickOnYesAnswersTheQuestion) {
  Session s;
  s.Send({"7"});
  // The question of Alt-X with unsaved changes: Yes on row 5, No on row 6.
  s.con.PushExtended(Key::AltX);
  Click(s, 23, 5);
  RunQueued(s);
  EXPECT_EQ(s.p().Ed.QuitFlag, 1);
}

TEST(WindowMouse, AClickInTheCustomLinesListSelectsASlot) {
  Session s;
  s.con.PushExtended(Key::AltF);
  s.con.Type("nc");
  Click(s, 12, 14);  // the third slot
  RunQueued(s);
  ASSERT_EQ(s.p().Win.WindowDepth, 3);
  EXPECT_EQ(s.p().Win.Top().Selected, 3);
  EXPECT_EQ(s.AttrAt(11, 14), MakeAttr(15, 0));
}

TEST(WindowMouse, AClickInAnInputBoxTypesNothing) {
  Session s;
  s.con.PushExtended(Key::AltF);
  s.con.Type("l");
  Click(s, 20, 6);
  RunQueued(s);
  ASSERT_EQ(s.p().Win.WindowDepth, 2);
  EXPECT_EQ(s.Row(6, 16, 27), "NONAME.FQS  ");
}

}  // namespace
}  // namespace fq::test
