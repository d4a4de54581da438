#include "output/viewer.h"

#include <cstdio>
#include <string>

#include "console/cp437.h"
#include "output/tab_output.h"
#include "support/fixture.h"
#include "ui/window_stack.h"

namespace fq::test {
namespace {

// A TAB-like text of n lines "line 1" ... "line n", each ended by CR LF, with a form feed
// after the first line as the header leaves one.
std::string Lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    text += "line " + std::to_string(i) + "\r\n";
    if (i == 1) text += '\f';
  }
  return text;
}

std::string Padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

std::string Status(int top) {
  char buf[81];
  std::snprintf(buf, sizeof buf, "Presenting lines %3d through %3d", top, top + 19);
  return Padded(buf, 80);
}

TEST(TabPage, CutsTheTextIntoRowsOfEightyCharacters) {
  struct Case {
    std::string Text;
    std::vector<std::string> Rows;
  };
  const std::string longLine(100, 'x');
  std::string accents;
  for (int i = 0; i < 100; ++i) accents += "\u00e9";
  const Case cases[] = {
      {"", {}},
      {"\r\n", {""}},
      {"ab\r\n\r\ncd\r\n", {"ab", "", "cd"}},
      // Line feeds, form feeds and the other control bytes are dropped; CR alone ends a row.
      {"a\tb\x01\fc\r\x0e\r", {"abc", "\x0e"}},
      // A line's characters beyond the 80th are not kept.
      {longLine + "\r\n", {std::string(80, 'x')}},
      // Characters beyond ASCII count as one each.
      {"e:\u2502-\u2500\r\n", {"e:\u2502-\u2500"}},
      {accents + "\r\n", {accents.substr(0, 160)}},
      // Text after the last CR ends no row.
      {"a\r\nb", {"a"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> want;
    for (const auto& r : c.Rows) want.push_back(r + std::string(80 - CharCount(r), ' '));
    EXPECT_EQ(TabPage(c.Text), want) << c.Text;
  }
}

TEST(TabPage, KeepsEveryLineOfALongText) {
  const auto page = TabPage(Lines(2000));
  ASSERT_EQ(page.size(), 2000u);
  EXPECT_EQ(page[748], Padded("line 749", 80));
  EXPECT_EQ(page[749], Padded("line 750", 80));
  EXPECT_EQ(page[1999], Padded("line 2000", 80));
}

class Viewer : public ProgramTest {
 protected:
  // Runs the viewer on text with the queued keys; returns when it waits for a further key
  // (true) or when it has ended (false).
  bool View(const std::string& text) {
    try {
      ViewTab(p, text);
    } catch (const KeysExhausted&) {
      return true;
    }
    return false;
  }
  bool View(const std::string& text, std::initializer_list<std::uint8_t> extended) {
    for (auto code : extended) con.PushExtended(code);
    return View(text);
  }

  // Screen rows 2 to 23 show the page rows from top on, first 78 characters each.
  void ExpectShown(int top, int rowCount) {
    for (int row = 2; row <= 23; ++row) {
      const int line = top + row - 2;
      const std::string want = line <= rowCount ? "line " + std::to_string(line) : "";
      EXPECT_EQ(Row(row), Padded(want, 80)) << "screen row " << row;
    }
    EXPECT_EQ(Row(24), Status(top));
  }
};

TEST_F(Viewer, DrawsItsTitleRowsAndStatusInTheirColours) {
  RunEditor();
  ASSERT_TRUE(View(Lines(30)));
  EXPECT_EQ(Row(1),
            "                               Viewing Output Tab                     Esc - Exit");
  ExpectShown(1, 30);
  EXPECT_EQ(Row(25), std::string(80, ' '));
  for (int col = 1; col <= 80; ++col) {
    EXPECT_EQ(AttrAt(col, 1), 0x70);
    EXPECT_EQ(AttrAt(col, 2), 0x07);
    EXPECT_EQ(AttrAt(col, 23), 0x07);
    EXPECT_EQ(AttrAt(col, 24), 0x70);
    EXPECT_EQ(AttrAt(col, 25), 0x07);
  }
  EXPECT_EQ(con.Scr.WhereX(), 70);
  EXPECT_EQ(con.Scr.WhereY(), 24);
}

TEST_F(Viewer, ScrollsWithinItsBoundsOnAThirtyLineText) {
  struct Case {
    std::initializer_list<std::uint8_t> Keys;
    int Top;
  };
  const Case cases[] = {
      {{}, 1},
      {{Key::Down}, 2},
      {{Key::End}, 9},
      {{Key::PgDn}, 9},
      {{Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Down, Key::Down,
        Key::Down, Key::Down},
       9},
      {{Key::End, Key::Up}, 8},
      {{Key::End, Key::PgUp}, 1},
      {{Key::End, Key::Home}, 1},
      {{Key::Up}, 1},
      {{Key::PgUp}, 1},
      // Keys without a move leave the view where it is.
      {{Key::Down, Key::Left, Key::Del, Key::Unknown}, 2},
  };
  RunEditor();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "keys: " << c.Keys.size() << ", top " << c.Top);
    ASSERT_TRUE(View(Lines(30), c.Keys));
    ExpectShown(c.Top, 30);
  }
  // Line 30, the last row, is on the last screen.
  ASSERT_TRUE(View(Lines(30), {Key::End}));
  EXPECT_EQ(Row(23), Padded("line 30", 80));
  EXPECT_EQ(Row(24), Padded("Presenting lines   9 through  28", 80));
}

