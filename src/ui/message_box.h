#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fq {

struct Program;

// Shows message box b over the screen and returns at once; MenuState becomes 0.
void OpenMessageBox(Program& p, std::uint8_t b);
// Puts text, centred, into line item of box b: the lines that name a file or a reason.
void SetBoxLine(Program& p, std::uint8_t b, int item, std::string_view text);
// Fills box b with the paragraphs, each from a line of its own and broken at blanks into
// lines (a word longer than a line is cut), centred; the box takes their height, at most
// all its item lines, and what does not fit is left out.
void SetBoxLines(Program& p, std::uint8_t b, const std::vector<std::string>& paragraphs);
// Removes the top window, whatever box it is.
void CloseMessageBox(Program& p);
// Shows box b until a key is pressed, then removes it. With consume set the key is taken.
void ShowMessageBoxUntilKey(Program& p, std::uint8_t b, bool consume);

}  // namespace fq
