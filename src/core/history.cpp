#include "core/history.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace fq {
namespace {

// What an allocation of n bytes takes from the heap: glibc's chunks carry an 8-byte
// header, come in 16-byte steps and are never below 32 bytes.
constexpr std::size_t HeapBlock(std::size_t n) {
  return n == 0 ? 0 : std::max<std::size_t>(32, (n + 8 + 15) / 16 * 16);
}

// Two runs of one line this close together become one: the cells between cost less than
// a second run does.
constexpr int JoinGap = 8;

}  // namespace

namespace {

bool Joins(StepKind kind) {
  return kind == StepKind::Typing || kind == StepKind::Erase;
}

}  // namespace

EditPlace PlaceOf(const EditorState& ed) {
  return {ed.CursorCol, ed.CursorLine, ed.ViewLeft, ed.TechniqueMode, ed.TechniqueRepeat};
}

void PutPlace(EditorState& ed, const EditPlace& place) {
  ed.CursorCol = place.CursorCol;
  ed.CursorLine = place.CursorLine;
  ed.ViewLeft = place.ViewLeft;
  ed.TechniqueMode = static_cast<std::uint8_t>(place.TechniqueMode);
  ed.TechniqueRepeat = static_cast<std::uint8_t>(place.TechniqueRepeat);
}

History::History(int maxSteps, std::size_t maxBytes)
    : MaxSteps_(std::max(1, maxSteps)), MaxBytes_(maxBytes) {}

void History::Clear(bool saved) {
  Steps_.clear();
  Pos_ = 0;
  Base_ = 0;
  SavedAt_ = saved ? 0 : -1;
  Bytes_ = 0;
  Open_ = false;
  Joined_ = false;
  Joinable_ = false;
  Work_ = Step{};
  Watch_ = Watch{};
  PendingShift_ = -1;
}

void History::BeginStep(StepKind kind, const Song& song, const EditorState& ed, bool continuesRun) {
  if (Open_) EndStep(song, ed);
  Open_ = true;
  Watch_ = Watch{};
  PendingShift_ = -1;
  Joined_ = continuesRun && Joins(kind) && Joinable_ && Pos_ == StepCount() && !Steps_.empty() &&
            Steps_.back().Kind == kind && !AtSaved();
  if (Joined_) {
    Work_ = std::move(Steps_.back());
    Steps_.pop_back();
    --Pos_;
    Bytes_ -= Footprint(Work_);
    return;
  }
  Work_ = Step{};
  Work_.Kind = kind;
  Work_.Before = PlaceOf(ed);
  Work_.LengthBefore = song.SongLength;
}

void History::WatchCells(const Song& song, int line, int first, int last) {
  if (!Open_) return;
  Settle(song);
  first = std::max(first, 1);
  last = std::min(last, MaxColumns);
  if (line < 1 || line > MaxLines || first > last) return;
  Watch_.FirstLine = Watch_.LastLine = line;
  Watch_.Col = first;
  Watch_.Width = last - first + 1;
  const std::uint8_t* cells = song.Line(line) + (first - 1);
  Watch_.Before.assign(cells, cells + Watch_.Width);
}

void History::WatchColumns(const Song& song, int first, int last) {
  if (!Open_) return;
  Settle(song);
  first = std::max(first, 1);
  last = std::min(last, MaxColumns);
  const int lines = std::clamp<int>(song.LineCount, 0, MaxLines);
  if (first > last || lines == 0) return;
  Watch_.FirstLine = 1;
  Watch_.LastLine = lines;
  Watch_.Col = first;
  Watch_.Width = last - first + 1;
  Watch_.Before.clear();
  Watch_.Before.reserve(static_cast<std::size_t>(lines * Watch_.Width));
  for (int line = 1; line <= lines; ++line) {
    const std::uint8_t* cells = song.Line(line) + (first - 1);
    Watch_.Before.insert(Watch_.Before.end(), cells, cells + Watch_.Width);
  }
}

void History::ShiftRight(const Song& song, int col, int count, int lastCol) {
  RecordShift(ChangeType::ShiftRight, song, col, count, lastCol);
}

void History::ShiftLeft(const Song& song, int col, int count, int lastCol) {
  RecordShift(ChangeType::ShiftLeft, song, col, count, lastCol);
}

// A shift keeps the cells it pushes off its range: past lastCol for one to the right, the
// removed columns from col for one to the left.
void History::RecordShift(ChangeType type, const Song& song, int col, int count, int lastCol) {
  if (!Open_) return;
  Settle(song);
  lastCol = std::min(lastCol, MaxColumns);
  if (col < 1 || col > lastCol || count < 1) return;
  count = std::min(count, lastCol - col + 1);
  const int lines = std::clamp<int>(song.LineCount, 0, MaxLines);
  Change c{type,
           static_cast<std::uint8_t>(lines),
           static_cast<std::int16_t>(col),
           static_cast<std::int16_t>(count),
           static_cast<std::int16_t>(lastCol),
           static_cast<std::uint32_t>(Work_.Bytes.size())};
  const int firstKept = type == ChangeType::ShiftRight ? lastCol - count : col - 1;
  for (int line = 1; line <= lines; ++line) {
    const std::uint8_t* kept = song.Line(line) + firstKept;
    Work_.Bytes.insert(Work_.Bytes.end(), kept, kept + count);
  }
  PendingShift_ = static_cast<int>(Work_.Changes.size());
  Work_.Changes.push_back(c);
}

