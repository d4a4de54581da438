#include "editor/history_keys.h"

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

constexpr std::uint8_t CtrlC = 3, CtrlX = 24, CtrlY = 25, CtrlZ = 26;
// Ctrl-Ins as the PC table numbers it.
constexpr std::uint8_t CtrlInsCode = 146;

// The cells about the cursor that a key writing on its line can change: a note writes at
// most five cells from the cursor, Backspace the cell before it.
constexpr int WatchBefore = 1, WatchAfter = 5;

// Shifted digits give frets 10 to 19 with Fast Numbers on.
constexpr std::string_view ShiftedDigits = ")!@#$%^&*(";

bool Held(KeyPress k, std::uint8_t mod) {
  return (k.Mods & mod) != 0;
}

bool HorizontalMove(KeyPress k) {
  if (!k.IsExtended()) return false;
  switch (k.Code) {
    case Key::Left:
    case Key::Right:
    case Key::Home:
    case Key::End:
    case Key::PgUp:
    case Key::PgDn:
    case Key::CtrlLeft:
    case Key::CtrlRight:
      return true;
    default:
      return false;
  }
}

bool MenuKey(KeyPress k) {
  return k.IsCode(Key::AltF) || k.IsCode(Key::AltO) || k.IsCode(Key::AltC) || k.IsCode(Key::AltX);
}

// A fret key on the cursor line: it writes a note with its technique marks.
bool NoteKey(const Program& p, KeyPress k) {
  if (!p.Song.IsStringLine(p.Ed.CursorLine)) return false;
  const bool fast = p.Prefs.FastNumbers == 1;
  if (k.IsExtended()) return fast && k.Code >= Key::Alt1 && k.Code <= Key::Alt0;
  if (k.Char >= '0' && k.Char <= '9') return true;
  return fast && ShiftedDigits.find(static_cast<char>(k.Char)) != std::string_view::npos;
}

// The step of a key that works on the cursor line's cells, if it is one.
std::optional<StepKind> CellStepKind(const Program& p, KeyPress k) {
  if (NoteKey(p, k)) return StepKind::Note;
  if (k.IsExtended()) return std::nullopt;
  if (k.Char == Key::Esc) return StepKind::EndTechnique;
  if (k.Char == Key::Backspace) return StepKind::Erase;
  if (k.Char >= ' ') return StepKind::Typing;
  return std::nullopt;
}

// The column commands: Ins, Del, Ctrl-P anywhere, Ctrl-B on a string line.
std::optional<StepKind> ColumnStepKind(const Program& p, KeyPress k) {
  if (k.IsCode(Key::Ins)) return StepKind::InsertColumn;
  if (k.IsCode(Key::Del)) return StepKind::DeleteColumn;
  if (k.Is(Key::CtrlP)) return StepKind::SystemBreak;
  if (k.Is(Key::CtrlB) && p.Song.IsStringLine(p.Ed.CursorLine)) return StepKind::BarLine;
  return std::nullopt;
}

std::optional<StepKind> OpenStep(Program& p, KeyPress k, bool run) {
  History& h = p.History;
  const Song& s = p.Song;
  const EditorState& ed = p.Ed;
  if (const auto kind = ColumnStepKind(p, k)) {
    h.BeginStep(*kind, s, ed);
    if (*kind == StepKind::DeleteColumn)
      h.ShiftLeft(s, ed.CursorCol, 1, DeleteLastCol);
    else
      h.ShiftRight(s, ed.CursorCol, 1, InsertLastCol);
    return kind;
  }
  const auto kind = CellStepKind(p, k);
  if (!kind) return std::nullopt;
  h.BeginStep(*kind, s, ed, run);
  h.WatchCells(s, ed.CursorLine, ed.CursorCol - WatchBefore, ed.CursorCol + WatchAfter);
  return kind;
}

void Copy(Program& p) {
  p.Clipboard = CopyColumns(p.Song, p.Ed.MarkFirst(), p.Ed.MarkLast());
  p.Con.SendToTerminal(ClipboardSequence(BlockText(p.Clipboard)));
}

