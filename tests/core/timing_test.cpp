/*
 * Checks how a song's staff becomes a timeline of notes with pitches and techniques. OpenPitches
 * turns line labels into MIDI pitches, and BuildTiming uses the staff to make groups, strings,
 * notes, bars and the two maps between columns and steps. Most tests write cells as strings, build
 * the Timing and compare its notes as short texts made by Describe and NotesOf. The last test
 * feeds arbitrary cells through BuildTiming and on into BuildMidiSequence, and checks only that
 * the outcome is in order and in range.
 */
#include "core/timing.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "commands/new_song.h"
#include "core/staff.h"
#include "support/fixture.h"

namespace fq::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace Label;

// MIDI note numbers.
constexpr int C1 = 24, E1 = 28, A1 = 33, D2 = 38, E2 = 40, G2 = 43, A2 = 45, D3 = 50, G3 = 55,
              B3 = 59, E4 = 64;

// What one item of the New menu must give. Lines that are not in Pitch are expected to be text
// lines with an open pitch of 0. Groups and Programs run in parallel, one entry for each group
// from the top.
struct LayoutCase {
  int Item;
  const char* Name;
  std::map<int, int> Pitch;  // line -> open string
  std::vector<std::string> Groups;
  std::vector<int> Programs;
};

std::ostream& operator<<(std::ostream& os, const LayoutCase& c) {
  return os << c.Name;
}

const std::map<int, int> GuitarAt4 = {{4, E4}, {5, B3}, {6, G3}, {7, D3}, {8, A2}, {9, E2}};

class Layouts : public ProgramTest, public ::testing::WithParamInterface<LayoutCase> {};

// Each layout of the New menu sounds at its instrument's standard pitches.
TEST_P(Layouts, SoundAtStandardPitch) {
  const LayoutCase& c = GetParam();
  Start();
  NewSong(p, static_cast<std::uint8_t>(c.Item));
  const std::vector<int> open = OpenPitches(p.Song);
  // Walks the whole staff, not just the lines in the map, so that a string too many is found as
  // well.
  for (int line = 1; line <= MaxLines; ++line) {
    const auto it = c.Pitch.find(line);
    EXPECT_EQ(open[line], it == c.Pitch.end() ? 0 : it->second) << "line " << line;
  }
  const Timing t = BuildTiming(p.Song);
  std::vector<std::string> names;
  std::vector<int> programs;
  for (const auto& g : t.Groups) {
    names.push_back(g.Name);
    programs.push_back(g.Program);
  }
  EXPECT_EQ(names, c.Groups);
  EXPECT_EQ(programs, c.Programs);
  // With the counts equal, a string on an unexpected line is still caught below: at throws for a
  // line that the map does not have.
  ASSERT_EQ(static_cast<int>(t.Strings.size()), static_cast<int>(c.Pitch.size()));
  for (const auto& s : t.Strings) EXPECT_EQ(s.OpenPitch, c.Pitch.at(s.Line));
}

