#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fq {

struct Program;

// The files a song is written as for other programs.
enum class ExportKind : std::uint8_t { Midi, MusicXml };

// "NAME.MID" or "NAME.MUSICXML": the TAB file's name with the format's extension.
std::string ExportFileName(std::string_view songName, ExportKind kind);

// The song as that file's bytes, at the program's tempo; a titled song's name (without
// its extension) is the title.
std::vector<std::uint8_t> ExportBytes(const Program& p, ExportKind kind);

}  // namespace fq
