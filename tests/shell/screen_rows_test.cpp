/*
 * Drives the program into its screens and checks that the bottom row of the 25-row screen stays
 * empty. The first test opens each screen with keystrokes in a session, and the second calls the
 * start-up and exit routines directly on an in-memory console. Both hand the resulting screen to
 * one shared check.
 */
#include <memory>
#include <vector>

#include "shell/main_sequence.h"
#include "support/session.h"

namespace fq::test {
namespace {

// Row 25 is not shown on a terminal of 24 rows: every screen leaves it blank and black.
void ExpectRow25Unused(const Screen& scr) {
  for (int col = 1; col <= ScreenCols; ++col) {
    const Cell c = scr.GetCell(col, 25);
    EXPECT_EQ(c.Ch, ' ') << "column " << col;
    // Only the bits under 0x70, the background colour, must be clear; the foreground of a blank
    // cell does not show, so it may differ.
    EXPECT_EQ(c.Attr & 0x70, 0) << "column " << col;
  }
}

TEST(ScreenRows, NoScreenOfTheProgramUsesRow25) {
  struct Case {
    const char* Name;
    std::vector<Stroke> Keys;
  };
  const Case cases[] = {
      {"editor", {X(Key::Down), "5"}},
      {"File menu", {X(Key::AltF)}},
      {"Options menu", {X(Key::AltO)}},
      {"Create menu", {X(Key::AltC)}},
      {"Load box", {X(Key::AltF), 'l'}},
      {"Save box", {X(Key::AltF), 's'}},
      {"New menu", {X(Key::AltF), 'n'}},
      {"Custom Lines list", {X(Key::AltF), 'n', 'c'}},
      {"Line Width box", {X(Key::AltC), 'l'}},
      {"Page Length box", {X(Key::AltC), 'p'}},
      {"Staff Space box", {X(Key::AltC), 's'}},
      {"unsaved question", {"7", X(Key::AltX)}},
      {"error box", {X(Key::AltF), 'l', "NOPE\r"}},
      {"TAB viewer", {X(Key::AltC), 'v'}},
      {"TAB viewer at its end", {X(Key::AltC), 'v', X(Key::End)}},
      {"help", {X(Key::F1)}},
      {"help at its end", {X(Key::F1), X(Key::End)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new session for each case keeps open menus and typed notes from reaching the next one.
    Session s;
    // A long song fills every row the viewer has.
    s.p().Song.SongLength = 2000;
    s.p().Song.FillLines(s.p().Song.LineCount);
    s.Send(c.Keys);
    ExpectRow25Unused(s.con.Scr);
  }
}

TEST(ScreenRows, NeitherTheBannerNorTheExitScreenUsesRow25) {
  MemoryConsole con;
  auto p = std::make_unique<Program>(con);
  StartUp(*p);
  // Checked before the editor is set up, while the screen is still the one start-up left.
  ExpectRow25Unused(con.Scr);
  ShowExitScreen(*p);
  ExpectRow25Unused(con.Scr);
}

}  // namespace
}  // namespace fq::test
