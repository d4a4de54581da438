#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/editor_state.h"
#include "core/song.h"

namespace fq {

// What a step of the history was, as the editor names its commands.
enum class StepKind : std::uint8_t {
  Typing,  // characters and Spaces typed in a run
  Erase,   // Backspaces in a run
  Note,    // a fret with its technique marks
  EndTechnique,
  InsertColumn,
  DeleteColumn,
  BarLine,
  SystemBreak,
  Cut,
  Paste,
  PasteOver,
};

// Where the cursor and the view stood before or after a step, and how far technique entry
// had come, so that undoing a note half way through a bend starts the bend afresh.
struct EditPlace {
  int CursorCol = 1;
  int CursorLine = 3;
  int ViewLeft = 1;
  int TechniqueMode = 0;
  int TechniqueRepeat = 0;
  friend bool operator==(const EditPlace&, const EditPlace&) = default;
};

EditPlace PlaceOf(const EditorState& ed);
void PutPlace(EditorState& ed, const EditPlace& place);

// The undo and redo history of the staff. A step keeps only what changed: runs of cells of
// one line with their old and new bytes, column shifts across the lines with the columns
// they pushed out and the ones they brought in, SongLength, and the place before and after.
//
// A command opens a step, declares each change before it makes it, and closes the step:
//   BeginStep -> WatchCells / WatchColumns / ShiftRight / ShiftLeft ... -> EndStep.
// A watch copies the cells it names and compares them when the next declaration is made or
// the step ends; a shift copies the columns it will push out and reads the columns it
// brought in at that same point. Whatever a command changes outside what it declared is
// not recorded, so undo would not bring it back.
class History {
 public:
  static constexpr int DefaultMaxSteps = 10000;
  static constexpr std::size_t DefaultMaxBytes = std::size_t{8} << 20;

  explicit History(int maxSteps = DefaultMaxSteps, std::size_t maxBytes = DefaultMaxBytes);

  // Forgets every step. The song as it stands is the saved one when saved is true.
  void Clear(bool saved);

  // Opens a step. With continuesRun, a Typing or Erase step joins the step before it when
  // it ends, if that one is of the same kind and the newest, nothing was undone, redone or
  // saved since, and no other step came between; the joined step keeps its first place
  // and takes the new last one. Whether the keys form a run (one line, no move between) is
  // the caller's to say.
  void BeginStep(StepKind kind, const Song& song, const EditorState& ed, bool continuesRun = false);
  // BeginStep and WatchCells of the eight cells of line from first (1 to 2993) at once,
  // for the keys that write on the cursor line: the one call most keys make.
  void BeginCells(StepKind kind, const Song& song, const EditorState& ed, bool continuesRun,
                  int line, int first) {
    if (Open_) EndStep(song, ed);
    Open_ = true;
    Continues_ = continuesRun;
    PendingShift_ = std::string::npos;
    Work_.Kind = kind;
    Work_.Before = Pack(ed);
    Work_.LengthBefore = static_cast<std::int16_t>(song.SongLength);
    Work_.Data.clear();
    Watch_.FirstLine = Watch_.LastLine = line;
    Watch_.Col = first;
    Watch_.Width = RunCells;
    std::memcpy(Watch_.Small, song.Line(line) + (first - 1), RunCells);
  }
  // Cells first..last of one line, or of every line 1..LineCount, may change.
  void WatchCells(const Song& song, int line, int first, int last);
  void WatchColumns(const Song& song, int first, int last);
  // On every line 1..LineCount, columns col..lastCol-count are about to move right by
  // count (the last count columns fall off) and columns col..col+count-1 to be rewritten.
  void ShiftRight(const Song& song, int col, int count, int lastCol);
  // On every line 1..LineCount, columns col..col+count-1 are about to go, the columns up to
  // lastCol move left by count, and the last count columns up to lastCol to be rewritten.
  void ShiftLeft(const Song& song, int col, int count, int lastCol);
  // Closes the step; true when it changed the staff or SongLength and was kept. A step
  // that changed nothing is dropped and leaves the history as it was.
  bool EndStep(const Song& song, const EditorState& ed);
  bool StepOpen() const { return Open_; }
  // What the open step turned out to be, for a command that knows only when it is done.
  void SetKind(StepKind kind) { Work_.Kind = kind; }
  StepKind OpenKind() const { return Work_.Kind; }

  bool CanUndo() const { return Pos_ > 0; }
  bool CanRedo() const { return Pos_ < Count_; }
  // Takes the newest applied step back, or applies the next undone one, and gives the place
  // to return to: the place before the step for undo, after it for redo.
  std::optional<EditPlace> Undo(Song& song);
  std::optional<EditPlace> Redo(Song& song);
  // The kind of the step that Undo or Redo would take.
  std::optional<StepKind> NextUndo() const;
  std::optional<StepKind> NextRedo() const;

  // The song as it stands now is the saved one.
  void MarkSaved();
  // The song stands where it was last saved; false once that state cannot be reached
  // (its step was dropped, or a new change replaced the undone steps that led to it).
  bool AtSaved() const { return SavedAt_ == Base_ + Pos_; }

