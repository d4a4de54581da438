#include "core/history.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace fq {
namespace {

// What an allocation of n bytes takes from the heap: glibc's chunks carry an 8-byte
// header, come in 16-byte steps and are never below 32 bytes.
constexpr std::size_t HeapBlock(std::size_t n) {
  return n == 0 ? 0 : std::max<std::size_t>(32, (n + 8 + 15) / 16 * 16);
}

// What a string holds within itself, without a block of its own.
const std::size_t InlineBytes = std::string().capacity();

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
  std::vector<Step>().swap(Ring_);
  Head_ = 0;
  Count_ = 0;
  Pos_ = 0;
  Base_ = 0;
  SavedAt_ = saved ? 0 : -1;
  HeapBytes_ = 0;
  Open_ = false;
  Joinable_ = false;
  Work_ = Step{};
  Watch_.Width = 0;
  PendingShift_ = std::string::npos;
}

void History::BeginStep(StepKind kind, const Song& song, const EditorState& ed, bool continuesRun) {
  if (Open_) EndStep(song, ed);
  Open_ = true;
  Continues_ = continuesRun;
  Watch_.Width = 0;
  PendingShift_ = std::string::npos;
  Work_.Kind = kind;
  Work_.Before = Pack(ed);
  Work_.LengthBefore = static_cast<std::int16_t>(song.SongLength);
  Work_.Data.clear();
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
  if (Watch_.Width == RunCells) {
    std::memcpy(Watch_.Small, cells, RunCells);
    return;
  }
  if (Watch_.Before.size() < static_cast<std::size_t>(Watch_.Width))
    Watch_.Before.resize(static_cast<std::size_t>(Watch_.Width));
  std::memcpy(Watch_.Before.data(), cells, static_cast<std::size_t>(Watch_.Width));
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
  const auto width = static_cast<std::size_t>(Watch_.Width);
  if (Watch_.Before.size() < lines * width) Watch_.Before.resize(lines * width);
  for (int line = 1; line <= lines; ++line)
    std::memcpy(Watch_.Before.data() + (line - 1) * width, song.Line(line) + (first - 1), width);
}

namespace {

// Makes room for n more bytes at the end of data and gives where they go.
std::uint8_t* Grow(std::string& data, std::size_t n) {
  const std::size_t at = data.size();
  data.resize(at + n);
  return reinterpret_cast<std::uint8_t*>(data.data() + at);
}

// Columns col..col+count-1 of lines 1..lines, one line after another.
void CopyColumns(std::uint8_t* out, const Song& song, int lines, int col, int count) {
  for (int line = 1; line <= lines; ++line, out += count)
    std::memcpy(out, song.Line(line) + (col - 1), static_cast<std::size_t>(count));
}

}  // namespace

History::Change History::ChangeAt(const Step& step, std::size_t offset) {
  Change c;
  std::memcpy(&c, step.Data.data() + offset, sizeof c);
  return c;
}

std::size_t History::LastChange(const Step& step) {
  std::size_t last = std::string::npos;
  for (std::size_t at = 0; at < step.Data.size(); at += ChangeAt(step, at).Size()) last = at;
  return last;
}

void History::ShiftRight(const Song& song, int col, int count, int lastCol) {
  Shift(song, ChangeType::ShiftRight, col, count, lastCol);
}

void History::ShiftLeft(const Song& song, int col, int count, int lastCol) {
  Shift(song, ChangeType::ShiftLeft, col, count, lastCol);
}

