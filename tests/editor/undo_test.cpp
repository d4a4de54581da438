#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/clipboard.h"
#include "support/fixture.h"

namespace fq::test {
namespace {

constexpr std::uint8_t CtrlC = 3, CtrlX = 24, CtrlY = 25, CtrlZ = 26;

// One thing the user does: a key (with Shift, Alt or Ctrl held where the terminal says so),
// or a save through the File menu; Then are the keys a box that it opens waits for.
struct Op {
  enum class Type : std::uint8_t { Key, Save, SaveAs } Kind = Type::Key;
  KeyPress Press;
  std::string Name;
  std::string Then;
};

Op C(std::uint8_t ch) {
  return {Op::Type::Key, CharKey(ch), {}, {}};
}
Op X(std::uint8_t code, std::uint8_t mods = 0) {
  return {Op::Type::Key, ExtendedKey(code, mods), {}, {}};
}
Op Shift(std::uint8_t code) {
  return X(code, Mod::Shift);
}
Op SaveAs(std::string name) {
  return {Op::Type::SaveAs, {}, std::move(name), {}};
}
Op Save() {
  return {Op::Type::Save, {}, {}, {}};
}
Op AndThen(Op op, std::string keys) {
  op.Then = std::move(keys);
  return op;
}

struct Script {
  std::vector<Op> Ops;
  Script(std::initializer_list<Script> parts) {
    for (const auto& s : parts) Ops.insert(Ops.end(), s.Ops.begin(), s.Ops.end());
  }
  Script(Op op) : Ops{std::move(op)} {}  // NOLINT: scripts are written as lists of ops
  Script(const char* text) {             // NOLINT: each character one key
    for (const char* c = text; *c; ++c) Ops.push_back(C(static_cast<std::uint8_t>(*c)));
  }
};

Script Times(int n, Op op) {
  Script s("");
  for (int i = 0; i < n; ++i) s.Ops.push_back(op);
  return s;
}

// What undo brings back: the staff, the song length, the cursor and view, and technique
// entry as it stood.
struct State {
  std::vector<std::uint8_t> Staff;
  int SongLength = 0;
  EditPlace Place;

