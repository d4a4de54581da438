#pragma once

#include <cstdint>
#include <string_view>

#include "core/windows.h"

namespace fq {

struct Program;

// Opens window n, runs it until MenuState rises above 10, and closes it.
void RunWindow(Program& p, std::uint8_t n);
// Runs a question (the unsaved-song or the overwrite question); true when Yes was chosen.
bool AskYes(Program& p, std::uint8_t n);
// Draws an item of the top window in its normal colours, hot letter included.
void DrawItem(Program& p, int col, int row, std::string_view item);

}  // namespace fq
