#pragma once

#include <cstdint>

namespace fq {

struct Program;

// Runs the menu bar, opening menu first; returns when MenuState is 99.
void RunMenuBar(Program& p, std::uint8_t menu);
// Row 1: the menu titles, first letter red, black on light grey.
void DrawMenuBar(Program& p);
// The menu whose title on row 1 covers column col, or 0 for none.
int MenuTitleAt(const Program& p, int col);

}  // namespace fq
