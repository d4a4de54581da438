/*
 * Feeds scripted keys to the editor's loop and checks where the cursor, view, technique entry and
 * screen end up. RunEditor enters the loop, and keys then go in through Keys and Ext, or are
 * queued on con and consumed together by Continue. Editor state lives in p and carries over from
 * one key to the next within a test, so the order of keys matters. Some tests write p.Ed directly
 * to reach a position without typing their way there.
 */
#include "editor/key_loop.h"

#include <vector>

#include "support/fixture.h"

namespace fq::test {
namespace {

using KeyLoop = ProgramTest;

// One cursor move: where it starts, the keys pressed, and the cursor column and leftmost visible
// column expected after the last of them.
struct MoveCase {
  const char* Name;
  int StartCol;
  int StartView;
  std::vector<std::uint8_t> Codes;  // extended codes
  int Col;
  int View;
};

// The view shows 76 columns, so a cursor moving off the right edge gives a view of column - 75: 77
// - 75 = 2. The cursor stops at 2995, which makes 2920 the last view.
TEST_F(KeyLoop, CursorAndViewMovesStopAtTheEdges) {
  const MoveCase cases[] = {
      {"Right at 76 scrolls by one", 76, 1, {Key::Right}, 77, 2},
      {"every further Right scrolls", 76, 1, {Key::Right, Key::Right, Key::Right}, 79, 4},
      {"PgDn from 1", 1, 1, {Key::PgDn}, 21, 1},
      {"PgUp from 10", 10, 1, {Key::PgUp}, 1, 1},
      {"Ctrl-Right from 2994", 2994, 2919, {Key::CtrlRight}, 2995, 2920},
      {"PgDn from 2990", 2990, 2915, {Key::PgDn}, 2995, 2920},
      {"Left at 1", 1, 1, {Key::Left}, 1, 1},
      {"Left at the view's edge", 100, 100, {Key::Left}, 99, 99},
      {"Ctrl-Left", 50, 1, {Key::CtrlLeft}, 47, 1},
      {"Home", 500, 430, {Key::Home}, 1, 1},
      {"End on a new song", 1, 1, {Key::End}, 10, 1},
      {"a view beyond 2920 comes back", 2990, 2950, {Key::Right}, 2991, 2920},
  };
  RunEditor();
  for (const auto& c : cases) {
    // Both fields are set afresh for each case, so no case depends on where the one before it
    // ended.
    p.Ed.CursorCol = static_cast<std::int16_t>(c.StartCol);
    p.Ed.ViewLeft = static_cast<std::uint16_t>(c.StartView);
    for (auto code : c.Codes) Ext(code);
    EXPECT_EQ(p.Ed.CursorCol, c.Col) << c.Name;
    EXPECT_EQ(p.Ed.ViewLeft, c.View) << c.Name;
  }
}

TEST_F(KeyLoop, UpAndDownStayWithinTheLines) {
  RunEditor();
  Ext(Key::Up);
  Ext(Key::Up);
  Ext(Key::Up);
  EXPECT_EQ(p.Ed.CursorLine, 1);
  for (int i = 0; i < 12; ++i) con.PushExtended(Key::Down);
  Continue();
  EXPECT_EQ(p.Ed.CursorLine, 10);
  // The line left behind is drawn plainly, the new one highlighted.
  EXPECT_EQ(AttrAt(10, 11), 0x07);
  EXPECT_EQ(AttrAt(10, 12), 0x47);
}

TEST_F(KeyLoop, TechniqueKeysToggleTheirRepeat) {
  RunEditor();
  p.Ed.CursorLine = 4;
  struct Step {
    std::uint8_t Key;
    int Mode;
    int Repeat;
  } steps[] = {
      {Key::CtrlV, 10, 0},  {Key::CtrlV, 10, 1},  {Key::CtrlV, 10, 0},
      {Key::CtrlV, 10, 1},  {Key::CtrlS, 20, 1},  // repeat carries over to another technique
      {Key::CtrlU, 50, 0},  // Release Bend and Pick Slide always take the repeat off
      {Key::CtrlK, 110, 0}, {Key::CtrlK, 110, 0}, {Key::CtrlT, 150, 0},
      {Key::CtrlT, 150, 1}, {Key::CtrlA, 120, 0},  // the status draw clears the repeat of No Spaces
  };
  // The steps share one session, and each expected repeat follows from the step before it: Ctrl-S
  // gets its 1 from the fourth Ctrl-V.
  for (const auto& s : steps) {
    Keys(std::string(1, static_cast<char>(s.Key)));
    EXPECT_EQ(p.Ed.TechniqueMode, s.Mode) << int(s.Key);
    EXPECT_EQ(p.Ed.TechniqueRepeat, s.Repeat) << int(s.Key);
  }
  EXPECT_EQ(Row(20, 1, 9), "No Spaces");
}

TEST_F(KeyLoop, AMidEntryTechniqueRestartsInsteadOfToggling) {
  RunEditor();
  p.Ed.CursorLine = 4;
  // 43 is a stage within technique 40. Ctrl-E goes back to 40 and leaves the repeat at 1, where a
  // toggle would have made it 0.
  p.Ed.TechniqueMode = 43;
  p.Ed.TechniqueRepeat = 1;
  Keys("\x05");  // Ctrl-E
  EXPECT_EQ(p.Ed.TechniqueMode, 40);
  EXPECT_EQ(p.Ed.TechniqueRepeat, 1);
}

TEST_F(KeyLoop, FastNumberKeysNeedFastNumbersAndAStringLine) {
  RunEditor();
  p.Ed.CursorLine = 4;
  Keys("\x06");  // Ctrl-F
  EXPECT_EQ(p.Prefs.FastNumbers, 0);
  EXPECT_EQ(p.Win.MenuDefs[2].Items[4], "Fast Numbers  OffB");
  EXPECT_EQ(Row(20, 40, 46), "       ");
  for (char k : {'\x05', '\x15', '\x17', '\x0b'}) {
    Keys(std::string(1, k));
    EXPECT_EQ(p.Ed.TechniqueMode, 0) << int(k);
  }
  Keys("\x06");
  EXPECT_EQ(p.Prefs.FastNumbers, 1);
  EXPECT_EQ(p.Win.MenuDefs[2].Items[4], "Fast Numbers  On B");

  // On a blank line Ctrl-F and the technique keys do nothing; Ctrl-A does.
  p.Ed.CursorLine = 2;
  // Ctrl-F comes first here: had it worked, FastNumbers would have dropped to 0.
  for (char k : {'\x06', '\x16', '\x13', '\x05', '\x0e'}) Keys(std::string(1, k));
  EXPECT_EQ(p.Prefs.FastNumbers, 1);
  EXPECT_EQ(p.Ed.TechniqueMode, 0);
  Keys("\x01");
  EXPECT_EQ(p.Ed.TechniqueMode, 120);
}

TEST_F(KeyLoop, TheKeyWaitingAtEntryIsDroppedOneByteOnly) {
  // An extended key left from before: its second byte is the first key, 72 typed as 'H'.
  con.PushExtended(Key::Up);
  RunEditor();
  EXPECT_EQ(p.Ed.CursorLine, 3);
  EXPECT_EQ(Cells(3, 1, 2), "H ");
  EXPECT_EQ(p.Ed.CursorCol, 2);
}

TEST_F(KeyLoop, AltXOnAnUnchangedSongEndsThePass) {
  RunEditor();
  con.PushExtended(Key::Right);
  con.PushExtended(Key::AltX);
  con.PushExtended(Key::Right);
  Continue();
  EXPECT_EQ(p.Ed.QuitFlag, 1);
  EXPECT_EQ(p.Ed.CursorCol, 2);
  // The last Right stays queued, and an extended key counts as two bytes.
  EXPECT_EQ(con.QueuedKeys(), 2u);
}

TEST_F(KeyLoop, ShortLayoutsPutTheCursorOnTheirLastLine) {
  Start();
  p.Song.LineCount = 2;
  RunEditor();
  EXPECT_EQ(p.Ed.CursorLine, 2);
  EXPECT_EQ(AttrAt(5, 4), 0x47);
}

TEST_F(KeyLoop, UnknownKeysDoNothing) {
  RunEditor();
  // The whole grid is copied, so a stray character on any line or column would show.
  const std::vector<std::uint8_t> before(&p.Song.TabGrid[0][0],
                                         &p.Song.TabGrid[0][0] + sizeof p.Song.TabGrid);
  Keys("\r\t\x03");
  Ext(Key::Unknown);
  Ext(Key::F(12));  // a function key nothing uses
  EXPECT_EQ(std::vector<std::uint8_t>(&p.Song.TabGrid[0][0],
                                      &p.Song.TabGrid[0][0] + sizeof p.Song.TabGrid),
            before);
  EXPECT_EQ(p.Ed.CursorCol, 1);
  EXPECT_EQ(p.Ed.SavedFlag, 1);
}

}  // namespace
}  // namespace fq::test

namespace fq::test {
namespace {

TEST_F(KeyLoop, AViewBeyondTheLastScreenIsBroughtBack) {
  RunEditor();
  // As a song file can leave them: the view past 2920 with the cursor in it.
  p.Ed.ViewLeft = 2990;
  p.Ed.CursorCol = 2995;
  Ext(Key::Left);
  EXPECT_EQ(p.Ed.CursorCol, 2994);
  // Column 2994 was already visible from 2990, so following the cursor would not have moved the
  // view; the limit of 2920 does.
  EXPECT_EQ(p.Ed.ViewLeft, 2920);
}

}  // namespace
}  // namespace fq::test