  explicit State(const Program& p)
      : Staff(&p.Song.TabGrid[0][0], &p.Song.TabGrid[0][0] + sizeof p.Song.TabGrid),
        SongLength(p.Song.SongLength),
        Place(PlaceOf(p.Ed)) {}
  bool operator==(const State&) const = default;
};

std::string Describe(const State& want, const State& got) {
  if (want.SongLength != got.SongLength)
    return "SongLength " + std::to_string(got.SongLength) + ", wanted " +
           std::to_string(want.SongLength);
  if (want.Place != got.Place)
    return "cursor " + std::to_string(got.Place.CursorLine) + ":" +
           std::to_string(got.Place.CursorCol) + " view " + std::to_string(got.Place.ViewLeft) +
           " mode " + std::to_string(got.Place.TechniqueMode) + ", wanted " +
           std::to_string(want.Place.CursorLine) + ":" + std::to_string(want.Place.CursorCol) +
           " view " + std::to_string(want.Place.ViewLeft) + " mode " +
           std::to_string(want.Place.TechniqueMode);
  for (std::size_t i = 0; i < want.Staff.size(); ++i)
    if (want.Staff[i] != got.Staff[i])
      return "line " + std::to_string(i / MaxColumns + 1) + " column " +
             std::to_string(i % MaxColumns + 1);
  return "same";
}

struct Case {
  const char* Name;
  Script Keys;
  int Steps;  // steps that undo can take back at the end
};

// The riff most cases start from, on the top string: '0--3--5--|7--5--|'.
Script Riff() {
  return {X(Key::Down), "035", C(Key::CtrlB), "75", C(Key::CtrlB)};
}

std::vector<Case> Cases() {
  return {
      {"NotesWithTechniques",
       {X(Key::Down),
        "03",
        C(Key::CtrlV),
        "5",
        C(Key::CtrlS),
        "57",
        C(Key::CtrlE),
        "79",
        C(Key::CtrlN),
        "@",
        X(Key::Alt1 + 2),
        C(Key::CtrlU),
        "@$",
        C(Key::CtrlK),
        "@#",
        C(Key::CtrlT),
        "3",
        C(Key::CtrlS),
        C(Key::Esc),
        " ",
        "\b",
        C(Key::CtrlR),
        "5",
        C(Key::Esc)},
       // Each note one step, the '/' of the Esc after Slide Up one; Space and Backspace
       // beyond the song's end make the song longer, so each is one too.
       18},
      {"LyricRuns",
       {X(Key::Up), X(Key::Up), "oh yeah", "\b\b", "h!", X(Key::Down), X(Key::Down), "la la",
        X(Key::Home), X(Key::Down), "5"},
       // 'oh yeah', the two Backspaces, 'h!', 'la la', the note.
       5},
      {"ColumnCommands",
       {Riff(), X(Key::Home), X(Key::Ins), X(Key::Ins), X(Key::Right), X(Key::Del), C(Key::CtrlP),
        X(Key::End), C(Key::CtrlB), X(Key::Down), X(Key::Down), X(Key::Down), X(Key::Down),
        X(Key::Down), X(Key::Down), X(Key::Del), C(Key::CtrlP)},
       14},
      {"MarksCutCopyAndBothPastes",
       {Riff(),
        X(Key::Home),
        Times(9, Shift(Key::Right)),
        C(CtrlC),
        X(Key::End),
        X(Key::Ins, Mod::Shift),
        X(Key::Home),
        X(Key::Right),
        X(Key::Right),
        Shift(Key::Right),
        Shift(Key::Right),
        X(Key::Ins, Mod::Ctrl),
        X(Key::PgDn),
        X(Key::Ins, Mod::Alt),
        X(Key::Home),
        X(Key::Down),
        Shift(Key::CtrlRight),
        C(CtrlX),
        X(Key::End),
        Shift(Key::Left),
        Shift(Key::Left),
        X(Key::Del, Mod::Shift),
        X(Key::Ins, Mod::Shift)},
       // The riff's seven, a paste, a paste over, two cuts, a paste.
       12},
      {"SavesInBetween",
       {Riff(), SaveAs("undo"), "7", C(CtrlZ), C(CtrlY), "9", Save(), X(Key::Ins), C(CtrlZ),
        C(CtrlZ), C(CtrlZ), C(CtrlY), "3", SaveAs("undo2"), X(Key::Del)},
       10},
      {"AtTheEndOfTheStaff",
       {Riff(), X(Key::Home), Times(5, Shift(Key::Right)), C(CtrlC), Times(150, X(Key::PgDn)),
        X(Key::Ins, Mod::Shift),
        // Six columns from 2995 reach 3000; a second paste would push the song past it,
        // and says so in a box that takes the next key.
        AndThen(X(Key::Ins, Mod::Shift), "x"), C(Key::CtrlB), X(Key::Del), "5",
        Times(3, Shift(Key::Left)), C(CtrlX), X(Key::Ins, Mod::Alt)},
       13},
      {"UndoHalfWayThenNewChanges",
       {X(Key::Down), "123", C(CtrlZ), C(CtrlZ), "4", C(CtrlY), X(Key::Ins), C(CtrlZ), C(CtrlY),
        X(Key::Left), X(Key::Left), C(CtrlZ), X(Key::PgDn), "5"},
       3},
  };
}

class Undo : public ProgramTest, public ::testing::WithParamInterface<Case> {
 protected:
  void Do(const Op& op) {
    switch (op.Kind) {
      case Op::Type::Key:
        if (op.Press.IsExtended())
          con.PushExtended(op.Press.Code, op.Press.Mods);
        else
          con.Push(op.Press.Char);
        break;
      case Op::Type::Save:
        con.PushExtended(Key::AltF);
        con.Type("s");
        break;
      case Op::Type::SaveAs:
        con.PushExtended(Key::AltF);
        con.Type("a" + op.Name + "\r");
        break;
    }
    con.Type(op.Then);
    Continue();
  }