// Reads the result of the declaration before: the watched cells that changed, or the
// columns a shift brought in.
void History::Settle(const Song& song) {
  if (PendingShift_ >= 0) {
    const Change& c = Work_.Changes[static_cast<std::size_t>(PendingShift_)];
    const int from = c.Type == ChangeType::ShiftRight ? c.Col : c.LastCol - c.Count + 1;
    for (int line = 1; line <= c.Line; ++line) {
      const std::uint8_t* in = song.Line(line) + (from - 1);
      Work_.Bytes.insert(Work_.Bytes.end(), in, in + c.Count);
    }
    PendingShift_ = -1;
  }
  SettleWatch(song);
}

void History::SettleWatch(const Song& song) {
  if (Watch_.Width == 0) return;
  const int width = Watch_.Width;
  for (int line = Watch_.FirstLine; line <= Watch_.LastLine; ++line) {
    const std::uint8_t* before =
        Watch_.Before.data() + static_cast<std::size_t>((line - Watch_.FirstLine) * width);
    const std::uint8_t* now = song.Line(line) + (Watch_.Col - 1);
    int first = 0;
    while (first < width && before[first] == now[first]) ++first;
    if (first == width) continue;
    int last = width - 1;
    while (before[last] == now[last]) --last;
    AddCells(song, Work_, line, Watch_.Col + first, Watch_.Col + last, before + first);
  }
  Watch_.Width = 0;
}

// Adds the run first..last of a line whose old bytes are before; the new ones are the
// song's. A run next to the step's last run on the same line is joined to it.
void History::AddCells(const Song& song, Step& step, int line, int first, int last,
                       const std::uint8_t* before) {
  const std::uint8_t* cells = song.Line(line);
  if (!step.Changes.empty()) {
    Change& prev = step.Changes.back();
    const int prevLast = prev.Col + prev.Count - 1;
    if (prev.Type == ChangeType::Cells && prev.Line == line && first <= prevLast + 1 + JoinGap &&
        last >= prev.Col - 1 - JoinGap) {
      const int from = std::min<int>(first, prev.Col);
      const int to = std::max(last, prevLast);
      const int n = to - from + 1;
      // The old bytes of the joined run: the earlier run's old bytes where it has them, then
      // this run's, and the untouched cells between as they stand.
      std::vector<std::uint8_t> old(cells + (from - 1), cells + to);
      std::memcpy(old.data() + (first - from), before, static_cast<std::size_t>(last - first + 1));
      std::memcpy(old.data() + (prev.Col - from), step.Bytes.data() + prev.Offset,
                  static_cast<std::size_t>(prev.Count));
      step.Bytes.resize(prev.Offset);
      step.Bytes.insert(step.Bytes.end(), old.begin(), old.end());
      step.Bytes.insert(step.Bytes.end(), cells + (from - 1), cells + to);
      prev.Col = static_cast<std::int16_t>(from);
      prev.Count = static_cast<std::int16_t>(n);
      return;
    }
  }
  const int n = last - first + 1;
  step.Changes.push_back({ChangeType::Cells, static_cast<std::uint8_t>(line),
                          static_cast<std::int16_t>(first), static_cast<std::int16_t>(n), 0,
                          static_cast<std::uint32_t>(step.Bytes.size())});
  step.Bytes.insert(step.Bytes.end(), before, before + n);
  step.Bytes.insert(step.Bytes.end(), cells + (first - 1), cells + last);
}

bool History::EndStep(const Song& song, const EditorState& ed) {
  if (!Open_) return false;
  Settle(song);
  Open_ = false;
  Watch_ = Watch{};
  Work_.After = PlaceOf(ed);
  Work_.LengthAfter = song.SongLength;
  const bool changed = !Work_.Changes.empty() || Work_.LengthAfter != Work_.LengthBefore;
  if (!changed && !Joined_) {
    Work_ = Step{};
    return false;
  }
  if (Pos_ < StepCount()) {
    // A new change after undo: the undone steps can no longer be redone.
    for (int i = Pos_; i < StepCount(); ++i)
      Bytes_ -= Footprint(Steps_[static_cast<std::size_t>(i)]);
    Steps_.erase(Steps_.begin() + Pos_, Steps_.end());
    if (SavedAt_ > Base_ + Pos_) SavedAt_ = -1;
  }
  Work_.Changes.shrink_to_fit();
  Work_.Bytes.shrink_to_fit();
  Bytes_ += Footprint(Work_);
  Joinable_ = Joins(Work_.Kind);
  Steps_.push_back(std::move(Work_));
  Work_ = Step{};
  ++Pos_;
  Joined_ = false;
  while (StepCount() > 1 && (StepCount() > MaxSteps_ || Bytes_ > MaxBytes_)) DropOldest();
  return true;
}

