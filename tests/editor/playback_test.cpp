#include "editor/playback.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/midi_file.h"
#include "core/staff.h"
#include "core/timing.h"
#include "editor/key_loop.h"
#include "support/fixture.h"

namespace fq::test {
namespace {

constexpr std::uint8_t MarkerAttr = MakeAttr(Colour::White, Colour::Blue);
constexpr std::uint8_t PlainAttr = MakeAttr(Colour::LightGrey, Colour::Black);
constexpr std::uint8_t MarkedAttr = MakeAttr(Colour::Black, Colour::LightGrey);
constexpr std::uint8_t MarkerGlyph = 31;

// Everything the user sees: the cells, the cursor and the colour being written in.
struct Shown {
  std::array<Cell, ScreenCols * ScreenRows> Cells;
  int X, Y;
  std::uint8_t Attr;
  explicit Shown(const Screen& s)
      : Cells(s.Cells()), X(s.WhereX()), Y(s.WhereY()), Attr(s.Attr()) {}
  bool operator==(const Shown&) const = default;
};

// What playback must leave alone: the staff, the cursor, the view, the mark, the history.
struct Edited {
  std::vector<std::uint8_t> Staff;
  int SongLength, CursorCol, CursorLine, ViewLeft, MarkCol, Steps;
  std::uint8_t SavedFlag, TechniqueMode;
  explicit Edited(const Program& p)
      : Staff(&p.Song.TabGrid[0][0], &p.Song.TabGrid[0][0] + sizeof p.Song.TabGrid),
        SongLength(p.Song.SongLength),
        CursorCol(p.Ed.CursorCol),
        CursorLine(p.Ed.CursorLine),
        ViewLeft(p.Ed.ViewLeft),
        MarkCol(p.Ed.MarkCol),
        Steps(p.History.StepCount()),
        SavedFlag(p.Ed.SavedFlag),
        TechniqueMode(p.Ed.TechniqueMode) {}
  bool operator==(const Edited&) const = default;
};

class Playback : public ProgramTest {
 public:
  // The editor on a song whose top string holds the given cells; a bar line there is a bar
  // line on every string.
  void OpenSong(std::string_view topString) {
    Start();
    std::string others(topString.size(), '-');
    for (std::size_t i = 0; i < topString.size(); ++i)
      if (topString[i] == '|') others[i] = '|';
    p.Song = *Guitar({topString, others, others, others, others, others});
    RunEditor();
  }
  // One step of the editor; false when it stopped at a wait with no input queued.
  bool Step() {
    try {
      EditorStep(p);
      return true;
    } catch (const KeysExhausted&) {
      return false;
    }
  }
  void Push(std::initializer_list<KeyPress> keys) {
    for (KeyPress k : keys) con.PushInput(InputEvent::Of(k));
  }
};

KeyPress X(std::uint8_t code, std::uint8_t mods = 0) {
  return ExtendedKey(code, mods);
}
const KeyPress F5 = ExtendedKey(Key::F(5));

// A riff of n notes, one every three columns, as typed with the default spacing.
std::string Riff(int n) {
  std::string cells;
  for (int i = 0; i < n; ++i) cells += std::to_string(i % 10) + "--";
  return cells;
}

TEST_F(Playback, F5PlaysTheSongFromTheCursorOrTheMarkedColumns) {
  struct Case {
    const char* Name;
    std::vector<KeyPress> Keys;  // after Home, before F5
    MidiRange Range;             // of the sequence played; LastColumn 0 is the whole song
    std::int64_t FromTick;
  };
  // Columns 1-9 are steps 0-8; the bar line at 10 takes no time. 160 ticks a step.
  const std::vector<KeyPress> toColumn11(10, X(Key::Right));
  const Case cases[] = {
      {"from the song's start", {}, {1, 0}, 0},
      {"from the cursor after a bar line", toColumn11, {1, 0}, 9 * 160},
      {"the marked columns",
       {X(Key::Right), X(Key::Right), X(Key::Right), X(Key::Right, Mod::Shift),
        X(Key::Right, Mod::Shift), X(Key::Right, Mod::Shift), X(Key::Right, Mod::Shift)},
       {4, 8},
       0},
      {"a mark made leftwards",
       {X(Key::End), X(Key::Left, Mod::Shift), X(Key::Left, Mod::Shift), X(Key::Left, Mod::Shift)},
       {14, 17},
       0},
  };
  OpenSong("0--3--5--|7--5--|");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    con.Audio.Plays.clear();
    Push({X(Key::Home)});
    for (KeyPress k : c.Keys) Push({k});
    Continue();
    const Shown before(con.Scr);
    const Edited edited(p);
    Push({F5});
    Continue();
    ASSERT_EQ(con.Audio.Plays.size(), 1u);
    const MidiSequence want = BuildMidiSequence(BuildTiming(p.Song, p.Tempo), c.Range);
    EXPECT_EQ(MidiFileBytes(con.Audio.Plays[0].Seq), MidiFileBytes(want));
    EXPECT_EQ(con.Audio.Plays[0].FromTick, c.FromTick);
    // It played to the end by itself; the screen, the mark and the rest are as they were.
    EXPECT_EQ(con.Audio.Stops, 0);
    EXPECT_FALSE(p.Play.Active);
    EXPECT_TRUE(Shown(con.Scr) == before);
    EXPECT_TRUE(Edited(p) == edited);
  }
}

TEST_F(Playback, TheMarkerFollowsTheSoundAndTheViewFollowsTheMarker) {
  OpenSong(Riff(100));
  Push({X(Key::Down)});  // a highlighted cursor line
  Continue();
  const Shown before(con.Scr);
  Push({F5});
  ASSERT_TRUE(Step());
  ASSERT_TRUE(p.Play.Active);
  int waits = 0, last = 0, furthest = 0;
  while (p.Play.Active && waits < 100000) {
    const bool playing = con.Audio.Playing();
    Step();
    if (!p.Play.Active) break;
    ASSERT_TRUE(playing);
    const int col = p.Play.MarkerCol;
    SCOPED_TRACE(col);
    // 120 beats a minute of three steps: six columns a second, and 40 ms a wait.
    EXPECT_NEAR(col, 1 + waits * 40 * 6 / 1000, 1);
    ++waits;
    EXPECT_GE(col, last);
    last = col;
    furthest = std::max(furthest, col);
    // Scrolled as the cursor scrolls: the marker at the right edge once past column 76.
    EXPECT_EQ(p.Ed.ViewLeft, col > 76 ? col - 75 : 1);
    const int x = col - p.Ed.ViewLeft + 4;
    EXPECT_EQ(CharAt(x, 2), MarkerGlyph);
    for (int line = 1; line <= 10; ++line) {
      EXPECT_EQ(AttrAt(x, line + 2), MarkerAttr) << line;
      EXPECT_EQ(CharAt(x, line + 2), p.Song.At(line, col)) << line;
      if (x < 79) {
        EXPECT_EQ(AttrAt(x + 1, line + 2), PlainAttr) << line;
      }
    }
    EXPECT_EQ(Row(19, 1, 18), "Playing at 120 BPM");
  }
  EXPECT_GE(furthest, 298);  // the last note's column
  EXPECT_EQ(con.Audio.Stops, 0);
  EXPECT_EQ(p.Ed.ViewLeft, 1);
  // The editor's next draw puts the cursor's column marker back.
  EXPECT_FALSE(Step());
  EXPECT_TRUE(Shown(con.Scr) == before);
}

TEST_F(Playback, TheMarkedColumnsStayHighlightedWhileTheyPlay) {
  OpenSong(Riff(10));
  Push({X(Key::Right), X(Key::Right, Mod::Shift), X(Key::Right, Mod::Shift), F5});
  for (int i = 0; i < 4; ++i) Step();
  ASSERT_TRUE(p.Play.Active);
  Step();
  for (int line = 1; line <= 10; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(AttrAt(5, line + 2), MarkerAttr);  // column 2, where the sound is
    EXPECT_EQ(AttrAt(6, line + 2), MarkedAttr);
    EXPECT_EQ(AttrAt(7, line + 2), MarkedAttr);
    EXPECT_EQ(AttrAt(4, line + 2), PlainAttr);
    EXPECT_EQ(AttrAt(8, line + 2), PlainAttr);
  }
}

TEST_F(Playback, UpAndDownChangeTheTempoByFiveAndRow19ShowsIt) {
  struct Case {
    const char* Name;
    double Start;
    std::vector<KeyPress> Keys;
    std::vector<double> Tempos;  // handed to the sound
    const char* Shown;
  };
  const Case cases[] = {
      {"up, up, down", 120, {X(Key::Up), X(Key::Up), X(Key::Down)}, {125, 130, 125}, "125"},
      {"with Shift held", 100, {X(Key::Down, Mod::Shift)}, {95}, " 95"},
      {"no faster than 400", 397, {X(Key::Up), X(Key::Up)}, {400}, "400"},
      {"no slower than 20", 24, {X(Key::Down), X(Key::Down)}, {20}, " 20"},
  };
  OpenSong(Riff(200));
  const Shown before(con.Scr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    p.Tempo.Bpm = c.Start;
    con.Audio.Tempos.clear();
    Push({F5});
    for (KeyPress k : c.Keys) Push({k});
    for (std::size_t i = 0; i <= c.Keys.size() + 1; ++i) Step();
    ASSERT_TRUE(p.Play.Active);
    EXPECT_EQ(con.Audio.Tempos, c.Tempos);
    std::string row19 =
        "Playing at " + std::string(c.Shown) + " BPM    Up/Down: tempo    any other key: stop";
    row19.resize(80, ' ');
    EXPECT_EQ(Row(19), row19);
    // Esc stops; row 19 goes with the rest of playback's screen, and the tempo stays for
    // the next F5 and the exported files.
    Push({CharKey(Key::Esc)});
    Continue();
    EXPECT_EQ(Row(19), std::string(80, ' '));
    EXPECT_TRUE(Shown(con.Scr) == before);
    EXPECT_EQ(p.Tempo.Bpm, c.Tempos.back());
  }
  Push({F5, CharKey(Key::Esc)});
  Continue();
  EXPECT_EQ(con.Audio.Plays.back().Seq.Bpm, 20);
}

TEST_F(Playback, AnyOtherInputStopsAtOnceAndIsTakenWithoutTouchingTheStaff) {
  const InputEvent inputs[] = {
      InputEvent::Of(CharKey(Key::Esc)),
      InputEvent::Of(F5),
      InputEvent::Of(CharKey('7')),
      InputEvent::Of(CharKey(' ')),
      InputEvent::Of(CharKey(Key::Backspace)),
      InputEvent::Of(CharKey(Key::CtrlZ)),
      InputEvent::Of(CharKey(Key::CtrlB)),
      InputEvent::Of(CharKey(Key::Enter)),
      InputEvent::Of(X(Key::Del)),
      InputEvent::Of(X(Key::Ins, Mod::Shift)),
      InputEvent::Of(X(Key::Right)),
      InputEvent::Of(X(Key::CtrlUp, Mod::Ctrl)),
      InputEvent::Of(X(Key::AltF)),
      InputEvent::Of(X(Key::AltX)),
      InputEvent::Of(X(Key::F(6))),
      InputEvent::Of(X(Key::Unknown)),
      InputEvent::Of(MouseEvent{10, 6, 0, true}),
      InputEvent::OfPaste("123"),
  };
  OpenSong(Riff(200));
  // A note typed on the top string: something to undo, and the song unsaved.
  Push({X(Key::Down), CharKey('5'), X(Key::Right, Mod::Shift)});
  Continue();
  const Shown before(con.Scr);
  const Edited edited(p);
  int stops = 0;
  for (const InputEvent& in : inputs) {
    SCOPED_TRACE(::testing::PrintToString(static_cast<int>(in.Kind)) + " " +
                 std::to_string(in.Key.Char) + " " + std::to_string(in.Key.Code));
    Push({F5});
    con.PushInput(in);
    Continue();
    EXPECT_EQ(con.Audio.Stops, ++stops);
    EXPECT_FALSE(p.Play.Active);
    EXPECT_EQ(con.QueuedKeys(), 0u);
    EXPECT_EQ(p.Win.WindowDepth, 0);
    EXPECT_EQ(p.Ed.QuitFlag, 0);
    EXPECT_TRUE(Edited(p) == edited);
    EXPECT_TRUE(Shown(con.Scr) == before);
  }
}

class SoundFaults : public Playback, public ::testing::WithParamInterface<SoundError> {};

TEST_P(SoundFaults, ABoxSaysWhyAndTheEditorIsUntouched) {
  con.Audio.PlayError = GetParam();
  OpenSong(Riff(20));
  Push({X(Key::Down), CharKey('5'), X(Key::Right, Mod::Shift)});
  Continue();
  const Shown before(con.Scr);
  const Edited edited(p);
  // The key that closes the box is taken: this one would have been a fret.
  Push({F5, CharKey('7')});
  Continue();
  EXPECT_EQ(con.Audio.Plays.size(), 1u);
  EXPECT_FALSE(p.Play.Active);
  EXPECT_EQ(con.QueuedKeys(), 0u);
  EXPECT_TRUE(Edited(p) == edited);
  EXPECT_TRUE(Shown(con.Scr) == before);

  // The box while it stands.
  Push({F5});
  Continue();
  ASSERT_EQ(p.Win.WindowDepth, 1);
  const std::string reason(SoundErrorText(GetParam()));
  std::string line((20 - reason.size()) / 2, ' ');
  line += reason;
  line.resize(20, ' ');
  EXPECT_EQ(Row(5, 22, 41), "        Error!      ");
  EXPECT_EQ(Row(6, 22, 41), "  Cannot play song: ");
  EXPECT_EQ(Row(7, 22, 41), line);
  EXPECT_EQ(AttrAt(22, 7), MakeAttr(Colour::White, Colour::Red));
  EXPECT_EQ(Row(19), std::string(80, ' '));
}

INSTANTIATE_TEST_SUITE_P(EveryReason, SoundFaults,
                         ::testing::Values(SoundError::NoDevice, SoundError::NoFont,
                                           SoundError::NotBuilt, SoundError::NoLibrary),
                         [](const auto& param) {
                           std::string name(SoundErrorText(param.param));
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace fq::test