// Keeps what a shift is about to remove: the columns it pushes out on the right, or the
// ones it takes away. What it brings in is read when the history settles.
void History::Shift(const Song& song, ChangeType type, int col, int count, int lastCol) {
  if (!Open_) return;
  Settle(song);
  lastCol = std::min(lastCol, MaxColumns);
  if (col < 1 || col > lastCol || count < 1) return;
  count = std::min(count, lastCol - col + 1);
  const int lines = std::clamp<int>(song.LineCount, 0, MaxLines);
  const Change c{type, static_cast<std::uint8_t>(lines), static_cast<std::int16_t>(col),
                 static_cast<std::int16_t>(count), static_cast<std::int16_t>(lastCol)};
  PendingShift_ = Work_.Data.size();
  Work_.Data.reserve(PendingShift_ + c.Size());
  std::uint8_t* out = Grow(Work_.Data, sizeof c + static_cast<std::size_t>(lines * count));
  std::memcpy(out, &c, sizeof c);
  CopyColumns(out + sizeof c, song, lines,
              type == ChangeType::ShiftRight ? lastCol - count + 1 : col, count);
}

// Reads the result of the declaration before: the watched cells that changed, or the
// columns a shift brought in.
void History::SettleNow(const Song& song) {
  if (PendingShift_ != std::string::npos) {
    const Change c = ChangeAt(Work_, PendingShift_);
    const int from = c.Type == ChangeType::ShiftRight ? c.Col : c.LastCol - c.Count + 1;
    CopyColumns(Grow(Work_.Data, static_cast<std::size_t>(c.Line * c.Count)), song, c.Line, from,
                c.Count);
    PendingShift_ = std::string::npos;
  }
  SettleWatch(song);
}

void History::SettleWatch(const Song& song) {
  if (Watch_.Width == 0) return;
  const int width = Watch_.Width;
  if (Watch_.FirstLine == Watch_.LastLine && width == RunCells) {
    // The eight cells about the cursor that most keys watch: compared as one word, and kept
    // whole in the step, the cells that did not change with the rest; putting those back
    // on undo or redo changes nothing.
    const std::uint8_t* now = song.Line(Watch_.FirstLine) + (Watch_.Col - 1);
    std::uint64_t was, is;
    std::memcpy(&was, Watch_.Small, sizeof was);
    std::memcpy(&is, now, sizeof is);
    Watch_.Width = 0;
    if (was == is) return;
    if (!Work_.Empty()) {
      AddCells(Work_, song, Watch_.FirstLine, Watch_.Col, Watch_.Col + RunCells - 1, Watch_.Small);
      return;
    }
    Run& run = Work_.Cells;
    run.Line = static_cast<std::uint8_t>(Watch_.FirstLine);
    run.Col = static_cast<std::int16_t>(Watch_.Col);
    run.Count = RunCells;
    std::memcpy(run.Old, Watch_.Small, RunCells);
    std::memcpy(run.New, now, RunCells);
    return;
  }
  for (int line = Watch_.FirstLine; line <= Watch_.LastLine; ++line) {
    const std::uint8_t* before =
        Watch_.Before.data() + static_cast<std::size_t>((line - Watch_.FirstLine) * width);
    const std::uint8_t* now = song.Line(line) + (Watch_.Col - 1);
    if (std::memcmp(before, now, static_cast<std::size_t>(width)) == 0) continue;
    int first = 0;
    while (before[first] == now[first]) ++first;
    int last = width - 1;
    while (before[last] == now[last]) --last;
    AddCells(Work_, song, line, Watch_.Col + first, Watch_.Col + last, before + first);
  }
  Watch_.Width = 0;
}

