/*
 * Checks the commands that change whole columns of a song (Del, Ins, Ctrl-B and Ctrl-P) and what
 * Esc does to a pending technique. A test starts the editor, sets song cells, cursor and flags
 * directly in the program state, sends keys through Ext or Keys, then reads back cells, cursor,
 * song length and sometimes screen rows. Place must move the cursor together with the view,
 * because the tests jump between columns without the keys that would scroll.
 */
#include <string>
#include <vector>

#include "editor/entry.h"
#include "editor/key_loop.h"
#include "support/fixture.h"

namespace fq::test {
namespace {

constexpr int E = 4;        // a string line
constexpr int Lyric = 2;    // a blank line
constexpr int Unused = 12;  // above LineCount (10)

// Moves the cursor between keys, and the view with it as the key loop would.
void Place(Program& p, int col) {
  p.Ed.CursorCol = static_cast<std::int16_t>(col);
  if (col < p.Ed.ViewLeft || col > p.Ed.ViewLeft + (ViewWidth - 1)) {
    // Puts the cursor on the right edge of the view: column 2995 gives 2995 - 75 = 2920. Columns
    // up to ViewWidth start the view at 1, so it never goes below the first column.
    p.Ed.ViewLeft = static_cast<std::uint16_t>(col > ViewWidth ? col - (ViewWidth - 1) : 1);
    p.Ed.RedrawFlag = 1;
  }
}

class Columns : public ProgramTest {
 protected:
  // Gives every cell of lines 1..16 a character telling its line and column apart, so a
  // shift by one shows wherever it happens.
  void Stamp() {
    // Runs to MaxLines, not LineCount, so that lines outside the layout hold stamps too and a
    // command that wrongly reaches them shows.
    for (int line = 1; line <= MaxLines; ++line)
      for (int col = 1; col <= MaxColumns; ++col)
        p.Song.At(line, col) = static_cast<std::uint8_t>('A' + (col + line) % 26);
  }
  // Recomputes the stamp from the position instead of reading the song, so it still gives the old
  // value after cells have moved.
  std::uint8_t StampOf(int line, int col) const {
    return static_cast<std::uint8_t>('A' + (col + line) % 26);
  }
};

TEST_F(Columns, DelShiftsEveryLineLeftUpToColumn2997) {
  RunEditor();
  Stamp();
  Place(p, 5);
  p.Ed.CursorLine = Lyric;
  Ext(Key::Del);
  for (int line = 1; line <= 10; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(p.Song.At(line, 4), StampOf(line, 4));
    // ASSERT stops at the first wrong cell; otherwise a single bad shift would report thousands of
    // failures.
    for (int col = 5; col <= 2996; ++col) ASSERT_EQ(p.Song.At(line, col), StampOf(line, col + 1));
    // Column 2997 now stands twice; the last three columns are not touched.
    for (int col = 2997; col <= 3000; ++col) EXPECT_EQ(p.Song.At(line, col), StampOf(line, col));
  }
  EXPECT_EQ(p.Song.At(Unused, 5), StampOf(Unused, 5));
  EXPECT_EQ(p.Ed.CursorCol, 5);
  // SavedFlag 0 means the song has unsaved changes.
  EXPECT_EQ(p.Ed.SavedFlag, 0);
  // The staff is redrawn: line 1 shows the shifted cells.
  const std::string shifted{char(StampOf(1, 6)), char(StampOf(1, 7))};
  EXPECT_EQ(Row(3, 8, 9), shifted);
}

TEST_F(Columns, InsOpensAFillerColumnAndLosesColumn2996) {
  RunEditor();
  Stamp();
  Place(p, 3);
  Ext(Key::Ins);
  for (int line = 1; line <= 10; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(p.Song.At(line, 2), StampOf(line, 2));
    EXPECT_EQ(p.Song.At(line, 3), p.Song.LineFiller(line));
    for (int col = 4; col <= 2996; ++col) ASSERT_EQ(p.Song.At(line, col), StampOf(line, col - 1));
    for (int col = 2997; col <= 3000; ++col) EXPECT_EQ(p.Song.At(line, col), StampOf(line, col));
  }
  EXPECT_EQ(p.Song.At(Unused, 3), StampOf(Unused, 3));
  EXPECT_EQ(p.Ed.CursorCol, 3);
  EXPECT_EQ(p.Ed.SavedFlag, 0);
}

TEST_F(Columns, DelAndInsOnAPlainLine) {
  RunEditor();
  for (int col = 1; col <= 8; ++col)
    p.Song.At(Lyric, col) = static_cast<std::uint8_t>('a' + col - 1);
  Place(p, 5);
  Ext(Key::Del);
  EXPECT_EQ(Cells(Lyric, 1, 9), "abcdfgh  ");
  Place(p, 3);
  Ext(Key::Ins);
  EXPECT_EQ(Cells(Lyric, 1, 9), "ab cdfgh ");
  // The cursor is still in column 3 and not on this line, yet Ins shifts it as well: "ab-c"
  // becomes "ab--c", with the line's own filler in the gap.
  p.Song.At(E, 1) = 'a';
  p.Song.At(E, 2) = 'b';
  p.Song.At(E, 4) = 'c';
  Ext(Key::Ins);
  EXPECT_EQ(Cells(E, 1, 6), "ab--c-");
}

struct LengthCase {
  const char* Name;
  std::uint8_t Code;  // Ins or Del, or 0 for Ctrl-B
  int Cursor;
  int Length;
  int LengthAfter;
};

TEST_F(Columns, SongLengthFollowsTheColumnCommands) {
  // Ins adds one when the cursor is at or before the end, up to 3000. Del takes one off only when
  // the cursor is before the end. Ctrl-B counts like Ins inside the song, but beyond the end it
  // stretches the song to the cursor, as in 10 to 40.
  const LengthCase cases[] = {
      {"Ins at the end", Key::Ins, 10, 10, 11},
      {"Ins just beyond", Key::Ins, 11, 10, 10},
      {"Ins at 1", Key::Ins, 1, 10, 11},
      {"Ins in a full song", Key::Ins, 2995, 3000, 3000},
      {"Ins at the start of a full song", Key::Ins, 1, 3000, 3000},
      {"Ins at the last cursor column", Key::Ins, 2995, 2995, 2996},
      {"Del at the end", Key::Del, 10, 10, 10},
      {"Del before the end", Key::Del, 9, 10, 9},
      {"Del beyond", Key::Del, 50, 10, 10},
      {"Del in a song of one column", Key::Del, 1, 1, 1},
      {"Del in a full song", Key::Del, 2995, 3000, 2999},
      {"Ctrl-B inside", 0, 5, 10, 11},
      {"Ctrl-B at the end", 0, 10, 10, 11},
      {"Ctrl-B beyond", 0, 40, 10, 40},
      {"Ctrl-B in a full song", 0, 2995, 3000, 3000},
      {"Ctrl-B at the last cursor column", 0, 2995, 10, 2995},
  };
  RunEditor();
  // Ctrl-B does nothing on a blank line, so its cases need a string line.
  p.Ed.CursorLine = E;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Place(p, c.Cursor);
    p.Song.SongLength = static_cast<std::int16_t>(c.Length);
    if (c.Code)
      Ext(c.Code);
    else
      Keys("\x02");
    EXPECT_EQ(p.Song.SongLength, c.LengthAfter);
    // Ins and Del leave the cursor in place; Ctrl-B steps right, held at MaxCursorCol.
    EXPECT_EQ(p.Ed.CursorCol, c.Code ? c.Cursor : std::min(c.Cursor + 1, MaxCursorCol));
  }
}

TEST_F(Columns, BarLineBeyondTheSong) {
  RunEditor();
  p.Ed.CursorLine = E;
  Place(p, 40);
  Keys("\x02");
  for (int line = 1; line <= 10; ++line)
    EXPECT_EQ(p.Song.At(line, 40), p.Song.IsStringLine(line) ? '|' : ' ') << line;
  EXPECT_EQ(p.Song.SongLength, 40);
  EXPECT_EQ(p.Ed.CursorCol, 41);
  EXPECT_EQ(p.Ed.SavedFlag, 0);
  EXPECT_EQ(Row(6, 43, 44), "|-");
  EXPECT_EQ(Row(4, 43, 44), "  ");

  // On a blank line Ctrl-B does nothing.
  p.Ed.CursorLine = Lyric;
  Keys("\x02");
  EXPECT_EQ(p.Ed.CursorCol, 41);
  EXPECT_EQ(Cells(E, 41, 2), "--");
  EXPECT_EQ(p.Song.SongLength, 40);
}

TEST_F(Columns, SystemBreakMarksEveryLineFromAnyLine) {
  RunEditor();
  Stamp();
  p.Ed.CursorLine = Lyric;
  Place(p, 7);
  Keys("\x10");
  for (int line = 1; line <= 10; ++line) {
    EXPECT_EQ(p.Song.At(line, 7), SystemBreakChar) << line;
    // The old cell moved right, so the break is inserted and not written over it.
    EXPECT_EQ(p.Song.At(line, 8), StampOf(line, 7)) << line;
  }
  EXPECT_EQ(p.Song.At(Unused, 7), StampOf(Unused, 7));
  EXPECT_EQ(p.Ed.CursorCol, 8);
  EXPECT_EQ(p.Song.SongLength, 11);

  // At the last cursor column the break goes into 2995 and the cursor stays there.
  Place(p, 2995);
  Keys("\x10");
  EXPECT_EQ(p.Song.At(Lyric, 2995), SystemBreakChar);
  // The first break had already moved the stamp of 2994 into 2995; the second pushes it on to
  // 2996.
  EXPECT_EQ(p.Song.At(Lyric, 2996), StampOf(Lyric, 2994));
  EXPECT_EQ(p.Song.At(Lyric, 2997), StampOf(Lyric, 2997));
  EXPECT_EQ(p.Ed.CursorCol, 2995);
  EXPECT_EQ(p.Ed.ViewLeft, 2920);
  EXPECT_EQ(p.Song.SongLength, 2995);
}

struct EscCase {
  const char* Name;
  int Mode;
  int Line;
  std::uint8_t AutoBrackets;
  std::uint8_t AutoSpace;
  std::uint8_t AddSpace;
  const char* Mark;  // written at column 10, "" for none
  int Cursor;        // afterwards
};

TEST_F(Columns, EscClosesWhatIsOpenAndEndsTheTechnique) {
  // A closing mark moves the cursor from 10 to 11, AutoSpace adds two and AddSpace one more, so
  // both give 14. Slides get their mark without spacing, and even with brackets off.
  const EscCase cases[] = {
      {"slide up chosen", 20, E, 1, 1, 0, "/", 11},
      {"slide down chosen", 30, E, 1, 1, 0, "\\", 11},
      {"right-hand muting open", 101, E, 1, 1, 0, ")", 13},
      {"semi-harmonic open", 81, E, 1, 1, 0, "'", 13},
      {"harmonic open", 71, E, 1, 1, 0, "!", 13},
      {"tremolo open", 151, E, 1, 1, 0, "}", 13},
      {"harmonic with add space", 71, E, 1, 1, 1, "!", 14},
      {"harmonic with only add space", 71, E, 1, 0, 1, "!", 12},
      {"harmonic, no spacing", 71, E, 1, 0, 0, "!", 11},
      {"harmonic, brackets off", 71, E, 0, 1, 0, "", 10},
      {"tremolo, brackets off", 151, E, 0, 1, 0, "", 10},
      {"slide up, brackets off", 20, E, 0, 1, 0, "/", 11},
      {"on a blank line", 151, Lyric, 1, 1, 0, "}", 13},
      {"release bend open", 51, E, 1, 1, 0, "", 10},
      {"bend half written", 41, E, 1, 1, 0, "", 10},
      {"slide waiting", 21, E, 1, 1, 0, "", 10},
      {"pick slide waiting", 111, E, 1, 1, 0, "", 10},
      {"repeating vibrato", 10, E, 1, 1, 0, "", 10},
      {"repeating slide", 23, E, 1, 1, 0, "", 10},
      {"repeating bend", 43, E, 1, 1, 0, "", 10},
      {"no spaces", 120, E, 1, 1, 0, "", 10},
      {"nothing", 0, E, 1, 1, 0, "", 10},
  };
  std::vector<EscCase> all(std::begin(cases), std::end(cases));
  // Every other step and base value ends without a mark.
  for (int mode : {31, 33, 40, 50, 60, 61, 63, 70, 80, 90, 91, 93, 100, 103, 110, 112, 150})
    all.push_back({"other", mode, E, 1, 1, 0, "", 10});
  RunEditor();
  for (const auto& c : all) {
    SCOPED_TRACE(std::string(c.Name) + ", mode " + std::to_string(c.Mode));
    SCOPED_TRACE(c.Name);
    p.Ed.CursorLine = static_cast<std::int16_t>(c.Line);
    Place(p, 10);
    p.Ed.TechniqueMode = static_cast<std::uint8_t>(c.Mode);
    // Repeat and SavedFlag start at 1 so that a reset by Esc, or a write, can be seen.
    p.Ed.TechniqueRepeat = 1;
    p.Ed.SavedFlag = 1;
    p.Prefs.AutoBrackets = c.AutoBrackets;
    p.Prefs.AutoSpace = c.AutoSpace;
    p.Prefs.AddSpace = c.AddSpace;
    const std::uint8_t before = p.Song.At(c.Line, 10);
    Keys("\x1b");
    const std::string mark = c.Mark;
    EXPECT_EQ(p.Song.At(c.Line, 10), mark.empty() ? before : std::uint8_t(mark[0]));
    // Spacing only moves the cursor; the skipped cells are not written.
    EXPECT_EQ(p.Song.At(c.Line, 11), p.Song.LineFiller(c.Line));
    EXPECT_EQ(p.Ed.CursorCol, c.Cursor);
    EXPECT_EQ(p.Ed.SavedFlag, mark.empty() ? 1 : 0);
    EXPECT_EQ(p.Ed.TechniqueMode, 0);
    EXPECT_EQ(p.Ed.TechniqueRepeat, 0);
    // Puts the cell back so the next case starts from an unmarked column.
    p.Song.At(c.Line, 10) = before;
  }
}

TEST_F(Columns, EscClosesAHarmonicLeftOpenWithFastNumbersOff) {
  RunEditor();
  p.Ed.CursorLine = E;
  Keys("\x06");  // Ctrl-F
  Keys("\x0e");  // Ctrl-N
  Keys("5");
  // With Fast Numbers off a fret is typed digit by digit, so one digit leaves the harmonic open.
  EXPECT_EQ(p.Ed.TechniqueMode, 71);
  Keys("\x1b");
  Keys("7");
  // Esc writes the second mark in column 3 and skips two cells, which puts the plain 7 in column
  // 6.
  EXPECT_EQ(Cells(E, 1, 9), "!5!--7---");
}

}  // namespace
}  // namespace fq::test
