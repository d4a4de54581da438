#pragma once

#include <cstdint>
#include <string_view>

namespace fq {

struct Program;

// Shows message box b over the screen and returns at once; MenuState becomes 0.
void OpenMessageBox(Program& p, std::uint8_t b);
// Puts text, centred, into line item of box b: the lines that name a file or a reason.
void SetBoxLine(Program& p, std::uint8_t b, int item, std::string_view text);
// Removes the top window, whatever box it is.
void CloseMessageBox(Program& p);
// Shows box b until a key is pressed, then removes it. With consume set the key is taken.
void ShowMessageBoxUntilKey(Program& p, std::uint8_t b, bool consume);

}  // namespace fq
