#include "commands/song_files.h"

#include "shell/program.h"

namespace fq {

std::string NormaliseSongName(std::string_view text) {
  return std::string(text);
}
std::vector<std::uint8_t> SongFileBytes(const Program&) {
  return {};
}
std::optional<SongFileData> ParseSongFile(const std::vector<std::uint8_t>&) {
  return {};
}
bool WriteSongFile(Program&, std::string_view) {
  return false;
}
void ReadSongFile(Program&, std::string_view) {}
void SaveFileBoxEnter(Program&, std::string_view) {}
void LoadFileBoxEnter(Program&, std::string_view) {}
void SaveUnderSongName(Program&) {}

}  // namespace fq