  int StepCount() const { return Count_; }
  int UndoCount() const { return Pos_; }
  int RedoCount() const { return StepCount() - Pos_; }
  // The memory the steps take, allocations included.
  std::size_t MemoryBytes() const { return Ring_.capacity() * sizeof(Step) + HeapBytes_; }

 private:
  enum class ChangeType : std::uint8_t { Cells, ShiftRight, ShiftLeft };
  // The head of one change in a step's Data, packed, since the history holds many thousands
  // of them; its bytes follow it. Cells: the run's old bytes, then its new ones. A shift:
  // what it removed (the columns pushed out on the right, or the columns taken away), line
  // by line, then what it brought in (the new columns, or the refilled tail columns).
  struct Change {
    ChangeType Type;
    std::uint8_t Line;  // Cells: the line; shifts: the line count they worked on
    std::int16_t Col;
    std::int16_t Count;    // Cells: the run's length; shifts: the columns moved
    std::int16_t LastCol;  // shifts only
    std::size_t Size() const {
      return sizeof(Change) +
             2 * static_cast<std::size_t>(Count) * (Type == ChangeType::Cells ? 1 : Line);
    }
  };
  // A place as a step keeps it, packed like the changes.
  struct Spot {
    std::int16_t Col = 1, View = 1;
    std::uint8_t Line = 3, Mode = 0, Repeat = 0;
  };
  static Spot Pack(const EditorState& ed) {
    return {static_cast<std::int16_t>(ed.CursorCol), static_cast<std::int16_t>(ed.ViewLeft),
            static_cast<std::uint8_t>(ed.CursorLine), ed.TechniqueMode, ed.TechniqueRepeat};
  }
  static EditPlace Unpack(const Spot& s);
  // The change of most keys typed: eight cells of one line, kept in the step itself so that
  // recording a key costs no allocation. It comes before the changes in Data.
  static constexpr int RunCells = 8;
  struct Run {
    std::int16_t Col = 0;
    std::uint8_t Line = 0;  // 0: none
    std::uint8_t Count = 0;
    std::uint8_t Old[RunCells] = {}, New[RunCells] = {};
  };
  struct Step {
    Spot Before, After;
    std::int16_t LengthBefore = 0, LengthAfter = 0;
    StepKind Kind = StepKind::Typing;
    Run Cells;
    // The other changes one after another.
    std::string Data;
    bool Empty() const { return Cells.Line == 0 && Data.empty(); }
  };
  // A watch waiting to be compared: lines First..LastLine, columns Col..Col+Width-1.
  struct Watch {
    int FirstLine = 0, LastLine = 0, Col = 0, Width = 0;
    std::uint8_t Small[RunCells] = {};  // the cells of a watch of eight on one line
    std::vector<std::uint8_t> Before;
  };

  void Settle(const Song& song) {
    if (PendingShift_ != std::string::npos || Watch_.Width != 0) SettleNow(song);
  }
  void SettleNow(const Song& song);
  void SettleWatch(const Song& song);
  void AddCells(Step& step, const Song& song, int line, int first, int last,
                const std::uint8_t* before);
  static void AddRun(Step& step, int line, int col, int n, const std::uint8_t* old,
                     const std::uint8_t* now);
  void Shift(const Song& song, ChangeType type, int col, int count, int lastCol);
  void JoinNewest(const Song& song);
  static void Spill(Step& step);
  static Change ChangeAt(const Step& step, std::size_t offset);
  static std::size_t LastChange(const Step& step);
  static std::size_t HeapBytesOf(const Step& step);
  static void Release(Step& step);
  static void MoveStep(Step& from, Step& to);
  // Step i, counted from the oldest.
  std::size_t Slot(int i) const {
    const std::size_t at = Head_ + static_cast<std::size_t>(i);
    return at < Ring_.size() ? at : at - Ring_.size();
  }
  Step& At(int i) { return Ring_[Slot(i)]; }
  const Step& At(int i) const { return Ring_[Slot(i)]; }
  Step& NewSlot();
  void DropOldest();
  static void Apply(Song& song, const Change& c, const std::uint8_t* bytes, bool forward);
  static void ApplyBack(Song& song, const Step& step);
  static void ApplyForward(Song& song, const Step& step);

  int MaxSteps_;
  std::size_t MaxBytes_;
  // The steps, oldest first from Head_, in a ring whose slots are used again once the step
  // limit is reached, so a step of typing costs no allocation.
  std::vector<Step> Ring_;
  std::size_t Head_ = 0;
  int Count_ = 0;
  int Pos_ = 0;                // steps applied; those after it are the redo list
  long long Base_ = 0;         // steps ever dropped from the front
  long long SavedAt_ = 0;      // Base_ + Pos_ of the saved state, or -1 when out of reach
  std::size_t HeapBytes_ = 0;  // the steps' own blocks on the heap
  bool Open_ = false;
  bool Continues_ = false;  // the open step may go on the newest one
  bool Joinable_ = false;   // the newest step may take more keys of its run
  Step Work_;
  Watch Watch_;
  // Where in Work_.Data the shift still to read its new columns begins, or npos.
  std::size_t PendingShift_ = std::string::npos;
  std::vector<std::uint8_t> Scratch_;
};

}  // namespace fq
