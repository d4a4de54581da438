#include "core/history.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/clipboard.h"

namespace fq {
namespace {

// A song and an editor state, changed the way the editor's commands change them, each
// command declaring its changes to the history.
struct Desk {
  fq::Song Song;
  EditorState Ed;
  fq::History History;
  bool Moved = false;  // a move since the last key typed: typing starts a new run

  explicit Desk(fq::History h = fq::History()) : History(std::move(h)) {
    Song.LineCount = 8;
    const std::uint8_t tunings[] = {0, 0, 0, 5, 12, 18, 25, 15, 0};
    for (int line = 1; line <= 8; ++line) Song.LineTuning[line] = tunings[line];
    Song.FillLines(MaxLines);
    Song.SongLength = 40;
    // Something in every column, so a shift by one shows wherever it happens.
    for (int line = 1; line <= 8; ++line)
      for (int col = 1; col <= MaxColumns; col += 7)
        Song.At(line, col) = static_cast<std::uint8_t>('a' + (col / 7 + line) % 26);
    History.Clear(true);
  }

  void Go(int line, int col) {
    Moved = true;
    Ed.CursorLine = line;
    Ed.CursorCol = col;
    if (col < Ed.ViewLeft) Ed.ViewLeft = col;
    if (col > Ed.ViewLeft + ViewWidth - 1) Ed.ViewLeft = col - 75;
  }

  // Characters typed at the cursor, one key at a time, joined into one typing step.
  void Type(std::string_view text, bool continues = true) {
    for (char c : text) {
      History.BeginStep(StepKind::Typing, Song, Ed, continues && !Moved);
      Moved = false;
      History.WatchCells(Song, Ed.CursorLine, Ed.CursorCol - 1, Ed.CursorCol + 4);
      if (Ed.CursorCol > Song.SongLength) Song.SongLength = Ed.CursorCol;
      if (c == '\b') {
        --Ed.CursorCol;
        Song.At(Ed.CursorLine, Ed.CursorCol) = Song.LineFiller(Ed.CursorLine);
      } else {
        Song.At(Ed.CursorLine, Ed.CursorCol++) = static_cast<std::uint8_t>(c);
      }
      History.EndStep(Song, Ed);
    }
  }

  // Ins as the editor does it: columns up to 2996 move right, a filler column opens.
  void Ins() {
    History.BeginStep(StepKind::InsertColumn, Song, Ed);
    History.ShiftRight(Song, Ed.CursorCol, 1, 2996);
    for (int line = 1; line <= Song.LineCount; ++line) {
      std::uint8_t* cells = Song.Line(line);
      std::memmove(cells + Ed.CursorCol, cells + Ed.CursorCol - 1, 2996 - Ed.CursorCol);
      cells[Ed.CursorCol - 1] = Song.LineFiller(line);
    }
    if (Ed.CursorCol <= Song.SongLength && Song.SongLength < MaxColumns) ++Song.SongLength;
    History.EndStep(Song, Ed);
  }

  // Del: columns up to 2997 move left; column 2997 stays as it was.
  void Del() {
    History.BeginStep(StepKind::DeleteColumn, Song, Ed);
    History.ShiftLeft(Song, Ed.CursorCol, 1, 2997);
    for (int line = 1; line <= Song.LineCount; ++line) {
      std::uint8_t* cells = Song.Line(line);
      std::memmove(cells + Ed.CursorCol - 1, cells + Ed.CursorCol, 2997 - Ed.CursorCol);
    }
    if (Ed.CursorCol < Song.SongLength) --Song.SongLength;
    History.EndStep(Song, Ed);
  }

  // Ctrl-B: Ins, then the bar on the string lines, then right.
  void Bar() {
    History.BeginStep(StepKind::BarLine, Song, Ed);
    History.ShiftRight(Song, Ed.CursorCol, 1, 2996);
    for (int line = 1; line <= Song.LineCount; ++line) {
      std::uint8_t* cells = Song.Line(line);
      std::memmove(cells + Ed.CursorCol, cells + Ed.CursorCol - 1, 2996 - Ed.CursorCol);
      cells[Ed.CursorCol - 1] = Song.IsStringLine(line) ? BarLineChar : ' ';
    }
    if (Ed.CursorCol <= Song.SongLength) ++Song.SongLength;
    ++Ed.CursorCol;
    History.EndStep(Song, Ed);
  }

