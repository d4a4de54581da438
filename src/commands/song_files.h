#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fq {

struct Program;
struct Song;

// Upper case, blanks removed, ".FQS" added when there is no dot.
std::string NormaliseSongName(std::string_view text);

// The song file bytes for the current song and view.
std::vector<std::uint8_t> SongFileBytes(const Program& p);
// A song file read into a working copy; nothing when it ends early or holds values the
// song cannot take.
struct SongFileData {
  std::int16_t LineCount = 0;
  std::int16_t SongLength = 0;
  std::uint8_t LineTuning[17] = {};
  std::uint16_t CursorCol = 0;
  std::uint16_t ViewLeft = 0;
  std::vector<std::uint8_t> Cells;  // LineCount runs of SongLength cells
};
std::optional<SongFileData> ParseSongFile(const std::vector<std::uint8_t>& bytes);

// Writes the song under name; a failure shows message box 1. True on success.
bool WriteSongFile(Program& p, std::string_view name);
// Replaces the song by the file's contents; a failure shows message box 1.
void ReadSongFile(Program& p, std::string_view name);

// Enter in the Save File box and in the Load File box; File > Save of a named song.
void SaveFileBoxEnter(Program& p, std::string_view input);
void LoadFileBoxEnter(Program& p, std::string_view input);
void SaveUnderSongName(Program& p);

}  // namespace fq
