#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "core/history.h"

namespace fq {

struct Program;

// The keys of the history and the clipboard.
constexpr std::uint8_t CtrlC = 3, CtrlX = 24, CtrlY = 25, CtrlZ = 26;
// Ctrl-Ins as the PC table numbers it.
constexpr std::uint8_t CtrlInsCode = 146;
// Ctrl-Z and Ctrl-Y: the newest step back, or the next one again, with its place.
void UndoKey(Program& p, bool undo);
// The marked columns to the clipboard, and to the terminal's as plain text tab.
void CopyKey(Program& p);
// The marked columns to the clipboard, then removed as Del removes a column.
void CutKey(Program& p);
// The clipboard's columns at the mark's start, or at the cursor: inserted, or over the
// columns there. A paste that would push the song past column 3000 says so and does not.
void PasteKey(Program& p, bool over);

// After a key and the clamp, when it opened a step: closes it; when the staff changed, the
// `*` comes from the history and the mark ends.
void EndKey(Program& p);

// Opened by a key before it changes the staff: a step of the cells about the cursor on its
// line, for entry; a step of a column command, which declares its shift.
void RecordCells(Program& p, StepKind kind);
void RecordColumn(Program& p, StepKind kind);

// A horizontal move with Shift starts the mark where the cursor stands (or keeps it); one
// without Shift ends it. An Up or Down without Shift ends it too.
void MarkMove(Program& p, const KeyPress& key);
void MarkLineMove(Program& p, const KeyPress& key);

// A bracketed paste that reads as a text tab: its columns, laid onto the staff's lines, go
// in as Shift-Ins puts the clipboard's, at the mark or the cursor, as one step that EndKey
// closes; notes get what the tab or the staff had no place for. Nothing when the text is
// not tab; false when it is but nothing went in.
std::optional<bool> PasteTab(Program& p, std::string_view text, std::vector<std::string>& notes);

void EndMark(Program& p);

}  // namespace fq
