#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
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
  // that one is of the same kind and the newest, nothing was undone, redone or saved since,
  // and no other step came between; the joined step keeps its first place and takes the
  // new last one. Whether the keys form a run (one line, no move between) is the caller's.
  void BeginStep(StepKind kind, const Song& song, const EditorState& ed, bool continuesRun = false);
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

  bool CanUndo() const { return Pos_ > 0; }
  bool CanRedo() const { return Pos_ < static_cast<int>(Steps_.size()); }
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

  int StepCount() const { return static_cast<int>(Steps_.size()); }
  int UndoCount() const { return Pos_; }
  int RedoCount() const { return StepCount() - Pos_; }
  // The memory the steps take, allocations included.
  std::size_t MemoryBytes() const { return Bytes_; }

 private:
  enum class ChangeType : std::uint8_t { Cells, ShiftRight, ShiftLeft };
  void RecordShift(ChangeType type, const Song& song, int col, int count, int lastCol);
  // One change of a step, packed, since the history holds many thousands; its bytes are Size bytes
  // of the step's Bytes from Offset: for Cells the old run then the new run; for a shift first what
  // it removed (the columns pushed out on the right, or the columns taken away), line by line, then
  // what it brought in (the new columns, or the refilled tail columns).
  struct Change {
    ChangeType Type;
    std::uint8_t Line;  // Cells: the line; shifts: the line count they worked on
    std::int16_t Col;
    std::int16_t Count;    // Cells: the run's length; shifts: the columns moved
    std::int16_t LastCol;  // shifts only
    std::uint32_t Offset;
  };
  struct Step {
    StepKind Kind;
    EditPlace Before, After;
    int LengthBefore, LengthAfter;
    std::vector<Change> Changes;
    std::vector<std::uint8_t> Bytes;
  };
  // A watch waiting to be compared: lines First..LastLine, columns Col..Col+Width-1.
  struct Watch {
    int FirstLine = 0, LastLine = 0, Col = 0, Width = 0;
    std::vector<std::uint8_t> Before;
  };

  void Settle(const Song& song);
  void SettleWatch(const Song& song);
  void AddCells(const Song& song, Step& step, int line, int first, int last,
                const std::uint8_t* before);
  static std::size_t Footprint(const Step& step);
  void DropOldest();
  static void ApplyBack(Song& song, const Step& step);
  static void ApplyForward(Song& song, const Step& step);

  int MaxSteps_;
  std::size_t MaxBytes_;
  std::deque<Step> Steps_;
  int Pos_ = 0;            // steps applied; those after it are the redo list
  long long Base_ = 0;     // steps ever dropped from the front
  long long SavedAt_ = 0;  // Base_ + Pos_ of the saved state, or -1 when out of reach
  std::size_t Bytes_ = 0;
  bool Open_ = false;
  bool Joined_ = false;    // the open step continues the newest one
  bool Joinable_ = false;  // the newest step may take more keys of its run
  Step Work_;
  Watch Watch_;
  int PendingShift_ = -1;  // index in Work_.Changes of a shift still to read its new columns
};

}  // namespace fq