TEST_F(Viewer, ShortTextsAlwaysShowFromTheFirstRow) {
  RunEditor();
  for (int n : {22, 5, 1, 0}) {
    for (std::uint8_t key : {Key::End, Key::PgDn, Key::Down, Key::Up, Key::Home, Key::PgUp}) {
      SCOPED_TRACE(testing::Message() << n << " lines, key " << int(key));
      ASSERT_TRUE(View(Lines(n), {key}));
      ExpectShown(1, n);
    }
  }
}

TEST_F(Viewer, OtherBytesChangeNothing) {
  RunEditor();
  con.PushExtended(Key::Down);
  con.Type("a q");
  con.Push(Key::Backspace);
  ASSERT_TRUE(View(Lines(40)));
  ExpectShown(2, 40);
}

TEST_F(Viewer, ShowsTheFirst78CharactersOfALongLine) {
  std::string longLine;
  for (int i = 0; i < 120; ++i) longLine += static_cast<char>('A' + i % 26);
  RunEditor();
  ASSERT_TRUE(View("short\r\n" + longLine + "\r\nlast\r\n"));
  EXPECT_EQ(Row(2), Padded("short", 80));
  EXPECT_EQ(Row(3), longLine.substr(0, 78) + "  ");
  EXPECT_EQ(Row(4), Padded("last", 80));
  EXPECT_EQ(Row(5), std::string(80, ' '));
}

TEST_F(Viewer, ReachesEveryRowOfALongText) {
  RunEditor();
  ASSERT_TRUE(View(Lines(1200), {Key::End}));
  EXPECT_EQ(Row(2), Padded("line 1179", 80));
  EXPECT_EQ(Row(23), Padded("line 1200", 80));
  EXPECT_EQ(Row(24), Padded("Presenting lines 1179 through 1198", 80));
  for (int i = 0; i < 37; ++i) con.PushExtended(Key::PgDn);
  for (int i = 0; i < 9; ++i) con.PushExtended(Key::Down);
  ASSERT_TRUE(View(Lines(1200)));
  EXPECT_EQ(Row(2), Padded("line 750", 80));
}

TEST_F(Viewer, EscAndEnterGiveBackTheScreenAsItWas) {
  RunEditor();
  // An open menu over the editor, in a colour of its own, with the cursor somewhere.
  const MenuDef& d = p.Win.MenuDefs[3];
  ASSERT_TRUE(PushWindow(p, d));
  DrawWindowFrame(p, 0, 7);
  con.Scr.SetColours(14, 5);
  con.Scr.GotoXY(33, 12);
  const auto before = con.Scr.Cells();
  const int depth = p.Win.WindowDepth;
  for (std::uint8_t leave : {Key::Esc, Key::Enter}) {
    SCOPED_TRACE(int(leave));
    con.PushExtended(Key::End);
    con.Push(leave);
    con.Type("x");
    p.Win.MenuState = MenuStateStay;
    EXPECT_FALSE(View(Lines(300)));
    EXPECT_EQ(con.Scr.Cells(), before);
    EXPECT_EQ(con.Scr.Attr(), MakeAttr(14, 5));
    EXPECT_EQ(con.Scr.WhereX(), 33);
    EXPECT_EQ(con.Scr.WhereY(), 12);
    EXPECT_EQ(p.Win.WindowDepth, depth);
    EXPECT_EQ(p.Win.MenuState, MenuStateStay);
    // The key after the one that left is the editor's.
    ASSERT_EQ(con.QueuedKeys(), 1u);
    EXPECT_EQ(con.ReadKey(), 'x');
  }
}

}  // namespace
}  // namespace fq::test
