#pragma once

namespace fq {

struct Program;

// Sets every default of the program's state and reads the settings file if there is one.
void LoadSettings(Program& p);
// Writes the settings file; a failed write shows message box 1. Leaves MenuState at 99.
void SaveSettings(Program& p);

}  // namespace fq
