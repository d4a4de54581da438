#include "editor/entry.h"

#include <string>
#include <vector>

#include "editor/key_loop.h"
#include "support/fixture.h"

namespace fq::test {
namespace {

constexpr int E = 4;      // the first string line of the standard layout
constexpr int Lyric = 2;  // a blank line

// Moves the cursor between keys, and the view with it as the key loop would.
void Place(Program& p, int col) {
  p.Ed.CursorCol = static_cast<std::int16_t>(col);
  if (col < p.Ed.ViewLeft || col > p.Ed.ViewLeft + (ViewWidth - 1)) {
    p.Ed.ViewLeft = static_cast<std::uint16_t>(col > ViewWidth ? col - (ViewWidth - 1) : 1);
    p.Ed.RedrawFlag = 1;
  }
}

// The keys that enter a fret: a digit, a shifted digit for 10-19 and an Alt digit for 20-29
// with Fast Numbers on; with it off a two-digit fret is typed as its two digits.
void PushFret(MemoryConsole& con, int fret, bool fast) {
  constexpr std::string_view Shifted = ")!@#$%^&*(";
  if (fret < 10 || !fast) {
    con.Type(std::to_string(fret));
  } else if (fret < 20) {
    con.Push(static_cast<std::uint8_t>(Shifted[fret - 10]));
  } else {
    con.PushExtended(static_cast<std::uint8_t>(fret == 20 ? Key::Alt0 : Key::Alt1 + fret - 21));
  }
}

struct Options {
  std::uint8_t FastNumbers = 1, AutoBrackets = 1, AutoSpace = 1, AddSpace = 0;
};

struct TechniqueCase {
  const char* Name;
  std::vector<std::uint8_t> Select;  // technique keys, pressed with Fast Numbers on
  std::vector<int> Frets;
  std::string Cells;  // the line from column 1 on; '.' is a cell the cursor skipped
  int Mode;           // TechniqueMode afterwards
  Options Opt = {};
};

constexpr Options BracketsOff{1, 0, 1, 0};
constexpr Options FastOff{0, 1, 1, 0};
constexpr Options AddSpaceOn{1, 1, 1, 1};
constexpr Options OnlyAddSpace{1, 1, 0, 1};
constexpr Options NoSpacing{1, 1, 0, 0};

using K = std::vector<std::uint8_t>;
const K Vib{Key::CtrlV}, VibRep{Key::CtrlV, Key::CtrlV}, SUp{Key::CtrlS},
    SUpRep{Key::CtrlS, Key::CtrlS}, SDown{Key::CtrlG}, Bend{Key::CtrlE},
    BendRep{Key::CtrlE, Key::CtrlE}, Release{Key::CtrlU}, Whammy{Key::CtrlW}, Harm{Key::CtrlN},
    HarmRep{Key::CtrlN, Key::CtrlN}, Semi{Key::CtrlO}, LMute{Key::CtrlL},
    LMuteRep{Key::CtrlL, Key::CtrlL}, RMute{Key::CtrlR}, Pick{Key::CtrlK}, NoSp{Key::CtrlA},
    Trem{Key::CtrlT};

const TechniqueCase TechniqueCases[] = {
    {"Plain", {}, {5}, "5..", 0},
    {"PlainTwoDigits", {}, {12}, "12.", 0},
    {"PlainAltDigits", {}, {20, 25}, "20.25.", 0},
    {"Vibrato", Vib, {5}, "5~..", 0},
    {"VibratoRepeat", VibRep, {5, 7}, "5~..7~..", 10},
    {"SlideUp", SUp, {5, 7}, "5/7..", 0},
    {"SlideUpRepeat", SUpRep, {5, 7, 9, 12}, "5/7..../9../12.", 23},
    {"SlideDown", SDown, {5, 7}, "5\\7..", 0},
    {"Bend", Bend, {5, 7}, "5b(7)..", 0},
    {"BendRepeat", BendRep, {5, 7, 9}, "5b(7)..b(9)..", 43},
    {"ReleaseBend", Release, {12, 10}, "b(12)10.", 0},
    {"WhammyBend", Whammy, {5, 7}, "5w(7)..", 0},
    {"Harmonic", Harm, {5}, "!5!..", 0},
    {"HarmonicRepeat", HarmRep, {5, 7}, "!5!..!7!..", 70},
    {"SemiHarmonic", Semi, {5}, "'5'..", 0},
    {"LeftMute", LMute, {5}, "l(5)..", 0},
    {"LeftMuteRepeat", LMuteRep, {5, 7}, "l(5)..l(7)..", 93},
    {"RightMute", RMute, {5}, "r(5)..", 0},
    {"PickSlide", Pick, {12, 14}, "p(12/14).", 0},
    {"NoSpaces", NoSp, {5, 7}, "57", 120},
    {"Tremolo", Trem, {5}, "{5}..", 0},

    {"BracketsOffHarmonic", Harm, {5}, "!5", 71, BracketsOff},
    {"BracketsOffSemiHarmonic", Semi, {5}, "'5", 81, BracketsOff},
    {"BracketsOffTremolo", Trem, {5}, "{5", 151, BracketsOff},
    {"BracketsOffRightMute", RMute, {5}, "r(5", 101, BracketsOff},
    {"BracketsOffReleaseBend", Release, {12}, "b(12", 51, BracketsOff},
    {"BracketsOffLeftMute", LMute, {5}, "l(5)..", 0, BracketsOff},
    {"BracketsOffBend", Bend, {5, 7}, "5b(7)..", 0, BracketsOff},
    {"BracketsOffWhammyBend", Whammy, {5, 7}, "5w(7)..", 0, BracketsOff},
    {"BracketsOffPickSlide", Pick, {12, 14}, "p(12/14).", 0, BracketsOff},
    {"BracketsOffRightMuteRepeat", {Key::CtrlR, Key::CtrlR}, {5, 7}, "r(57", 101, BracketsOff},

    {"FastOffTwoDigits", {}, {12}, "1..2..", 0, FastOff},
    {"FastOffSlideUp", SUp, {5, 7}, "5/7..", 0, FastOff},
    {"FastOffSlideDown", SDown, {5, 7}, "57", 30, FastOff},
    {"FastOffBend", Bend, {5, 7}, "57", 40, FastOff},
    {"FastOffWhammyBend", Whammy, {5, 7}, "57", 60, FastOff},
    {"FastOffReleaseBend", Release, {12}, "b(12", 51, FastOff},
    {"FastOffHarmonic", Harm, {5}, "!5", 71, FastOff},
    {"FastOffSemiHarmonic", Semi, {5}, "'5", 81, FastOff},
    {"FastOffRightMute", RMute, {5}, "r(5", 101, FastOff},
    {"FastOffTremolo", Trem, {5}, "{5", 151, FastOff},
    {"FastOffLeftMute", LMute, {5}, "l(5)..", 0, FastOff},
    {"FastOffPickSlide", Pick, {1, 2}, "p(1/2)..", 0, FastOff},
    {"FastOffVibrato", Vib, {5}, "5~..", 0, FastOff},

    {"AddSpacePlain", {}, {5, 12}, "5...12..", 0, AddSpaceOn},
    {"AddSpaceVibrato", Vib, {5}, "5~...", 0, AddSpaceOn},
    {"AddSpaceSlideUpRepeat", SUpRep, {5, 7, 9}, "5/7....../9...", 23, AddSpaceOn},
    {"AddSpaceReleaseBend", Release, {12, 10}, "b(12)10..", 0, AddSpaceOn},
    {"OnlyAddSpace", {}, {5, 12}, "5.12.", 0, OnlyAddSpace},
    {"NoSpacing", {}, {5, 12}, "512", 0, NoSpacing},
};

void PrintTo(const TechniqueCase& c, std::ostream* os) {
  *os << c.Name;
}

class TechniqueTable : public ProgramTest, public ::testing::WithParamInterface<TechniqueCase> {};

TEST_P(TechniqueTable, WritesTheMarksAndSkipsTheSpacing) {
  const TechniqueCase& c = GetParam();
  RunEditor();
  // Skipped cells are told from written ones by a filler no entry writes.
  for (int col = 1; col <= MaxColumns; ++col) p.Song.At(E, col) = '.';
  p.Ed.CursorLine = E;
  p.Prefs.AutoBrackets = c.Opt.AutoBrackets;
  p.Prefs.AutoSpace = c.Opt.AutoSpace;
  p.Prefs.AddSpace = c.Opt.AddSpace;
  for (auto k : c.Select) con.Push(k);
  if (c.Opt.FastNumbers == 0) con.Push(Key::CtrlF);
  for (int f : c.Frets) PushFret(con, f, c.Opt.FastNumbers == 1);
  Continue();

  const int n = static_cast<int>(c.Cells.size());
  EXPECT_EQ(Cells(E, 1, n + 6), c.Cells + "......");
  EXPECT_EQ(p.Ed.CursorCol, n + 1);
  EXPECT_EQ(p.Ed.TechniqueMode, c.Mode);
  EXPECT_EQ(Cells(E + 1, 1, 20), std::string(20, '-'));
  EXPECT_EQ(p.Ed.SavedFlag, 0);
}

INSTANTIATE_TEST_SUITE_P(FreshStringLine, TechniqueTable, ::testing::ValuesIn(TechniqueCases),
                         [](const auto& row) { return std::string(row.param.Name); });

using Entry = ProgramTest;

TEST_F(Entry, SongLengthGrowsToTheCursorWhereAnEntryStarts) {
  RunEditor();
  p.Ed.CursorLine = E;
  Place(p, 40);
  Keys("5");
  EXPECT_EQ(p.Song.SongLength, 40);
  EXPECT_EQ(p.Ed.CursorCol, 43);
  Keys("7");
  EXPECT_EQ(p.Song.SongLength, 43);
  // Entries inside the song leave it alone.
  Place(p, 3);
  Keys("9");
  EXPECT_EQ(p.Song.SongLength, 43);
  // A release bend writes five cells from 60 on, but the song grows to 60 only.
  Place(p, 60);
  Keys("\x15");
  Keys("@");
  EXPECT_EQ(Cells(E, 60, 5), "b(12)");
  EXPECT_EQ(p.Song.SongLength, 60);
  // Plain characters, Space and Backspace count too.
  Place(p, 70);
  Keys("x");
  EXPECT_EQ(p.Song.SongLength, 70);
  Place(p, 80);
  Keys(" ");
  EXPECT_EQ(p.Song.SongLength, 80);
  Place(p, 90);
  Keys("\b");
  EXPECT_EQ(p.Song.SongLength, 90);
  EXPECT_EQ(p.Ed.CursorCol, 89);
}

TEST_F(Entry, SpaceAndBackspaceStoreTheLineFiller) {
  RunEditor();
  for (int line : {E, Lyric}) {
    SCOPED_TRACE(line);
    for (int col = 1; col <= 10; ++col) p.Song.At(line, col) = 'x';
    p.Ed.CursorLine = static_cast<std::int16_t>(line);
    Place(p, 2);
    p.Ed.TechniqueMode = 41;
    Keys(" ");
    const std::string f(1, static_cast<char>(p.Song.LineFiller(line)));
    EXPECT_EQ(Cells(line, 1, 4), "x" + f + "xx");
    EXPECT_EQ(p.Ed.CursorCol, 3);
    Place(p, 5);
    Keys("\b");
    EXPECT_EQ(Cells(line, 1, 6), "x" + f + "x" + f + "xx");
    EXPECT_EQ(p.Ed.CursorCol, 4);
    // Neither ends a pending technique.
    EXPECT_EQ(p.Ed.TechniqueMode, 41);
    // Backspace at column 1 writes nothing, and the loop brings the cursor back to 1.
    Place(p, 1);
    Keys("\b");
    EXPECT_EQ(p.Ed.CursorCol, 1);
    EXPECT_EQ(Cells(line, 1, 2), "x" + f);
  }
}

TEST_F(Entry, PlainCharactersEndATechniqueButNotNoSpaces) {
  RunEditor();
  p.Ed.CursorLine = E;
  Keys("\x05");  // Ctrl-E
  Keys("5");
  Keys("7");
  EXPECT_EQ(Cells(E, 1, 6), "5b(7)-");
  Place(p, 10);
  Keys("\x05");
  Keys("5");
  Keys("x");
  EXPECT_EQ(Cells(E, 10, 5), "5b(x-");
  EXPECT_EQ(p.Ed.TechniqueMode, 0);
  EXPECT_EQ(p.Ed.CursorCol, 14);

  Place(p, 20);
  Keys("\x01");  // Ctrl-A
  Keys("5x7");
  EXPECT_EQ(Cells(E, 20, 4), "5x7-");
  EXPECT_EQ(p.Ed.TechniqueMode, 120);

  // On a blank line digits and shifted digits are text, stored without spacing.
  p.Ed.CursorLine = Lyric;
  Place(p, 1);
  p.Ed.TechniqueMode = 0;
  Keys("12!a");
  EXPECT_EQ(Cells(Lyric, 1, 5), "12!a ");
  EXPECT_EQ(p.Ed.CursorCol, 5);
}

TEST_F(Entry, PendingMarksAndTheKeysThatFollowThem) {
  RunEditor();
  p.Ed.CursorLine = E;
  // With brackets off, a typed apostrophe closes a semi-harmonic by hand.
  p.Prefs.AutoBrackets = 0;
  Keys("\x0f");  // Ctrl-O
  Keys("5");
  EXPECT_EQ(p.Ed.CursorCol, 3);
  Keys("'");
  EXPECT_EQ(Cells(E, 1, 4), "'5'-");
  EXPECT_EQ(p.Ed.TechniqueMode, 0);
  EXPECT_EQ(p.Ed.CursorCol, 4);

  // '!' is fret 11 while Fast Numbers is on, so it cannot close a harmonic.
  Place(p, 10);
  Keys("\x0e");  // Ctrl-N
  Keys("5!");
  EXPECT_EQ(Cells(E, 10, 5), "!511-");
  EXPECT_EQ(p.Ed.TechniqueMode, 71);
  p.Prefs.AutoBrackets = 1;

  // A pick slide ends after its second fret; the third is plain.
  Place(p, 20);
  Keys("\x0b");  // Ctrl-K
  Keys("@$5");
  EXPECT_EQ(Cells(E, 20, 13), "p(12/14)-5---");
  EXPECT_EQ(p.Ed.TechniqueMode, 0);

  // A third press of Vibrato takes the repeat off: the next vibrato note is the last.
  Place(p, 40);
  Keys("\x16\x16");
  Keys("57\x16");
  Keys("92");
  EXPECT_EQ(Cells(E, 40, 16), "5~--7~--9~--2---");
  EXPECT_EQ(p.Ed.TechniqueMode, 0);
}

TEST_F(Entry, NothingIsWrittenBeyondTheLastColumn) {
  RunEditor();
  p.Ed.CursorLine = E;
  for (int col = 2980; col <= MaxColumns; ++col) p.Song.At(E, col) = '.';
  // The longest entry at the last cursor column ends in column 2999.
  Place(p, 2995);
  Keys("\x15");
  Keys("@");
  EXPECT_EQ(Cells(E, 2995, 6), "b(12).");
  EXPECT_EQ(p.Ed.CursorCol, 2995);
  EXPECT_EQ(p.Ed.ViewLeft, 2920);
  EXPECT_EQ(p.Song.SongLength, 2995);
  Keys("\x0e");
  Keys("5");
  EXPECT_EQ(p.Ed.CursorCol, 2995);
  EXPECT_EQ(Cells(E, 2995, 6), "!5!2).");

  // Called with the cursor further right than the loop allows, entry still stops at 3000.
  const std::string next = Cells(E + 1, 1, 5);
  p.Ed.CursorCol = 2998;
  p.Ed.TechniqueMode = 50;
  EnterNote(p, 12);
  EXPECT_EQ(Cells(E, 2998, 3), "b(1");
  EXPECT_EQ(Cells(E + 1, 1, 5), next);
  EXPECT_LE(p.Song.SongLength, MaxColumns);
  p.Ed.CursorCol = 3001;
  InsertPlainChar(p, 'x');
  EnterNote(p, 50);
  EXPECT_EQ(Cells(E + 1, 1, 5), next);
  EXPECT_EQ(p.Song.SongLength, MaxColumns);
}

}  // namespace
}  // namespace fq::test