void History::DropOldest() {
  Bytes_ -= Footprint(Steps_.front());
  Steps_.pop_front();
  ++Base_;
  --Pos_;
  if (SavedAt_ < Base_) SavedAt_ = -1;
}

std::size_t History::Footprint(const Step& step) {
  return sizeof(Step) + HeapBlock(step.Changes.capacity() * sizeof(Change)) +
         HeapBlock(step.Bytes.capacity());
}

std::optional<EditPlace> History::Undo(Song& song) {
  if (Open_ || !CanUndo()) return std::nullopt;
  const Step& step = Steps_[static_cast<std::size_t>(--Pos_)];
  ApplyBack(song, step);
  Joinable_ = false;
  return step.Before;
}

std::optional<EditPlace> History::Redo(Song& song) {
  if (Open_ || !CanRedo()) return std::nullopt;
  const Step& step = Steps_[static_cast<std::size_t>(Pos_++)];
  ApplyForward(song, step);
  Joinable_ = false;
  return step.After;
}

std::optional<StepKind> History::NextUndo() const {
  if (!CanUndo()) return std::nullopt;
  return Steps_[static_cast<std::size_t>(Pos_ - 1)].Kind;
}

std::optional<StepKind> History::NextRedo() const {
  if (!CanRedo()) return std::nullopt;
  return Steps_[static_cast<std::size_t>(Pos_)].Kind;
}

void History::MarkSaved() {
  SavedAt_ = Base_ + Pos_;
  Joinable_ = false;
}

namespace {

// Moves columns from..from+n-1 of a line to start at column to.
void MoveCells(std::uint8_t* line, int from, int to, int n) {
  if (n > 0) std::memmove(line + (to - 1), line + (from - 1), static_cast<std::size_t>(n));
}

void PutCells(std::uint8_t* line, int col, const std::uint8_t* bytes, int n) {
  std::memcpy(line + (col - 1), bytes, static_cast<std::size_t>(n));
}

}  // namespace

void History::ApplyBack(Song& song, const Step& step) {
  for (auto it = step.Changes.rbegin(); it != step.Changes.rend(); ++it) {
    const Change& c = *it;
    const std::uint8_t* bytes = step.Bytes.data() + c.Offset;
    const int kept = c.LastCol - c.Col + 1 - c.Count;
    switch (c.Type) {
      case ChangeType::Cells:
        PutCells(song.Line(c.Line), c.Col, bytes, c.Count);
        break;
      case ChangeType::ShiftRight:
        for (int line = 1; line <= c.Line; ++line) {
          std::uint8_t* cells = song.Line(line);
          MoveCells(cells, c.Col + c.Count, c.Col, kept);
          PutCells(cells, c.LastCol - c.Count + 1, bytes + (line - 1) * c.Count, c.Count);
        }
        break;
      case ChangeType::ShiftLeft:
        for (int line = 1; line <= c.Line; ++line) {
          std::uint8_t* cells = song.Line(line);
          MoveCells(cells, c.Col, c.Col + c.Count, kept);
          PutCells(cells, c.Col, bytes + (line - 1) * c.Count, c.Count);
        }
        break;
    }
  }
  song.SongLength = step.LengthBefore;
}

void History::ApplyForward(Song& song, const Step& step) {
  for (const Change& c : step.Changes) {
    const std::uint8_t* bytes = step.Bytes.data() + c.Offset;
    const int kept = c.LastCol - c.Col + 1 - c.Count;
    const std::uint8_t* in = bytes + c.Line * c.Count;  // a shift's second half
    switch (c.Type) {
      case ChangeType::Cells:
        PutCells(song.Line(c.Line), c.Col, bytes + c.Count, c.Count);
        break;
      case ChangeType::ShiftRight:
        for (int line = 1; line <= c.Line; ++line) {
          std::uint8_t* cells = song.Line(line);
          MoveCells(cells, c.Col, c.Col + c.Count, kept);
          PutCells(cells, c.Col, in + (line - 1) * c.Count, c.Count);
        }
        break;
      case ChangeType::ShiftLeft:
        for (int line = 1; line <= c.Line; ++line) {
          std::uint8_t* cells = song.Line(line);
          MoveCells(cells, c.Col + c.Count, c.Col, kept);
          PutCells(cells, c.LastCol - c.Count + 1, in + (line - 1) * c.Count, c.Count);
        }
        break;
    }
  }
  song.SongLength = step.LengthAfter;
}

}  // namespace fq