  ColumnBlock Copy(int first, int last) const { return CopyColumns(Song, first, last); }

  void Cut(int first, int last) {
    History.BeginStep(StepKind::Cut, Song, Ed);
    History.ShiftLeft(Song, first, last - first + 1, MaxColumns);
    DeleteColumns(Song, first, last);
    Go(Ed.CursorLine, first);
    History.EndStep(Song, Ed);
  }

  PasteResult PasteIns(const ColumnBlock& block) {
    if (CheckPasteInserting(Song, block, Ed.CursorCol) != PasteResult::Pasted)
      return CheckPasteInserting(Song, block, Ed.CursorCol);
    History.BeginStep(StepKind::Paste, Song, Ed);
    History.ShiftRight(Song, Ed.CursorCol, block.Columns, MaxColumns);
    const PasteResult r = PasteInserting(Song, block, Ed.CursorCol);
    History.EndStep(Song, Ed);
    return r;
  }

  PasteResult PasteOnTop(const ColumnBlock& block) {
    History.BeginStep(StepKind::PasteOver, Song, Ed);
    History.WatchColumns(Song, Ed.CursorCol, Ed.CursorCol + block.Columns - 1);
    const PasteResult r = PasteOver(Song, block, Ed.CursorCol);
    History.EndStep(Song, Ed);
    return r;
  }

  void Undo() {
    if (auto place = History.Undo(Song)) PutPlace(Ed, *place);
  }
  void Redo() {
    if (auto place = History.Redo(Song)) PutPlace(Ed, *place);
  }
};

// What undo must bring back: every cell of every line, the song length and the place.
struct Snapshot {
  std::vector<std::uint8_t> Cells;
  int SongLength;
  EditPlace Place;

