#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fq {

struct Program;

// Create (1), View (2) or Print (3) the TAB text of the song. Leaves MenuState at 99.
void OutputTab(Program& p, std::uint8_t mode);

// The whole TAB text of the current song, trailing blanks removed.
std::string BuildTabText(const Program& p);
// The TAB file name: the song name's first 8 characters, cut at a dot, + ".TAB".
std::string TabFileName(std::string_view songName);

// The rows of the TAB text, each 80 characters.
std::vector<std::string> TabPage(std::string_view text);
// The viewer and the printer, given the finished text.
void ViewTab(Program& p, std::string_view text);
void PrintTab(Program& p, std::string_view text);

}  // namespace fq
