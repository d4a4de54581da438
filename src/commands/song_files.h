#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fq {

struct Program;

// Writes the song under name; a failure shows message box 1. True on success.
bool WriteSongFile(Program& p, std::string_view name);
// Replaces the song by the file's contents; a failure shows message box 1.
void ReadSongFile(Program& p, std::string_view name);

// Enter in the Save File box and in the Load File box; File > Save of a named song.
void SaveFileBoxEnter(Program& p, std::string_view input);
void LoadFileBoxEnter(Program& p, std::string_view input);
void SaveUnderSongName(Program& p);

}  // namespace fq