std::map<int, int> Merge(std::map<int, int> a, const std::map<int, int>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// Group names get a number when two groups are of the same kind, as in "Guitar 1" and "Guitar 2";
// a guitar beside a bass goes without.
INSTANTIATE_TEST_SUITE_P(
    NewMenu, Layouts,
    ::testing::Values(
        LayoutCase{1, "Guitar", GuitarAt4, {"Guitar"}, {GuitarProgram}},
        LayoutCase{2,
                   "TwoGuitars",
                   Merge(GuitarAt4, {{11, E4}, {12, B3}, {13, G3}, {14, D3}, {15, A2}, {16, E2}}),
                   {"Guitar 1", "Guitar 2"},
                   {GuitarProgram, GuitarProgram}},
        LayoutCase{3, "Bass", {{4, G2}, {5, D2}, {6, A1}, {7, E1}}, {"Bass"}, {BassProgram}},
        LayoutCase{4,
                   "GuitarAndBass",
                   Merge(GuitarAt4, {{11, G2}, {12, D2}, {13, A1}, {14, E1}}),
                   {"Guitar", "Bass"},
                   {GuitarProgram, BassProgram}},
        // Its fifth line is labelled c: the nearest C below the E string.
        LayoutCase{5,
                   "FiveStringBass",
                   {{4, G2}, {5, D2}, {6, A1}, {7, E1}, {8, C1}},
                   {"Bass"},
                   {BassProgram}}),
    [](const auto& testInfo) { return std::string(testInfo.param.Name); });

struct TuningCase {
  const char* Name;
  std::vector<std::uint8_t> Labels;
  std::vector<int> Pitches;
};

// Custom tunings: the top label's case picks the register, each string below is the
// nearest pitch of its label at or below the string above.
TEST(OpenPitches, FollowTheLabels) {
  // In the open C tuning the top c is 60 and the G below it 55. The next c is then 48, because 60
  // would lie above the G; the others follow as 43, 36 and 28. "At or below" includes the same
  // pitch, so a second e is a unison and not an octave down.
  const TuningCase cases[] = {
      {"drop D", {e, B, G, D, A, D}, {E4, B3, G3, D3, A2, D2}},
      {"half step down", {eb, Bb, Gb, Db, Ab, Eb}, {63, 58, 54, 49, 44, 39}},
      {"DADGAD", {d, A, G, D, A, D}, {62, 57, 55, 50, A2, D2}},
      {"open C with a high c", {c, G, c, G, c, E}, {60, 55, 48, 43, 36, 28}},
      {"a repeated label is a unison", {e, e, B}, {E4, E4, B3}},
      {"bass a half step down", {Gb, Db, Ab, Eb}, {42, 37, 32, 27}},
      {"six-string bass group", {B, G, D, A, E, c}, {47, G2, D2, A1, E1, C1}},
  };
  for (const auto& c : cases) {
    Song s;
    s.LineCount = static_cast<std::int16_t>(c.Labels.size() + 1);
    for (std::size_t i = 0; i < c.Labels.size(); ++i) s.LineTuning[i + 2] = c.Labels[i];
    const std::vector<int> open = OpenPitches(s);
    EXPECT_EQ(std::vector<int>(open.begin() + 2, open.begin() + 2 + c.Pitches.size()), c.Pitches)
        << c.Name;
    EXPECT_EQ(open[1], 0) << c.Name;
  }
}

TEST(OpenPitches, EveryLabelHasItsPitchClass) {
  const char* names[] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};
  for (int tuning = 1; tuning < TuningCount; ++tuning) {
    const std::string_view label = LabelOf(static_cast<std::uint8_t>(tuning));
    std::string name;
    for (char ch : label.substr(0, 2))
      if (ch != ' ') name += static_cast<char>(std::tolower(ch));
    int pc = PitchClassOf(static_cast<std::uint8_t>(tuning));
    ASSERT_GE(pc, 0) << label;
    // Flats are written as the sharp below.
    std::string expect = names[pc];
    // For Eb the class is 3, whose name in the table is "d#". The next name up is "e", which with
    // "b" added gives "eb". The length check keeps the plain note b from being taken for a flat.
    if (name.size() == 2 && name[1] == 'b') expect = names[(pc + 1) % 12] + std::string("b");
    EXPECT_EQ(name, expect) << label;
  }
  EXPECT_EQ(PitchClassOf(0), -1);
}

// Writes a note as fret@start+length and then its techniques, in a fixed order that the expected
// strings have to follow. A dead note has "x" for its fret. Bend steps count from the start of the
// note, and a harmonic is given in semitones above the open string.
std::string Describe(const Note& n, int openPitch) {
  std::string d = (n.Mute == MuteKind::Dead ? "x" : std::to_string(n.Fret)) + "@" +
                  std::to_string(n.Start) + "+" + std::to_string(n.Length);
  if (n.SlideIn != SlideKind::None) d += n.SlideIn == SlideKind::Up ? " in/" : " in\\";
  if (n.LegatoIn != LegatoKind::None) d += n.LegatoIn == LegatoKind::HammerOn ? " <h" : " <p";
  if (n.PreBend) d += " pre";
  for (const auto& b : n.Bends) {
    char buf[32];
    // %+g keeps the sign and drops needless decimals, so a release prints as +0 and a whammy dip
    // as -2.
    std::snprintf(buf, sizeof buf, " %s%d:%+g", n.Whammy ? "w" : "b", b.Step, b.Semitones);
    d += buf;
  }
  if (n.SlideOut != SlideKind::None)
    d += (n.SlideOut == SlideKind::Up ? " /" : " \\") +
         (n.SlideTarget < 0 ? std::string("out") : std::to_string(n.SlideTarget));
  if (n.LegatoOut != LegatoKind::None) d += n.LegatoOut == LegatoKind::HammerOn ? " h>" : " p>";
  if (n.Vibrato) d += " ~";
  if (n.Tremolo) d += " trem";
  if (n.PickSlide) d += " pick";
  if (n.Harmonic != HarmonicKind::None)
    d += (n.Harmonic == HarmonicKind::Natural ? " nat+" : " art+") +
         std::to_string(n.Pitch - openPitch);
  if (n.Mute == MuteKind::LeftHand) d += " lmute";
  if (n.Mute == MuteKind::Palm) d += " palm";
  return d;
}