std::optional<StepKind> Cut(Program& p) {
  EditorState& ed = p.Ed;
  Copy(p);
  const int first = ed.MarkFirst(), last = ed.MarkLast();
  p.History.BeginStep(StepKind::Cut, p.Song, ed);
  p.History.ShiftLeft(p.Song, first, last - first + 1, MaxColumns);
  DeleteColumns(p.Song, first, last);
  ed.CursorCol = first;
  ed.RequestStaffRedraw();
  return StepKind::Cut;
}

// A paste lands at the mark's start when there is a mark, else at the cursor, and leaves
// the cursor after the pasted columns.
std::optional<StepKind> Paste(Program& p, const ColumnBlock& block, bool over) {
  EditorState& ed = p.Ed;
  const int col = ed.Marking() ? ed.MarkFirst() : ed.CursorCol;
  const PasteResult check =
      over ? CheckPasteOver(p.Song, block, col) : CheckPasteInserting(p.Song, block, col);
  if (check == PasteResult::Empty) return std::nullopt;
  if (check == PasteResult::TooFar) {
    ShowMessageBoxUntilKey(p, PasteTooFarBox, true);
    ed.RequestStaffRedraw();
    return std::nullopt;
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
  return kind;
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

// The keys of the history and the clipboard; nullopt when k is none of them.
std::optional<KeyStep> HistoryKey(Program& p, KeyPress k) {
  const bool copy =
      k.Is(CtrlC) || k.IsCode(CtrlInsCode) || (k.IsCode(Key::Ins) && Held(k, Mod::Ctrl));
  const bool cut = k.Is(CtrlX) || (k.IsCode(Key::Del) && Held(k, Mod::Shift));
  const bool paste = k.IsCode(Key::Ins) && Held(k, Mod::Shift);
  const bool pasteOver = k.IsCode(Key::Ins) && Held(k, Mod::Alt);
  KeyStep step{true, std::nullopt};
  if (k.Is(CtrlZ) || k.Is(CtrlY)) {
    UndoOrRedo(p, k.Is(CtrlZ));
  } else if (copy) {
    if (p.Ed.Marking()) Copy(p);
  } else if (cut) {
    if (p.Ed.Marking()) step.Kind = Cut(p);
  } else if (paste || pasteOver) {
    step.Kind = Paste(p, p.Clipboard, pasteOver);
  } else {
    return std::nullopt;
  }
  return step;
}

}  // namespace

std::optional<KeyStep> BeginTabPaste(Program& p, std::string_view text,
                                     std::vector<std::string>& notes) {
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
    return KeyStep{true, std::nullopt};
  }
  p.Ed.TypingRun = false;
  KeyStep step{true, Paste(p, block, false)};
  // A paste refused tells why in its own box; nothing of the tab came in to note.
  if (!step.Kind) notes.clear();
  return step;
}

void EndMark(Program& p) {
  p.Ed.MarkCol = 0;
}

KeyStep BeginKey(Program& p, KeyPress key) {
  EditorState& ed = p.Ed;
  const bool run = ed.TypingRun;
  ed.TypingRun = false;
  if (auto done = HistoryKey(p, key)) return *done;

  if (HorizontalMove(key)) {
    if (!Held(key, Mod::Shift))
      EndMark(p);
    else if (!ed.Marking())
      ed.MarkCol = ed.CursorCol;
  } else if (key.IsCode(Key::Up) || key.IsCode(Key::Down)) {
    if (!Held(key, Mod::Shift)) EndMark(p);
  } else if (key.Is(Key::Esc) || MenuKey(key)) {
    EndMark(p);
  }
  return {false, OpenStep(p, key, run)};
}

void EndKey(Program& p, const KeyStep& step) {
  if (!step.Kind || !p.History.StepOpen()) return;
  EditorState& ed = p.Ed;
  // A key that changed nothing keeps the `*` as the command set it.
  if (!p.History.EndStep(p.Song, ed)) return;
  ed.SavedFlag = p.History.AtSaved() ? 1 : 0;
  EndMark(p);
  ed.TypingRun = *step.Kind == StepKind::Typing || *step.Kind == StepKind::Erase;
}

}  // namespace fq