// Adds to step the run first..last of a line whose old bytes are before; the new ones are
// the song's. A run next to the step's last change, a run of the same line, is joined to it.
void History::AddCells(Step& step, const Song& song, int line, int first, int last,
                       const std::uint8_t* before) {
  Spill(step);
  const std::uint8_t* cells = song.Line(line);
  const std::size_t at = LastChange(step);
  if (at != std::string::npos) {
    const Change prev = ChangeAt(step, at);
    const int prevLast = prev.Col + prev.Count - 1;
    if (prev.Type == ChangeType::Cells && prev.Line == line && first <= prevLast + 1 + JoinGap &&
        last >= prev.Col - 1 - JoinGap) {
      const int from = std::min<int>(first, prev.Col);
      const int to = std::max(last, prevLast);
      const int n = to - from + 1;
      // The old bytes of the joined run: the earlier run's old bytes where it has them, then
      // this run's, and the untouched cells between as they stand; the new ones as the
      // song has them now.
      if (from == prev.Col) {
        // Typing on to the right, the common case: the run grows in place.
        const int added = n - prev.Count;
        Grow(step.Data, 2 * static_cast<std::size_t>(added));
        auto* run = reinterpret_cast<std::uint8_t*>(step.Data.data() + at + sizeof(Change));
        std::memcpy(run + prev.Count, cells + prevLast, static_cast<std::size_t>(added));
        if (last > prevLast) {
          const int overlap = std::max(first, prevLast + 1);
          std::memcpy(run + (overlap - from), before + (overlap - first),
                      static_cast<std::size_t>(last - overlap + 1));
        }
        std::memcpy(run + n, cells + (from - 1), static_cast<std::size_t>(n));
        const Change grown{ChangeType::Cells, prev.Line, prev.Col, static_cast<std::int16_t>(n), 0};
        std::memcpy(step.Data.data() + at, &grown, sizeof grown);
        return;
      }
      Scratch_.assign(cells + (from - 1), cells + to);
      std::memcpy(Scratch_.data() + (first - from), before,
                  static_cast<std::size_t>(last - first + 1));
      std::memcpy(Scratch_.data() + (prev.Col - from), step.Data.data() + at + sizeof(Change),
                  static_cast<std::size_t>(prev.Count));
      step.Data.resize(at);
      AddRun(step, line, from, n, Scratch_.data(), cells + (from - 1));
      return;
    }
  }
  AddRun(step, line, first, last - first + 1, before, cells + (first - 1));
}

// Appends a run of n cells of a line from col, its old and its new bytes.
void History::AddRun(Step& step, int line, int col, int n, const std::uint8_t* old,
                     const std::uint8_t* now) {
  const Change c{ChangeType::Cells, static_cast<std::uint8_t>(line), static_cast<std::int16_t>(col),
                 static_cast<std::int16_t>(n), 0};
  std::uint8_t* out = Grow(step.Data, c.Size());
  std::memcpy(out, &c, sizeof c);
  std::memcpy(out + sizeof c, old, static_cast<std::size_t>(n));
  std::memcpy(out + sizeof c + n, now, static_cast<std::size_t>(n));
}

// Moves a step's inline run into its Data, as its first change, for a change that has to
// be joined to it or come after it.
void History::Spill(Step& step) {
  Run& run = step.Cells;
  if (run.Line == 0) return;
  const Change c{ChangeType::Cells, run.Line, run.Col, run.Count, 0};
  const std::size_t size = c.Size();
  const std::size_t rest = step.Data.size();
  Grow(step.Data, size);
  auto* out = reinterpret_cast<std::uint8_t*>(step.Data.data());
  std::memmove(out + size, out, rest);
  std::memcpy(out, &c, sizeof c);
  std::memcpy(out + sizeof c, run.Old, run.Count);
  std::memcpy(out + sizeof c + run.Count, run.New, run.Count);
  run.Line = 0;
}

