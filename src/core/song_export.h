#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fq {

struct Program;
struct Song;
struct Tempo;

// The files a song is written as for other programs.
enum class ExportKind : std::uint8_t { Midi, MusicXml };

// The TAB file's name without ".TAB": the stem of every exported file, and its title.
std::string ExportStem(std::string_view songName);
// "NAME.MID" or "NAME.MUSICXML": the TAB file's name with the format's extension.
std::string ExportFileName(std::string_view songName, ExportKind kind);

// The song as that file's bytes, at the tempo, under the title (none when empty).
std::vector<std::uint8_t> ExportBytes(const Song& song, const Tempo& tempo, ExportKind kind,
                                      std::string_view title);
// The same at the program's tempo; a titled song's name (without its extension) is the
// title.
std::vector<std::uint8_t> ExportBytes(const Program& p, ExportKind kind);

}  // namespace fq