// The index counts strings from 0 across the groups, so on a single guitar 5 is the low E.
std::vector<std::string> NotesOf(const Timing& t, int string) {
  std::vector<std::string> out;
  for (const auto& n : t.Strings[string].Notes)
    out.push_back(Describe(n, t.Strings[string].OpenPitch));
  return out;
}

struct MarkCase {
  const char* Cells;
  std::vector<std::string> Notes;  // fret@start+length and its techniques
};

// What note entry writes for each technique, read back as notes (on the low E string of
// a song as long as the cells).
TEST(Techniques, MarksBecomeNoteAttributes) {
  // Two digits are one fret in "12" but two in "57", and "123" is read as 12 and then 3. In
  // "b(12)10-" the note starts on the 12 at step 2, already bent by 2 semitones, and is released
  // where the 10 stands, at step 5, hence b3:+0. A whammy mark gives the distance as a dip: 5w(7)
  // and 5w(3) both go down by 2.
  const MarkCase cases[] = {
      {"5--12-", {"5@0+3", "12@3+3"}},
      {"123---", {"12@0+2", "3@2+4"}},
      {"57----", {"5@0+1", "7@1+5"}},
      {"5~----", {"5@0+6 ~"}},
      {"5/7---", {"5@0+2 /7", "7@2+4 in/"}},
      {"7\\5---", {"7@0+2 \\5", "5@2+4 in\\"}},
      {"5/7----/9--/12", {"5@0+2 /7", "7@2+6 in/ /9", "9@8+4 in/ /12", "12@12+3 in/"}},
      {"-/5---", {"5@2+4 in/"}},
      {"5\\----", {"5@0+6 \\out"}},
      {"5b(7)-", {"5@0+6 b0:+2"}},
      {"5b----", {"5@0+6 b0:+2"}},
      {"5b(6)-", {"5@0+6 b0:+1"}},
      {"5b(7)--b(9)--", {"5@0+13 b0:+2 b9:+4"}},
      {"b(12)10-", {"10@2+6 pre b0:+2 b3:+0"}},
      {"b(1210--", {"10@2+6 pre b0:+2 b2:+0"}},
      {"5w(7)-", {"5@0+6 w0:-2"}},
      {"5w(3)-", {"5@0+6 w0:-2"}},
      {"5w----", {"5@0+6 w0:-2"}},
      {"!12!--!7!--!5!--!3!", {"12@1+6 nat+12", "7@7+5 nat+19", "5@12+5 nat+24", "3@17+3 nat+15"}},
      {"'5'---", {"5@1+5 art+17"}},
      {"!511--", {"5@1+1 nat+24", "11@2+4"}},
      {"l(5)--", {"5@2+4 lmute"}},
      {"r(5)--", {"5@2+4 palm"}},
      {"x--x--", {"x@0+3", "x@3+3"}},
      {"{5}---", {"5@1+5 trem"}},
      {"5h7p5--", {"5@0+2 h>", "7@2+2 <h p>", "5@4+3 <p"}},
      {"p(12/14)-", {"12@2+3 /14 pick", "14@5+4 in/"}},
  };
  for (const auto& c : cases) {
    auto song = Guitar({"", "", "", "", "", c.Cells});
    const Timing t = BuildTiming(*song);
    EXPECT_THAT(NotesOf(t, 5), ElementsAreArray(c.Notes)) << c.Cells;
  }
}

// Pitch is what sounds and FrettedPitch where the finger is. A natural harmonic at fret 7 sounds
// 19 semitones above the open string, an octave and a fifth, and at fret 5 it sounds 24, two
// octaves. The artificial one sounds an octave above its fret: 7 + 12.
TEST(Techniques, HarmonicsSoundAtTheirPartials) {
  auto song = Guitar({"", "", "", "", "!12!--!7!--!5!--'7'--12", ""});
  const Timing t = BuildTiming(*song);
  std::vector<int> pitch, fretted;
  for (const auto& n : t.Strings[4].Notes) {
    pitch.push_back(n.Pitch);
    fretted.push_back(n.FrettedPitch);
  }
  EXPECT_THAT(pitch, ElementsAre(A2 + 12, A2 + 19, A2 + 24, A2 + 7 + 12, A2 + 12));
  EXPECT_THAT(fretted, ElementsAre(A2 + 12, A2 + 7, A2 + 5, A2 + 7, A2 + 12));
}