  explicit Snapshot(const Desk& d)
      : Cells(&d.Song.TabGrid[0][0], &d.Song.TabGrid[0][0] + sizeof d.Song.TabGrid),
        SongLength(d.Song.SongLength),
        Place(PlaceOf(d.Ed)) {}
  bool operator==(const Snapshot&) const = default;
};

// Where the first difference is, for a failure message.
std::string Difference(const Snapshot& want, const Snapshot& got) {
  if (want.SongLength != got.SongLength)
    return "SongLength " + std::to_string(got.SongLength) + ", wanted " +
           std::to_string(want.SongLength);
  if (want.Place != got.Place)
    return "cursor " + std::to_string(got.Place.CursorLine) + ":" +
           std::to_string(got.Place.CursorCol) + " view " + std::to_string(got.Place.ViewLeft);
  for (std::size_t i = 0; i < want.Cells.size(); ++i)
    if (want.Cells[i] != got.Cells[i])
      return "line " + std::to_string(i / MaxColumns + 1) + " column " +
             std::to_string(i % MaxColumns + 1);
  return "no difference";
}

using Op = std::function<void(Desk&)>;

struct Sequence {
  const char* Name;
  std::vector<Op> Ops;
  int Steps;  // steps the history should hold after the sequence
};

std::vector<Sequence> Sequences() {
  auto block = std::make_shared<ColumnBlock>();
  auto go = [](int line, int col) { return [=](Desk& d) { d.Go(line, col); }; };
  auto type = [](std::string text) { return [=](Desk& d) { d.Type(text); }; };
  auto copy = [block](int first, int last) {
    return [=](Desk& d) { *block = d.Copy(first, last); };
  };
  auto pasteIns = [block](Desk& d) { EXPECT_EQ(d.PasteIns(*block), PasteResult::Pasted); };
  auto pasteOver = [block](Desk& d) { EXPECT_EQ(d.PasteOnTop(*block), PasteResult::Pasted); };
  return {
      {"TypingRunIsOneStep", {go(4, 5), type("5~7b(9)")}, 1},
      {"TypingOnTwoLines", {go(4, 5), type("57"), go(5, 5), type("88")}, 2},
      {"BackspaceInATypingRun", {go(3, 2), type("lyrx\b\bic")}, 1},
      {"TypingBeyondTheSong", {go(4, 60), type("12"), go(4, 1), type("0")}, 2},
      {"InsAndDel",
       {go(4, 3), [](Desk& d) { d.Ins(); }, go(6, 10), [](Desk& d) { d.Del(); },
        [](Desk& d) { d.Del(); }},
       3},
      {"BarsBetweenNotes",
       {go(4, 1), type("0-3-5"), [](Desk& d) { d.Bar(); }, type("7"), [](Desk& d) { d.Bar(); }},
       4},
      {"CutAndPasteBack",
       {go(4, 5), type("3-5-7"), copy(5, 12), [](Desk& d) { d.Cut(5, 12); }, go(4, 20), pasteIns},
       3},
      {"PasteOverAtTheEndOfTheSong", {copy(1, 15), go(6, 35), pasteOver, go(6, 70), pasteOver}, 2},
      {"PasteInsertingBeyondTheSong", {copy(1, 10), go(1, 100), pasteIns}, 1},
      {"PasteNearTheLastCursorColumn",
       {copy(1, 4), go(4, 2995), pasteIns, go(4, 2990), [](Desk& d) { d.Del(); }},
       2},
      {"CutAtTheEndOfTheStaff", {go(5, 2990), [](Desk& d) { d.Cut(2980, 3000); }}, 1},
      {"UndoneStepsGiveWayToANewOne",
       {go(4, 5), type("1"), go(4, 9), type("2"), [](Desk& d) { d.Undo(); }, go(4, 20), type("3")},
       2},
  };
}

class HistorySequence : public ::testing::TestWithParam<Sequence> {};

// Every step taken back brings back the state before it exactly, cursor and view
// included; every step redone the state after it; the history ends where it began.
TEST_P(HistorySequence, UndoAllGivesTheStartAndRedoAllTheEnd) {
  Desk d;
  const Snapshot start(d);
  struct Recorded {
    Snapshot Before, After;
  };
  std::vector<Recorded> steps;
  for (const Op& op : GetParam().Ops) {
    const Snapshot before(d);
    const int count = d.History.UndoCount();
    op(d);
    if (d.History.UndoCount() == count + 1)
      steps.push_back({before, Snapshot(d)});
    else if (d.History.UndoCount() == count - 1)
      steps.pop_back();
  }
  ASSERT_EQ(d.History.StepCount(), GetParam().Steps);
  ASSERT_EQ(static_cast<int>(steps.size()), GetParam().Steps);

  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    d.Undo();
    const Snapshot now(d);
    ASSERT_TRUE(now == it->Before) << Difference(it->Before, now);
  }
  EXPECT_FALSE(d.History.CanUndo());
  EXPECT_EQ(Snapshot(d).Cells, start.Cells);
  EXPECT_EQ(d.Song.SongLength, start.SongLength);
  EXPECT_TRUE(d.History.AtSaved());
  for (const Recorded& r : steps) {
    d.Redo();
    const Snapshot now(d);
    ASSERT_TRUE(now == r.After) << Difference(r.After, now);
  }
  EXPECT_FALSE(d.History.CanRedo());
  EXPECT_FALSE(d.History.AtSaved());
}

INSTANTIATE_TEST_SUITE_P(History, HistorySequence, ::testing::ValuesIn(Sequences()),
                         [](const ::testing::TestParamInfo<Sequence>& i) {
                           return std::string(i.param.Name);
                         });

// Many commands at random places, each undone and redone against the snapshot taken
// before and after it.
TEST(History, RandomCommandsUndoAndRedoExactly) {
  Desk d;
  std::mt19937 rng(20240);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  ColumnBlock block = d.Copy(1, 30);
  std::vector<Snapshot> befores;
  for (int i = 0; i < 400; ++i) {
    const int steps = d.History.UndoCount();
    d.Go(pick(1, 8), pick(0, 9) == 0 ? pick(1, 2995) : pick(1, 200));
    const Snapshot before(d);
    switch (pick(0, 6)) {
      case 0:
      case 1:
        d.Type(std::string(static_cast<std::size_t>(pick(1, 5)), static_cast<char>(pick(33, 126))));
        break;
      case 2:
        d.Ins();
        break;
      case 3:
        d.Del();
        break;
      case 4: {
        const int first = pick(1, 2990);
        block = d.Copy(first, first + pick(0, 40));
        d.Cut(first, first + pick(0, 9));
        break;
      }
      case 5:
        d.PasteIns(block);
        break;
      case 6:
        d.PasteOnTop(block);
        break;
    }
    if (d.History.UndoCount() == steps) continue;  // refused, or nothing changed
    ASSERT_EQ(d.History.UndoCount(), steps + 1);
    const Snapshot after(d);
    d.Undo();
    const Snapshot back(d);
    ASSERT_TRUE(back == before) << "step " << i << ": " << Difference(before, back);
    d.Redo();
    const Snapshot again(d);
    ASSERT_TRUE(again == after) << "step " << i << ": " << Difference(after, again);
    befores.push_back(before);
  }
  EXPECT_GT(befores.size(), 300u);
  for (auto it = befores.rbegin(); it != befores.rend(); ++it) {
    d.Undo();
    const Snapshot now(d);
    ASSERT_TRUE(now == *it) << Difference(*it, now);
  }
  EXPECT_TRUE(d.History.AtSaved());
}

TEST(History, TypingJoinsOnlyWhatTheCallerContinues) {
  Desk d;
  d.Go(4, 5);
  d.Type("12", false);
  EXPECT_EQ(d.History.StepCount(), 2);
  d.Type("34");
  EXPECT_EQ(d.History.StepCount(), 2);  // joined to the last key typed
  d.Ins();
  d.Type("5");
  EXPECT_EQ(d.History.StepCount(), 4);  // a column command ends the run
  d.Undo();
  d.Type("6");
  EXPECT_EQ(d.History.StepCount(), 4);  // nor does a run go on after an undo
  d.Undo();
  d.Redo();
  d.Type("7");
  EXPECT_EQ(d.History.StepCount(), 5);  // or a redo
  // Backspaces make a run of their own.
  auto erase = [&d] {
    d.History.BeginStep(StepKind::Erase, d.Song, d.Ed, true);
    d.History.WatchCells(d.Song, d.Ed.CursorLine, d.Ed.CursorCol - 1, d.Ed.CursorCol);
    d.Song.At(d.Ed.CursorLine, --d.Ed.CursorCol) = '-';
    d.History.EndStep(d.Song, d.Ed);
  };
  erase();
  erase();
  EXPECT_EQ(d.History.StepCount(), 6);
  d.Type("8");
  EXPECT_EQ(d.History.StepCount(), 7);
  EXPECT_EQ(d.History.UndoCount(), 7);
}

// A run of typing saved half way is two steps, so undo can stop at the saved state.
TEST(History, SavingInATypingRunSplitsIt) {
  Desk d;
  d.Go(4, 5);
  d.Type("12");
  d.History.MarkSaved();
  d.Type("34");
  EXPECT_EQ(d.History.StepCount(), 2);
  EXPECT_FALSE(d.History.AtSaved());
  d.Undo();
  EXPECT_TRUE(d.History.AtSaved());
  EXPECT_EQ(d.Song.At(4, 7), '-');
  EXPECT_EQ(d.Song.At(4, 6), '2');
}

// The saved marker through undo, redo, new changes and save, as the `*` shows it.
TEST(History, SavedMarker) {
  struct Case {
    const char* Name;
    std::string Script;  // t type, i Ins, s save, u undo, r redo
    bool AtSaved;
  };
  const Case cases[] = {
      {"fresh", "", true},
      {"changed", "t", false},
      {"undoneToTheStart", "tiuu", true},
      {"redonePastTheStart", "tiuur", false},
      {"savedThenUndone", "tisu", false},
      {"savedUndoneRedone", "tisur", true},
      {"savedUndoneTwiceRedoneTwice", "tisuurr", true},
      {"savedThenChanged", "tisi", false},
      {"savedChangedUndone", "tisiu", true},
      // The saved state lay in the undone steps: a new change puts it out of reach.
      {"savedStateReplaced", "tisuuiur", false},
      {"savedStateReplacedUndoneAll", "tisuuiu", false},
      {"savedAgain", "tisuuis", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Desk d;
    int col = 5;
    for (char k : std::string_view(c.Script)) {
      switch (k) {
        case 't':
          d.Go(4, col);
          d.Type("5", false);
          col += 3;
          break;
        case 'i':
          d.Ins();
          break;
        case 's':
          d.History.MarkSaved();
          break;
        case 'u':
          d.Undo();
          break;
        case 'r':
          d.Redo();
          break;
        default:
          break;
      }
    }
    EXPECT_EQ(d.History.AtSaved(), c.AtSaved);
  }
}

TEST(History, AStepThatChangesNothingLeavesTheHistoryAsItWas) {
  Desk d;
  d.Go(4, 5);
  d.Type("5", false);
  d.Undo();
  // Space on a dash: the cell does not change.
  d.History.BeginStep(StepKind::Typing, d.Song, d.Ed);
  d.History.WatchCells(d.Song, 4, 1, 10);
  d.Song.At(4, 2) = '-';
  EXPECT_FALSE(d.History.EndStep(d.Song, d.Ed));
  EXPECT_TRUE(d.History.CanRedo());
  EXPECT_TRUE(d.History.AtSaved());
}

TEST(History, TheOldestStepsGoPastTheStepLimit) {
  Desk d(History(5));
  const Snapshot start(d);
  std::vector<Snapshot> states;
  for (int i = 0; i < 8; ++i) {
    d.Go(4, 3 + 3 * i);
    d.Type("7", false);
    states.emplace_back(d);
  }
  EXPECT_EQ(d.History.StepCount(), 5);
  while (d.History.CanUndo()) d.Undo();
  EXPECT_EQ(d.History.UndoCount(), 0);
  // Undo stops at the state after the three dropped steps, and the saved state (the
  // start) is out of reach.
  const Snapshot oldest(d);
  EXPECT_EQ(oldest.Cells, states[2].Cells);
  EXPECT_FALSE(Snapshot(d) == start);
  EXPECT_FALSE(d.History.AtSaved());
}

TEST(History, TheOldestStepsGoPastTheMemoryLimit) {
  constexpr std::size_t Limit = 64 * 1024;
  Desk d(History(History::DefaultMaxSteps, Limit));
  const ColumnBlock big = d.Copy(1, 1000);  // 8 lines of 1000 columns
  d.History.MarkSaved();
  for (int i = 0; i < 12; ++i) {
    d.Go(1, 1 + i);
    d.PasteOnTop(big);
    ASSERT_LE(d.History.MemoryBytes(), Limit);
  }
  EXPECT_LT(d.History.StepCount(), 12);
  EXPECT_GT(d.History.StepCount(), 1);
  EXPECT_FALSE(d.History.AtSaved());
  const int kept = d.History.StepCount();
  for (int i = 0; i < kept; ++i) d.Undo();
  EXPECT_FALSE(d.History.CanUndo());
}

// A typing step stores its few cells, not the line: ten thousand of them stay far below
// the memory limit and all of them are kept.
TEST(History, TenThousandTypingStepsAreKept) {
  Desk d;
  for (int i = 0; i < 10000; ++i) {
    d.Go(4 + i % 5, 1 + (i * 3) % 2990);
    const char note[] = {static_cast<char>('0' + i % 10), static_cast<char>('0' + i % 7), 0};
    d.Type(note, false);  // each key its own step
  }
  EXPECT_EQ(d.History.StepCount(), History::DefaultMaxSteps);
  EXPECT_LT(d.History.MemoryBytes(), std::size_t{4} << 20);
}

TEST(History, ClearStartsAfresh) {
  Desk d;
  d.Go(4, 5);
  d.Type("5", false);
  d.History.Clear(false);
  EXPECT_FALSE(d.History.CanUndo());
  EXPECT_FALSE(d.History.AtSaved());
  EXPECT_EQ(d.History.MemoryBytes(), 0u);
  d.History.MarkSaved();
  EXPECT_TRUE(d.History.AtSaved());
}

}  // namespace
}  // namespace fq
