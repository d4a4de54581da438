#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/song_file.h"
#include "core/tab_import.h"

namespace fq {

struct Program;

// The most of a file that is read to open it. A song file is far smaller; a text tab of a
// whole song rarely passes a few hundred kilobytes, and one larger than this is read up to
// a line end before it.
constexpr std::size_t LargestOpenedFile = std::size_t{8} << 20;

// What the bytes of a file to open are: a song file, else a text tab. A song file is taken
// as the program has always taken it, unless the bytes read as a text tab and its cells
// hold a line end (text that happens to begin as a song file does).
struct OpenedFile {
  enum class Kind : std::uint8_t {
    Neither,   // no song file, and no tab in it (or not text at all)
    Song,      // Song holds it
    Tab,       // Tab holds it, and in Tab.Notes what did not fit
    TabFault,  // a tab the import refused at a line of the text: Fault says where
  };
  Kind What = Kind::Neither;
  SongFileData Song;
  ImportedTab Tab;
  ImportError Fault;
};
OpenedFile ReadOpenedFile(const std::vector<std::uint8_t>& bytes);

// Text, not data: no zero byte, and control bytes other than tabs and line and page ends
// at most one in a hundred.
bool LooksLikeText(const std::vector<std::uint8_t>& bytes);

// The song name of a tab imported from the file name: the TAB file's stem ("RIFF.TXT" ->
// "RIFF"), at most 8 characters, and ".FQS", so it fits the name boxes and a save goes
// beside the text.
std::string ImportedSongName(std::string_view fileName);

// Puts a song file or a tab that was read into the program, under the song name already in
// place: the song with its cursor and view (a tab's at column 1), a fresh history. A tab is
// not saved anywhere yet, so it shows `*`; when a file already has its song name, saving
// asks for the name first (and then before replacing it). path is where the file was read,
// for Program::ImportedFrom. Nothing for a file of neither.
void TakeOpenedFile(Program& p, const OpenedFile& file, const std::string& path);

}  // namespace fq