// One column is one step; a column of bar lines or system breaks across the strings takes
// no time; a note sounds on across a bar line until the next note on its string.
TEST(Steps, ColumnsBarsAndBreaks) {
  // The 16 columns give 15 steps, since the bar in column 10 crosses all the strings and takes no
  // time. The Z in column 11 is on one string, so that column counts. Column 10 shares step 9 with
  // column 11, and StepColumn gives the one that sounds, 11. Nine steps before the bar at three to
  // a beat make 3/4.
  auto song = Staff({{e, "---------|"},
                     {B, "---------|"},
                     {G, "---------|"},
                     {D, "---------|"},
                     {A, "---------|5-----"},
                     {E, "0--3--5--|Z--7--"}});
  const Timing t = BuildTiming(*song);
  EXPECT_EQ(t.Steps, 15);
  EXPECT_THAT(t.Bars, ElementsAre(9));
  EXPECT_THAT(t.BarColumns, ElementsAre(10));
  EXPECT_THAT(NotesOf(t, 5), ElementsAre("0@0+3", "3@3+3", "5@6+6", "7@12+3"));
  EXPECT_THAT(NotesOf(t, 4), ElementsAre("5@9+6"));
  EXPECT_EQ(t.ColumnStep[10], 9);
  EXPECT_EQ(t.ColumnStep[11], 9);
  EXPECT_EQ(t.ColumnStep[12], 10);  // a break on one string only is a step
  EXPECT_EQ(t.StepColumn[9], 11);
  EXPECT_EQ(t.StepColumn[12], 14);
  EXPECT_EQ(t.Time.Beats, 3);
  EXPECT_EQ(t.Time.BeatType, 4);
}

TEST(Steps, SystemBreakAcrossEveryLineTakesNoTime) {
  auto song = Guitar({"", "", "", "", "", "0--Z3--"});
  for (int line = 4; line <= 8; ++line) song->At(line, 4) = SystemBreakChar;
  const Timing t = BuildTiming(*song);
  EXPECT_THAT(NotesOf(t, 5), ElementsAre("0@0+3", "3@3+3"));
  EXPECT_TRUE(t.Bars.empty());
}

TEST(Steps, LastNoteRingsAtLeastABeat) {
  // Note entry counts only the column of the last fret it wrote into the song's length.
  auto song = Guitar({"", "", "", "", "", "0--3"});
  const Timing t = BuildTiming(*song);
  // The last note starts at step 3 and is given one beat of three steps, so the timeline is 6 long
  // although the song has 4 columns.
  EXPECT_EQ(t.Steps, 6);
  EXPECT_THAT(NotesOf(t, 5), ElementsAre("0@0+3", "3@3+3"));
  // Marks written past the song's length still belong to the last note.
  auto harmonic = Guitar({"", "", "", "", "", "0--!7!"});
  // The song now ends on the opening '!', while the fret and the closing mark lie beyond it. The
  // note still starts at step 4, and the one before it lasts up to there.
  harmonic->SongLength = 4;
  EXPECT_THAT(NotesOf(BuildTiming(*harmonic), 5), ElementsAre("0@0+4", "7@4+3 nat+19"));
}

TEST(Steps, TimeSignatureFromTheFirstBar) {
  struct Case {
    const char* Cells;
    int StepsPerBeat;
    int Beats, BeatType;
  };
  // The steps before the first bar are measured in beats: 12 at 3 a beat are 4/4, 9 at 6 a beat
  // are one and a half beats and so 3/8, and 3 at 4 a beat are 3/16. Two steps of a three-step
  // beat fit no signature and give 4/4, as does a song without a bar. A bar in the first column
  // has nothing before it and is passed over.
  const Case cases[] = {
      {"0--3--5--7--|0", 3, 4, 4}, {"0--3--|0", 3, 2, 4},      {"0--3--5--|0", 6, 3, 8},
      {"0-3|0", 4, 3, 16},         {"0--3--5--7--0", 3, 4, 4}, {"0-|0", 3, 4, 4},
      {"|0--3--5--|0", 3, 3, 4},
  };
  for (const auto& c : cases) {
    auto song = Staff({{E, c.Cells}});
    const Timing t = BuildTiming(*song, {c.StepsPerBeat, 100});
    EXPECT_EQ(t.Time.Beats, c.Beats) << c.Cells;
    EXPECT_EQ(t.Time.BeatType, c.BeatType) << c.Cells;
  }
}

