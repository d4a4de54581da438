#pragma once

namespace fq {

struct Program;

// F1: the key list in a window over the screen, scrolled with the arrows, PgUp/PgDn, Home,
// End and the mouse wheel, closed by Esc (or a click outside it). The screen, its colours
// and its cursor come back exactly as they were.
void ShowKeyHelp(Program& p);

}  // namespace fq
