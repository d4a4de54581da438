#pragma once

#include <cstdint>

namespace fq {

struct Program;

// Shows message box b over the screen and returns at once; MenuState becomes 0.
void OpenMessageBox(Program& p, std::uint8_t b);
// Removes the top window, whatever box it is.
void CloseMessageBox(Program& p);
// Shows box b until a key is pressed, then removes it. With consume set the key is taken.
void ShowMessageBoxUntilKey(Program& p, std::uint8_t b, bool consume);

}  // namespace fq
