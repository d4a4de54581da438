#include "ui/help_window.h"

#include <string>
#include <vector>

#include "core/key_table.h"
#include "support/session.h"

namespace fq::test {
namespace {

constexpr std::uint8_t Text = MakeAttr(0, 7), Title = MakeAttr(4, 7);
constexpr int FirstRow = 3, Rows = 20, TextCol = 5, TextWidth = 72;

void Mouse(Session& s, int col, int row, int button = 0) {
  s.con.PushInput(InputEvent::Of(MouseEvent{col, row, button, true, 0}));
}

// A key table line as the window shows it: padded to the window's width.
std::string Shown(const std::string& line) {
  std::string s = line;
  s.resize(TextWidth, ' ');
  return s;
}

TEST(KeyHelp, F1ShowsTheKeyTableInAWindowInTheMenuColours) {
  Session s;
  s.Send({X(Key::F1)});
  const auto lines = KeyTableLines(TextWidth);
  EXPECT_EQ(s.Row(2, 3, 3), "\xDA");
  EXPECT_EQ(s.Row(2, 78, 78), "\xBF");
  EXPECT_NE(s.Row(2).find(" Keys "), std::string::npos);
  EXPECT_EQ(s.Row(23, 3, 3), "\xC0");
  EXPECT_NE(s.Row(23).find("Esc closes"), std::string::npos);
  EXPECT_NE(s.Row(23).find(" 1-20 of " + std::to_string(lines.size()) + " "), std::string::npos);
  for (int i = 0; i < Rows; ++i)
    EXPECT_EQ(s.Row(FirstRow + i, TextCol, TextCol + TextWidth - 1), Shown(lines[i])) << i;
  // Section titles red, entries and frame black, on light grey.
  EXPECT_EQ(s.AttrAt(TextCol, FirstRow), Title);
  EXPECT_EQ(s.AttrAt(TextCol + 2, FirstRow + 1), Text);
  EXPECT_EQ(s.AttrAt(3, 10), Text);
  // The status row and the help lines of the editor below stay as they were.
  EXPECT_EQ(s.Row(24).substr(0, 18), "Fast Numbers Mode:");
}

TEST(KeyHelp, ScrollsWithTheKeysAndTheWheelWithinTheList) {
  const auto lines = KeyTableLines(TextWidth);
  const int last = static_cast<int>(lines.size()) - Rows;
  ASSERT_GT(last, 20) << "the list no longer needs scrolling; these cases do not apply";
  struct Case {
    const char* Name;
    std::vector<std::uint8_t> Codes;
    int Wheel;  // wheel steps down (negative: up)
    int First;  // the first line shown, from 0
  };
  const Case cases[] = {
      {"Down", {Key::Down}, 0, 1},
      {"Up at the top", {Key::Up}, 0, 0},
      {"PgDn", {Key::PgDn}, 0, 20},
      {"PgDn PgUp", {Key::PgDn, Key::PgUp}, 0, 0},
      {"End", {Key::End}, 0, last},
      {"End Down", {Key::End, Key::Down}, 0, last},
      {"End Home", {Key::End, Key::Home}, 0, 0},
      {"wheel down twice", {}, 2, 6},
      {"wheel up at the top", {}, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Session s;
    s.con.PushExtended(Key::F1);
    for (auto code : c.Codes) s.con.PushExtended(code);
    for (int i = 0; i < std::abs(c.Wheel); ++i) Mouse(s, 40, 10, c.Wheel > 0 ? 65 : 64);
    s.Send(std::vector<Stroke>{});
    EXPECT_EQ(s.Row(FirstRow, TextCol, TextCol + TextWidth - 1), Shown(lines[c.First]));
    EXPECT_EQ(s.Row(FirstRow + Rows - 1, TextCol, TextCol + TextWidth - 1),
              Shown(lines[c.First + Rows - 1]));
  }
}

// Esc, or a click outside the window, gives back the screen exactly, colours and cursor
// included; the keys typed in the help do nothing to the song.
TEST(KeyHelp, ClosingGivesBackTheExactScreen) {
  for (bool click : {false, true}) {
    SCOPED_TRACE(click ? "click outside" : "Esc");
    Session s;
    s.Send({X(Key::Down), X(Key::Right), "7"});
    const auto before = s.con.Scr.Cells();
    const int col = s.con.Scr.WhereX(), row = s.con.Scr.WhereY();
    const auto song = s.p().Song.LineTuning;
    const int cursor = s.p().Ed.CursorCol;
    s.con.PushExtended(Key::F1);
    s.con.Type("5 x");
    s.con.PushExtended(Key::PgDn);
    if (click)
      Mouse(s, 1, 24);
    else
      s.con.Push(Key::Esc);
    s.Send(std::vector<Stroke>{});
    EXPECT_EQ(s.con.Scr.Cells(), before);
    EXPECT_EQ(s.con.Scr.WhereX(), col);
    EXPECT_EQ(s.con.Scr.WhereY(), row);
    EXPECT_EQ(s.p().Song.LineTuning, song);
    EXPECT_EQ(s.p().Ed.CursorCol, cursor);
    EXPECT_EQ(s.p().Win.WindowDepth, 0);
  }
}

TEST(KeyHelp, AClickInsideTheWindowLeavesItOpen) {
  Session s;
  s.con.PushExtended(Key::F1);
  Mouse(s, 40, 10);
  Mouse(s, 3, 2);
  s.Send(std::vector<Stroke>{});
  EXPECT_EQ(s.Row(2, 3, 3), "\xDA");
}

}  // namespace
}  // namespace fq::test
