#pragma once

#include <cstdint>

#include "core/windows.h"

namespace fq {

struct Program;

// The text of an item that shows a preference (windows 2, 3, 5, 8 and 9), built from the
// current value; an item that shows none keeps its definition text.
ItemText PreferenceItemText(Program& p, std::uint8_t window, std::uint8_t item);
// The text of a number item with shown in place of the value, as a number box's entry is
// shown the way it was typed.
ItemText PreferenceItemTextShowing(Program& p, std::uint8_t window, std::uint8_t item,
                                   std::string_view shown);
// Rewrites every such item in the window definitions.
void RebuildPreferenceItems(Program& p);
// Flips the switch shown by item of window 2 or 3 and rewrites the item's text in the
// definition and, when given, in the open window.
void TogglePreference(Program& p, std::uint8_t window, std::uint8_t item, OpenWindow* open);

}  // namespace fq