// The open step goes on the newest one, a step of the same run: its changes are joined to
// the newest's and the newest takes its last place.
void History::JoinNewest(const Song& song) {
  Step& newest = At(Count_ - 1);
  HeapBytes_ -= HeapBytesOf(newest);
  if (const Run& run = Work_.Cells; run.Line != 0) {
    AddCells(newest, song, run.Line, run.Col, run.Col + run.Count - 1, run.Old);
    Work_.Cells.Line = 0;
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(Work_.Data.data());
  for (std::size_t at = 0; at < Work_.Data.size();) {
    const Change c = ChangeAt(Work_, at);
    if (c.Type == ChangeType::Cells)
      AddCells(newest, song, c.Line, c.Col, c.Col + c.Count - 1, data + at + sizeof(Change));
    else
      newest.Data.append(Work_.Data, at, c.Size());
    at += c.Size();
  }
  newest.After = Work_.After;
  newest.LengthAfter = Work_.LengthAfter;
  HeapBytes_ += HeapBytesOf(newest);
  Work_.Data.clear();
}

bool History::EndStep(const Song& song, const EditorState& ed) {
  if (!Open_) return false;
  // Most keys that change nothing: their eight cells as they were, the song as long.
  if (Watch_.Width == RunCells && PendingShift_ == std::string::npos && Work_.Empty() &&
      !Continues_ && song.SongLength == Work_.LengthBefore &&
      std::memcmp(Watch_.Small, song.Line(Watch_.FirstLine) + (Watch_.Col - 1), RunCells) == 0) {
    Open_ = false;
    Watch_.Width = 0;
    return false;
  }
  Settle(song);
  Open_ = false;
  Work_.After = Pack(ed);
  Work_.LengthAfter = static_cast<std::int16_t>(song.SongLength);
  if (Continues_ && Joins(Work_.Kind) && Joinable_ && Pos_ == Count_ && Count_ > 0 &&
      At(Count_ - 1).Kind == Work_.Kind && !AtSaved()) {
    JoinNewest(song);
    return true;
  }
  if (Work_.Empty() && Work_.LengthAfter == Work_.LengthBefore) return false;
  if (Pos_ < Count_) {
    // A new change after undo: the undone steps can no longer be redone.
    for (int i = Pos_; i < Count_; ++i) {
      HeapBytes_ -= HeapBytesOf(At(i));
      Release(At(i));
    }
    Count_ = Pos_;
    if (SavedAt_ > Base_ + Pos_) SavedAt_ = -1;
  }
  if (Count_ == MaxSteps_) DropOldest();
  // A run of typing may grow with the next key; any other step is done growing.
  if (!Joins(Work_.Kind)) Work_.Data.shrink_to_fit();
  Step& slot = NewSlot();
  MoveStep(Work_, slot);
  HeapBytes_ += HeapBytesOf(slot);
  ++Count_;
  ++Pos_;
  Joinable_ = Joins(slot.Kind);
  while (Count_ > 1 && MemoryBytes() > MaxBytes_) DropOldest();
  return true;
}

// Moves a step between the open one and a slot of the ring; the bytes change places, so
// no step is copied and the open step takes over the slot's empty string.
void History::MoveStep(Step& from, Step& to) {
  to.Before = from.Before;
  to.After = from.After;
  to.LengthBefore = from.LengthBefore;
  to.LengthAfter = from.LengthAfter;
  to.Kind = from.Kind;
  to.Cells = from.Cells;
  from.Cells.Line = 0;
  if (from.Data.empty() && to.Data.empty()) return;
  if (from.Data.size() <= InlineBytes && to.Data.capacity() <= InlineBytes)
    to.Data.assign(from.Data);
  else
    to.Data.swap(from.Data);
  from.Data.clear();
}

EditPlace History::Unpack(const Spot& s) {
  return {s.Col, s.Line, s.View, s.Mode, s.Repeat};
}

// The free slot after the newest step; the ring grows while it is below the step limit.
History::Step& History::NewSlot() {
  if (static_cast<std::size_t>(Count_) == Ring_.size()) {
    std::rotate(Ring_.begin(), Ring_.begin() + static_cast<std::ptrdiff_t>(Head_), Ring_.end());
    Head_ = 0;
    if (Ring_.size() == Ring_.capacity())
      Ring_.reserve(std::min<std::size_t>(std::max<std::size_t>(16, 2 * Ring_.size()),
                                          static_cast<std::size_t>(MaxSteps_)));
    Ring_.emplace_back();
  }
  return At(Count_);
}

void History::DropOldest() {
  HeapBytes_ -= HeapBytesOf(At(0));
  Release(At(0));
  Head_ = Slot(1);
  --Count_;
  ++Base_;
  --Pos_;
  if (SavedAt_ < Base_) SavedAt_ = -1;
}

std::size_t History::HeapBytesOf(const Step& step) {
  const std::size_t capacity = step.Data.capacity();
  return capacity > InlineBytes ? HeapBlock(capacity + 1) : 0;
}

// Empties a slot, giving back its block, so a slot used again never keeps a large one.
void History::Release(Step& step) {
  step.Cells.Line = 0;
  if (step.Data.capacity() > InlineBytes)
    std::string().swap(step.Data);
  else
    step.Data.clear();
}

std::optional<EditPlace> History::Undo(Song& song) {
  if (Open_ || !CanUndo()) return std::nullopt;
  const Step& step = At(--Pos_);
  ApplyBack(song, step);
  Joinable_ = false;
  return Unpack(step.Before);
}

std::optional<EditPlace> History::Redo(Song& song) {
  if (Open_ || !CanRedo()) return std::nullopt;
  const Step& step = At(Pos_++);
  ApplyForward(song, step);
  Joinable_ = false;
  return Unpack(step.After);
}

std::optional<StepKind> History::NextUndo() const {
  if (!CanUndo()) return std::nullopt;
  return At(Pos_ - 1).Kind;
}

std::optional<StepKind> History::NextRedo() const {
  if (!CanRedo()) return std::nullopt;
  return At(Pos_).Kind;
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

// Applies one change forward, or takes it back; bytes are the ones after its head.
void History::Apply(Song& song, const Change& c, const std::uint8_t* bytes, bool forward) {
  const int kept = c.LastCol - c.Col + 1 - c.Count;
  const std::uint8_t* in = bytes + c.Line * c.Count;  // a shift's second half
  switch (c.Type) {
    case ChangeType::Cells:
      PutCells(song.Line(c.Line), c.Col, forward ? bytes + c.Count : bytes, c.Count);
      break;
    case ChangeType::ShiftRight:
    case ChangeType::ShiftLeft: {
      // A right shift done, or a left one taken back, opens Count columns at Col; the
      // other two close them, refilling the last Count columns up to LastCol.
      const bool opens = (c.Type == ChangeType::ShiftRight) == forward;
      const std::uint8_t* fill = forward ? in : bytes;
      for (int line = 1; line <= c.Line; ++line) {
        std::uint8_t* cells = song.Line(line);
        const std::uint8_t* cellsIn = fill + (line - 1) * c.Count;
        if (opens) {
          MoveCells(cells, c.Col, c.Col + c.Count, kept);
          PutCells(cells, c.Col, cellsIn, c.Count);
        } else {
          MoveCells(cells, c.Col + c.Count, c.Col, kept);
          PutCells(cells, c.LastCol - c.Count + 1, cellsIn, c.Count);
        }
      }
      break;
    }
  }
}

void History::ApplyBack(Song& song, const Step& step) {
  std::vector<std::size_t> offsets;
  for (std::size_t at = 0; at < step.Data.size(); at += ChangeAt(step, at).Size())
    offsets.push_back(at);
  const auto* data = reinterpret_cast<const std::uint8_t*>(step.Data.data());
  for (auto it = offsets.rbegin(); it != offsets.rend(); ++it)
    Apply(song, ChangeAt(step, *it), data + *it + sizeof(Change), false);
  if (const Run& run = step.Cells; run.Line != 0)
    PutCells(song.Line(run.Line), run.Col, run.Old, run.Count);
  song.SongLength = step.LengthBefore;
}

void History::ApplyForward(Song& song, const Step& step) {
  if (const Run& run = step.Cells; run.Line != 0)
    PutCells(song.Line(run.Line), run.Col, run.New, run.Count);
  const auto* data = reinterpret_cast<const std::uint8_t*>(step.Data.data());
  for (std::size_t at = 0; at < step.Data.size(); at += ChangeAt(step, at).Size())
    Apply(song, ChangeAt(step, at), data + at + sizeof(Change), true);
  song.SongLength = step.LengthAfter;
}

}  // namespace fq
