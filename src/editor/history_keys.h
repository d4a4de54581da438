#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "core/history.h"

namespace fq {

struct Program;

// What BeginKey made of a key: whether it did the key's work itself, and the step of the
// history it opened, which EndKey closes once the cursor is clamped.
struct KeyStep {
  bool Done = false;
  std::optional<StepKind> Kind;
};

// Before a key does its work. Undo, redo, copy, cut and the two pastes are done here; a
// move with Shift starts the mark, a move without Shift, Esc or a menu key ends it; a key
// that may change the staff opens a step that declares what it can change.
KeyStep BeginKey(Program& p, KeyPress key);
// After the key and the clamp: closes the step; when the staff changed, the `*` comes from
// the history and the mark ends.
void EndKey(Program& p, const KeyStep& step);

// A bracketed paste that reads as a text tab: its columns, laid onto the staff's lines, go
// in as Shift-Ins puts the clipboard's, at the mark or the cursor, as one step that EndKey
// closes; notes get what the tab or the staff had no place for. Nothing when the text is
// not tab.
std::optional<KeyStep> BeginTabPaste(Program& p, std::string_view text,
                                     std::vector<std::string>& notes);

void EndMark(Program& p);

}  // namespace fq