  // The `*` on row 1 agrees with the song's saved flag.
  void ExpectStar(bool saved) {
    EXPECT_EQ(p.Ed.SavedFlag, saved ? 1 : 0);
    EXPECT_EQ(CharAt(62, 1), saved ? ' ' : '*');
  }
};

// The history is followed by a model of its positions: the states before and after each
// step, which position the saved state is at. Undoing everything then walks back through
// every state to the start, redoing everything forward to the end.
TEST_P(Undo, UndoAllGivesTheStartAndRedoAllTheEnd) {
  RunEditor();
  const State start(p);
  struct Step {
    State Before, After;
  };
  std::vector<Step> steps;
  int pos = 0;
  int savedPos = 0;  // -1 once out of reach
  for (const Op& op : GetParam().Keys.Ops) {
    const State before(p);
    const int count = p.History.UndoCount();
    Do(op);
    const int now = p.History.UndoCount();
    if (op.Kind != Op::Type::Key) {
      savedPos = pos;
    } else if (now == count + 1 && (op.Press.Char == CtrlY)) {
      ++pos;
    } else if (now == count + 1) {
      steps.erase(steps.begin() + pos, steps.end());
      if (savedPos > pos) savedPos = -1;
      steps.push_back({before, State(p)});
      ++pos;
    } else if (now == count - 1) {
      --pos;
    } else if (now == count && p.Ed.TypingRun && pos > 0) {
      steps[static_cast<std::size_t>(pos - 1)].After = State(p);  // joined to its run
    }
    ASSERT_EQ(now, pos);
    ASSERT_EQ(p.Win.WindowDepth, 0);
  }
  steps.erase(steps.begin() + pos, steps.end());
  EXPECT_EQ(pos, GetParam().Steps);

  for (int i = pos - 1; i >= 0; --i) {
    SCOPED_TRACE("undo to " + std::to_string(i));
    Do(C(CtrlZ));
    const State got(p);
    const State& want = steps[static_cast<std::size_t>(i)].Before;
    ASSERT_TRUE(got == want) << Describe(want, got);
    ExpectStar(i == savedPos);
  }
  EXPECT_EQ(State(p).Staff, start.Staff);
  EXPECT_EQ(p.Song.SongLength, start.SongLength);
  Do(C(CtrlZ));  // nothing more to undo
  EXPECT_EQ(State(p).Staff, start.Staff);

  for (int i = 0; i < pos; ++i) {
    SCOPED_TRACE("redo to " + std::to_string(i + 1));
    Do(C(CtrlY));
    const State got(p);
    const State& want = steps[static_cast<std::size_t>(i)].After;
    ASSERT_TRUE(got == want) << Describe(want, got);
    ExpectStar(i + 1 == savedPos);
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, Undo, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           return std::string(i.param.Name);
                         });

using EditorClipboard = ProgramTest;

// Gives every cell of the staff a character telling its line and column apart.
void Stamp(Program& p) {
  for (int line = 1; line <= MaxLines; ++line)
    for (int col = 1; col <= MaxColumns; ++col)
      p.Song.At(line, col) = static_cast<std::uint8_t>('A' + (col * 3 + line) % 26);
  p.Song.SongLength = 200;
}

TEST_F(EditorClipboard, APasteLandsAtTheMarkAndShiftsTheRestByteForByte) {
  RunEditor();
  Stamp(p);
  const Song before = p.Song;
  p.Ed.CursorCol = 10;
  Ext(Key::Down);
  for (int i = 0; i < 4; ++i) con.PushExtended(Key::Right, Mod::Shift);  // columns 10-14
  Keys("\x03");
  // A mark from 60 back to 57: the paste goes to its start, not to the cursor.
  for (int i = 0; i < 46; ++i) con.PushExtended(Key::Right);
  for (int i = 0; i < 3; ++i) con.PushExtended(Key::Left, Mod::Shift);
  Continue();
  ASSERT_EQ(p.Ed.MarkFirst(), 57);
  ASSERT_EQ(p.Ed.CursorCol, 57);
  // A mark from 77 to 79: the paste goes to its start, not to the cursor.
  con.PushExtended(Key::PgDn);
  con.PushExtended(Key::Right, Mod::Shift);
  con.PushExtended(Key::Right, Mod::Shift);
  con.PushExtended(Key::Ins, Mod::Shift);
  Continue();
  const int at = 77;
  for (int line = 1; line <= p.Song.LineCount; ++line) {
    SCOPED_TRACE(line);
    const auto* was = reinterpret_cast<const char*>(before.Line(line));
    EXPECT_EQ(Cells(line, 1, at - 1), std::string(was, at - 1));
    EXPECT_EQ(Cells(line, at, 5), std::string(was + 9, 5));
    EXPECT_EQ(Cells(line, at + 5, MaxColumns - at - 4),
              std::string(was + at - 1, MaxColumns - at - 4));
  }
  EXPECT_EQ(std::memcmp(p.Song.Line(11), before.Line(11), MaxColumns), 0);
  EXPECT_EQ(p.Song.SongLength, 205);
  EXPECT_EQ(p.Ed.CursorCol, at + 5);
  EXPECT_FALSE(p.Ed.Marking());
  Keys("\x1a");
  EXPECT_EQ(std::memcmp(p.Song.TabGrid, before.TabGrid, sizeof before.TabGrid), 0);
  EXPECT_EQ(p.Ed.CursorCol, 79);
}

TEST_F(EditorClipboard, CopyOffersThePlainTextTabToTheTerminal) {
  RunEditor();
  Ext(Key::Down);
  Keys("035\x02");
  Ext(Key::Home);
  for (int i = 0; i < 9; ++i) con.PushExtended(Key::Right, Mod::Shift);
  Keys("\x03");
  ASSERT_EQ(con.SentToTerminal.size(), 1u);
  const std::string text =
      "\n\n\n e:0--3--5--|\n B:---------|\n G:---------|\n D:---------|\n"
      " A:---------|\n E:---------|\n\n";
  EXPECT_EQ(con.SentToTerminal[0], ClipboardSequence(text));
  EXPECT_EQ(BlockText(p.Clipboard), text);
  EXPECT_TRUE(p.Ed.Marking());  // copying leaves the mark
}

// The box waits for its key; the test looks at it while it stands.
TEST_F(EditorClipboard, ThePasteThatWouldGoTooFarSaysSoAndChangesNothing) {
  RunEditor();
  Ext(Key::Down);
  Keys("5");
  Ext(Key::Home);
  for (int i = 0; i < 4; ++i) con.PushExtended(Key::Right, Mod::Shift);
  Keys("\x03");
  p.Song.SongLength = 2998;
  const State before(p);
  const int steps = p.History.StepCount();
  con.PushExtended(Key::Ins, Mod::Shift);
  Continue();
  ASSERT_EQ(p.Win.WindowDepth, 1);
  EXPECT_EQ(Row(5, 22, 41), "  Cannot paste here ");
  EXPECT_EQ(Row(6, 22, 41), " it would push notes");
  EXPECT_EQ(Row(7, 22, 41), " past column 3000!  ");
  EXPECT_EQ(AttrAt(22, 5), MakeAttr(Colour::White, Colour::Red));
  EXPECT_TRUE(State(p) == before) << Describe(before, State(p));
  EXPECT_EQ(p.History.StepCount(), steps);
}

TEST_F(EditorClipboard, TheMarkShowsOnEveryLineButTheCursorLine) {
  RunEditor();
  Ext(Key::Down);
  p.Ed.CursorCol = 5;
  for (int i = 0; i < 3; ++i) con.PushExtended(Key::Right, Mod::Shift);  // columns 5-8
  Continue();
  constexpr std::uint8_t Marked = MakeAttr(Colour::Black, Colour::LightGrey);
  constexpr std::uint8_t Plain = MakeAttr(Colour::LightGrey, Colour::Black);
  for (int line = 1; line <= 10; ++line) {
    SCOPED_TRACE(line);
    if (line == 4) continue;
    EXPECT_EQ(AttrAt(7, line + 2), Plain);  // column 4
    for (int col = 5; col <= 8; ++col) EXPECT_EQ(AttrAt(col + 3, line + 2), Marked);
    EXPECT_EQ(AttrAt(12, line + 2), Plain);  // column 9
  }
  EXPECT_EQ(AttrAt(8, 6), MakeAttr(Colour::LightGrey, Colour::Red));
  EXPECT_EQ(AttrAt(11, 6), MakeAttr(Colour::White, Colour::Green));  // the cursor's cell
  // Down with Shift keeps the mark and shows it on the line left behind.
  con.PushExtended(Key::Down, Mod::Shift);
  Continue();
  EXPECT_EQ(AttrAt(8, 6), Marked);
  // A move without Shift ends it.
  Ext(Key::Right);
  EXPECT_FALSE(p.Ed.Marking());
  for (int line = 1; line <= 10; ++line) {
    if (line == 5) continue;
    EXPECT_EQ(AttrAt(8, line + 2), Plain) << line;
  }
}

TEST_F(EditorClipboard, EscAndChangesEndTheMark) {
  RunEditor();
  Ext(Key::Down);
  con.PushExtended(Key::Right, Mod::Shift);
  Keys("\x1b");
  EXPECT_FALSE(p.Ed.Marking());
  con.PushExtended(Key::Right, Mod::Shift);
  Keys(" ");  // Space over a dash: nothing changes, the mark stays
  EXPECT_TRUE(p.Ed.Marking());
  Keys("7");
  EXPECT_FALSE(p.Ed.Marking());
}

// New and Load start a history of their own: nothing of the song before them comes back.
TEST_F(EditorClipboard, NewAndLoadStartAFreshHistory) {
  RunEditor();
  Ext(Key::Down);
  Keys("57");
  con.PushExtended(Key::AltF);
  Keys("aone\r");
  Keys("9");
  con.PushExtended(Key::AltF);
  Keys("nyg");  // New: yes to the question, Guitar
  ASSERT_EQ(p.Song.At(4, 1), '-');
  EXPECT_FALSE(p.History.CanUndo());
  Keys("\x1a");
  EXPECT_EQ(p.Song.At(4, 1), '-');
  EXPECT_EQ(p.Ed.SavedFlag, 1);

  Ext(Key::Down);
  Keys("3");
  con.PushExtended(Key::AltF);
  Keys("lyone\r");  // Load: yes to the question, the name
  ASSERT_EQ(p.Song.At(4, 1), '5');
  EXPECT_FALSE(p.History.CanUndo());
  Keys("\x1a");
  EXPECT_EQ(p.Song.At(4, 4), '7');
  EXPECT_EQ(p.Ed.SavedFlag, 1);
}

// A bracketed paste of a text tab: its columns go in at the cursor on the staff's lines,
// the later columns move right, and one Ctrl-Z takes it all back, cursor included.
TEST_F(EditorClipboard, APastedTabGoesInAtTheCursorAsOneStep) {
  RunEditor();
  Stamp(p);
  p.Ed.CursorCol = 7;
  Ext(Key::Down);
  Ext(Key::Down);
  const Song before = p.Song;
  const State was(p);
  const int steps = p.History.StepCount();
  con.PushInput(InputEvent::OfPaste(
      "  C\r\ne|-0-3-|\r\nB|-1---|\r\nG|-0---|\r\nD|-2---|\r\nA|-3---|\r\nE|-----|\r\n"));
  Continue();
  const std::string tab[] = {"C     ", "-0-3-|", "-1---|", "-0---|", "-2---|", "-3---|", "-----|"};
  for (int line = 1; line <= p.Song.LineCount; ++line) {
    SCOPED_TRACE(line);
    const auto* old = reinterpret_cast<const char*>(before.Line(line));
    EXPECT_EQ(Cells(line, 1, 6), std::string(old, 6));
    // The chord goes to the text line right above the strings, the others get blanks.
    EXPECT_EQ(Cells(line, 7, 6), line >= 3 && line <= 9 ? tab[line - 3] : std::string(6, ' '));
    EXPECT_EQ(Cells(line, 13, 100), std::string(old + 6, 100));
  }
  EXPECT_EQ(p.Song.SongLength, 206);
  EXPECT_EQ(p.Ed.CursorCol, 13);
  EXPECT_EQ(p.History.StepCount(), steps + 1);
  EXPECT_EQ(Row(1, 62, 62), "*");
  EXPECT_EQ(Row(7, 10, 15), "-1---|");

  Keys("\x1a");
  EXPECT_TRUE(State(p) == was) << Describe(was, State(p));
  EXPECT_EQ(p.Ed.CursorLine, 5);
  EXPECT_EQ(p.Ed.CursorCol, 7);
}

// Text that is no tab is typed as the keys it is made of; a tab that would push the song
// past column 3000 is refused as Shift-Ins refuses, and changes nothing.
TEST_F(EditorClipboard, OtherPastesAreTypedAndATooLongOneIsRefused) {
  RunEditor();
  Ext(Key::Up);
  con.PushInput(InputEvent::OfPaste("la la"));
  Continue();
  EXPECT_EQ(Cells(2, 1, 6), "la la ");
  EXPECT_EQ(p.Ed.CursorCol, 6);
  con.PushInput(InputEvent::OfPaste("e|-0-|\n"));  // one string line is no tab
  Continue();
  EXPECT_EQ(Cells(2, 1, 13), "la lae|-0-|  ");

  p.Song.SongLength = 2998;
  const State was(p);
  const int steps = p.History.StepCount();
  con.PushInput(InputEvent::OfPaste("e|-0-|\nB|-1-|\nG|-0-|\n"));
  Continue();
  ASSERT_EQ(p.Win.WindowDepth, 1);
  EXPECT_EQ(Row(5, 22, 41), "  Cannot paste here ");
  EXPECT_TRUE(State(p) == was) << Describe(was, State(p));
  EXPECT_EQ(p.History.StepCount(), steps);
}

// A tab of more strings than the staff has: what has a place goes in, and a box over the
// staff says what was left out.
TEST_F(EditorClipboard, APastedTabTheStaffCannotHoldWholeSaysWhatWasLeftOut) {
  RunEditor();
  Ext(Key::Down);
  con.PushInput(
      InputEvent::OfPaste("e|-0-|\nB|-1-|\nG|-2-|\nD|-3-|\nA|-4-|\nE|-5-|\nB|-6-|\nF#|-7-|\n"));
  Continue();
  ASSERT_EQ(p.Win.WindowDepth, 1);
  EXPECT_EQ(Row(5, 22, 41), "  Tab pasted, but   ");
  EXPECT_EQ(Row(6, 22, 41), " 2 string lines had ");
  EXPECT_EQ(Row(7, 22, 41), "  no place on the   ");
  EXPECT_EQ(Row(8, 22, 41), "       staff        ");
  EXPECT_EQ(Row(6, 1, 8), " e:-0-|-") << "the staff under the box shows the paste";
  EXPECT_EQ(Cells(9, 1, 4), "-5-|");
  EXPECT_EQ(p.Ed.CursorCol, 5);
}

}  // namespace
}  // namespace fq::test