TEST(Steps, TempoLimits) {
  EXPECT_EQ(ClampedTempo({0, 5}).StepsPerBeat, MinStepsPerBeat);
  EXPECT_EQ(ClampedTempo({0, 5}).Bpm, MinBpm);
  EXPECT_EQ(ClampedTempo({99, 1e9}).StepsPerBeat, MaxStepsPerBeat);
  EXPECT_EQ(ClampedTempo({99, 1e9}).Bpm, MaxBpm);
  // NaN compares false with both limits, so a plain clamp would let it through; it has to come out
  // as the lowest tempo.
  EXPECT_EQ(ClampedTempo({3, std::nan("")}).Bpm, MinBpm);
  EXPECT_EQ(ClampedTempo({4, 90}).Bpm, 90);
}

// The text line between the two string groups goes to the group above as a lyric line, so the
// second group has no words. String numbers start again at 1 in each group, while Strings runs on
// through both.
TEST(Groups, TextLinesAreWordsAboveAndLyricsBelow) {
  auto song =
      Staff({{Text, "Am"}, {e, "0"}, {B, "1"}, {Text, "la"}, {G, "2"}, {Text, "lo"}, {Text, "li"}});
  const Timing t = BuildTiming(*song);
  ASSERT_EQ(t.Groups.size(), 2u);
  EXPECT_THAT(t.Groups[0].WordLines, ElementsAre(1));
  EXPECT_THAT(t.Groups[0].LyricLines, ElementsAre(4));
  EXPECT_TRUE(t.Groups[1].WordLines.empty());
  EXPECT_THAT(t.Groups[1].LyricLines, ElementsAre(6, 7));
  EXPECT_EQ(t.Groups[0].StringCount, 2);
  EXPECT_EQ(t.Strings[1].Number, 2);
  EXPECT_EQ(t.Strings[2].Number, 1);
  EXPECT_EQ(t.Strings[2].Group, 1);
  // A group of its own, whose uppercase top label makes it a bass.
  EXPECT_EQ(t.Groups[1].Kind, InstrumentKind::Bass);
  EXPECT_EQ(t.Strings[2].OpenPitch, G2);
}

// Every byte on every line, never out of bounds and always a sane timeline.
TEST(Steps, AnyCellsMakeASaneTimeline) {
  constexpr std::string_view Marks = "0123b(~/\\!'x|-";
  std::uint32_t seed = 7;
  // The multiplication wraps around, which is well defined for an unsigned type. Bits 16 to 23 are
  // used because the low bits of such a generator repeat after short periods. The fixed seed gives
  // the same cells in each run.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0xff; };
  for (int round = 0; round < 50; ++round) {
    Song s;
    s.LineCount = MaxLines;
    s.SongLength = MaxColumns;
    for (int line = 1; line <= MaxLines; ++line) {
      // Tuning 0 is among the values, so text lines fall between the strings and the groups vary
      // in size.
      s.LineTuning[line] = static_cast<std::uint8_t>(next() % TuningCount);
      for (int col = 1; col <= MaxColumns; ++col)
        s.At(line, col) =
            static_cast<std::uint8_t>(round % 2 ? next() : Marks[next() % Marks.size()]);
    }
    const Timing t = BuildTiming(s);
    for (const auto& str : t.Strings) {
      // Holds the end of the note before. The notes of a string must be in order and must not
      // overlap, though one may start right where the last one ends.
      int end = 0;
      for (const auto& n : str.Notes) {
        ASSERT_GE(n.Start, end);
        ASSERT_GE(n.Length, 1);
        ASSERT_LE(n.Start + n.Length, t.Steps);
        ASSERT_GE(n.Pitch, 0);
        ASSERT_LE(n.Pitch, 127);
        end = n.Start + n.Length;
      }
    }
    ASSERT_EQ(static_cast<int>(t.StepColumn.size()), t.Steps);
    const MidiSequence seq = BuildMidiSequence(t);
    // Events at the same tick are allowed; what must not happen is a tick that goes back.
    ASSERT_TRUE(std::is_sorted(seq.Events.begin(), seq.Events.end(),
                               [](const auto& a, const auto& b) { return a.Tick < b.Tick; }));
  }
}

}  // namespace
}  // namespace fq::test
