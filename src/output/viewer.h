#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fq {

struct Program;

// The rows of the TAB text (UTF-8), each 80 characters; the control bytes are left out.
std::vector<std::string> TabPage(std::string_view text);
// The viewer and the printer, given the finished text.
void ViewTab(Program& p, std::string_view text);
void PrintTab(Program& p, std::string_view text);

}  // namespace fq
