#include "editor/history_keys.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <variant>

#include "core/clipboard.h"
#include "core/program.h"
#include "core/tab_import.h"
#include "editor/columns.h"
#include "ui/message_box.h"

namespace fq {
namespace {

// The cells about the cursor that a key writing on its line can change: a note writes at
// most five cells from the cursor, Backspace the cell before it. Eight in all, which the
// history compares as one word.
constexpr int WatchBefore = 1, WatchCells = 8;
static_assert(WatchCells == 8, "the history compares the cells about the cursor as one word");

bool Held(const KeyPress& k, std::uint8_t mod) {
  return (k.Mods & mod) != 0;
}

void Copy(Program& p) {
  p.Clipboard = CopyColumns(p.Song, p.Ed.MarkFirst(), p.Ed.MarkLast());
  p.Con.SendToTerminal(ClipboardSequence(BlockText(p.Clipboard)));
}

void Cut(Program& p) {
  EditorState& ed = p.Ed;
  Copy(p);
  const int first = ed.MarkFirst(), last = ed.MarkLast();
  p.History.BeginStep(StepKind::Cut, p.Song, ed);
  p.History.ShiftLeft(p.Song, first, last - first + 1, MaxColumns);
  DeleteColumns(p.Song, first, last);
  ed.CursorCol = first;
  ed.RequestStaffRedraw();
}

// A paste lands at the mark's start when there is a mark, else at the cursor, and leaves
// the cursor after the pasted columns. False when nothing went in.
bool Paste(Program& p, const ColumnBlock& block, bool over) {
  EditorState& ed = p.Ed;
  const int col = ed.Marking() ? ed.MarkFirst() : ed.CursorCol;
  const PasteResult check =
      over ? CheckPasteOver(p.Song, block, col) : CheckPasteInserting(p.Song, block, col);
  if (check == PasteResult::Empty) return false;
  if (check == PasteResult::TooFar) {
    ShowMessageBoxUntilKey(p, PasteTooFarBox, true);
    ed.RequestStaffRedraw();
    return false;
  }
  const StepKind kind = over ? StepKind::PasteOver : StepKind::Paste;
  p.History.BeginStep(kind, p.Song, ed);
  if (over) {
    p.History.WatchColumns(p.Song, col, col + block.Columns - 1);
    PasteOver(p.Song, block, col);
  } else {
    p.History.ShiftRight(p.Song, col, block.Columns, MaxColumns);
    PasteInserting(p.Song, block, col);
  }
  ed.CursorCol = col + block.Columns;
  ed.RequestStaffRedraw();
  return true;
}

void UndoOrRedo(Program& p, bool undo) {
  EditorState& ed = p.Ed;
  const int line = ed.CursorLine;
  const auto place = undo ? p.History.Undo(p.Song) : p.History.Redo(p.Song);
  if (!place) return;
  PutPlace(ed, *place);
  if (ed.CursorLine != line) ed.RequestUnhighlight(line);
  ed.RequestStaffRedraw();
  ed.SavedFlag = p.History.AtSaved() ? 1 : 0;
  EndMark(p);
}

}  // namespace

std::optional<bool> PasteTab(Program& p, std::string_view text, std::vector<std::string>& notes) {
  ColumnBlock block;
  try {
    ImportResult result = ImportTab(text);
    const auto* tab = std::get_if<ImportedTab>(&result);
    if (!tab) return std::nullopt;
    // The tab's lines laid onto the staff's, as a clipboard of whole columns.
    const StaffBlock fit = FitToStaff(*tab, p.Song, p.Ed.CursorLine);
    block.Lines = static_cast<int>(fit.Rows.size());
    block.Columns = fit.Rows.empty() ? 0 : static_cast<int>(fit.Rows.front().size());
    for (const auto& row : fit.Rows) block.Cells.insert(block.Cells.end(), row.begin(), row.end());
    block.LineTuning = p.Song.LineTuning;
    notes = tab->Notes;
    notes.insert(notes.end(), fit.Notes.begin(), fit.Notes.end());
  } catch (const std::bad_alloc&) {
    ShowMessageBoxUntilKey(p, MemoryBox, true);
    p.Ed.RequestStaffRedraw();
    return false;
  }
  p.Ed.TypingRun = false;
  const bool pasted = Paste(p, block, false);
  // A paste refused tells why in its own box; nothing of the tab came in to note.
  if (!pasted) notes.clear();
  return pasted;
}

void EndMark(Program& p) {
  p.Ed.MarkCol = 0;
}

void UndoKey(Program& p, bool undo) {
  UndoOrRedo(p, undo);
}

void CopyKey(Program& p) {
  if (p.Ed.Marking()) Copy(p);
}

void CutKey(Program& p) {
  if (p.Ed.Marking()) Cut(p);
}

void PasteKey(Program& p, bool over) {
  Paste(p, p.Clipboard, over);
}

void EndKey(Program& p) {
  History& h = p.History;
  EditorState& ed = p.Ed;
  if (h.OpenKind() == StepKind::Typing && ed.KeyConsumed == 1) h.SetKind(StepKind::Note);
  const StepKind kind = h.OpenKind();
  ed.TypingRun = false;
  // A key that changed nothing keeps the `*` as the command set it.
  if (!h.EndStep(p.Song, ed)) return;
  ed.SavedFlag = h.AtSaved() ? 1 : 0;
  EndMark(p);
  ed.TypingRun = kind == StepKind::Typing || kind == StepKind::Erase;
}

void RecordCells(Program& p, StepKind kind) {
  const EditorState& ed = p.Ed;
  // Near either end of the line the eight cells stay within it.
  const int first = std::clamp(ed.CursorCol - WatchBefore, 1, MaxColumns - WatchCells + 1);
  p.History.BeginCells(kind, p.Song, ed, ed.TypingRun, ed.CursorLine, first);
}

void RecordColumn(Program& p, StepKind kind) {
  const EditorState& ed = p.Ed;
  p.History.BeginStep(kind, p.Song, ed);
  if (kind == StepKind::DeleteColumn)
    p.History.ShiftLeft(p.Song, ed.CursorCol, 1, DeleteLastCol);
  else
    p.History.ShiftRight(p.Song, ed.CursorCol, 1, InsertLastCol);
}

void MarkMove(Program& p, const KeyPress& key) {
  if (!Held(key, Mod::Shift))
    EndMark(p);
  else if (!p.Ed.Marking())
    p.Ed.MarkCol = p.Ed.CursorCol;
}

void MarkLineMove(Program& p, const KeyPress& key) {
  if (!Held(key, Mod::Shift)) EndMark(p);
}

}  // namespace fq
