#pragma once

#include <string>
#include <string_view>

namespace fq {

struct Program;

// The whole TAB text of the current song, trailing blanks removed: UTF-8, its lines ended
// by CR LF, its pages by a form feed, and no other control byte.
std::string BuildTabText(const Program& p);
// The TAB file name: the song name's first 8 characters, cut at a dot, + ".TAB".
std::string TabFileName(std::string_view songName);

}  // namespace fq
