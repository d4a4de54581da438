#pragma once

#include <cstdint>

#include "core/windows.h"

namespace fq {

struct Program;

// Opens a window over the screen, saving the cells it covers. Draws nothing. Returns
// false, changing nothing, when the stack is full or the rectangle is too large.
bool PushWindow(Program& p, std::uint8_t kind, std::uint8_t selected, std::uint8_t width,
                std::uint8_t height, std::uint8_t left, std::uint8_t top, std::uint8_t count,
                const ItemText* items, const TitleText& title);
// Makes fg on bg current, clears the top window's rectangle and draws its border.
void DrawWindowFrame(Program& p, int fg, int bg);
// Puts the top window's cells back and closes it.
void PopWindow(Program& p);

}  // namespace fq
