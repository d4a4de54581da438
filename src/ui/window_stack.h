#pragma once

#include <cstdint>

#include "core/windows.h"

namespace fq {

struct Program;

// Opens a window over the screen, saving the cells it covers. Draws nothing. Returns
// false, changing nothing, when the stack is full or the rectangle is too large.
bool PushWindow(Program& p, const WindowDef& d);
// Makes fg on bg current, clears the top window's rectangle and draws its border.
void DrawWindowFrame(Program& p, int fg, int bg);
// Puts the top window's cells back and closes it.
void PopWindow(Program& p);

}  // namespace fq
