#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/song.h"

namespace fq {

struct Program;

// The largest song file: nothing after its last staff byte is read.
constexpr std::size_t LargestSongFile = 7 + MaxLines + MaxLines * MaxColumns;

// Upper case, blanks removed, ".FQS" added when there is no dot.
std::string NormaliseSongName(std::string_view text);

// The song file bytes for the current song and view.
std::vector<std::uint8_t> SongFileBytes(const Program& p);
// The same into out, which holds LargestSongFile bytes; the size written. It allocates
// nothing and calls nothing a signal handler may not, for the rescue.
std::size_t PutSongFileBytes(const Program& p, std::uint8_t* out);
// A song file read into a working copy; nothing when it ends early or holds values the
// song cannot take.
struct SongFileData {
  int LineCount = 0;
  int SongLength = 0;
  std::uint8_t LineTuning[17] = {};
  int CursorCol = 0;
  int ViewLeft = 0;
  std::vector<std::uint8_t> Cells;  // LineCount runs of SongLength cells
};
std::optional<SongFileData> ParseSongFile(const std::vector<std::uint8_t>& bytes);
// Replaces the song, cursor column and view by a song file's; false, changing nothing, when
// the bytes are not a song file the program can take.
bool TakeSongFile(Program& p, const std::vector<std::uint8_t>& bytes);
// The same with a file already read.
void TakeSongData(Program& p, const SongFileData& d);

}  // namespace fq
