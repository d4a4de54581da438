#include "core/open_file.h"

#include <algorithm>
#include <string_view>
#include <variant>

#include "core/program.h"
#include "core/tab_text.h"

namespace fq {
namespace {

bool IsTextControl(std::uint8_t b) {
  switch (b) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case 0x1A:  // the end-of-file mark of old DOS texts
    case 0x1B:
      return false;
    default:
      return b < 32 || b == 127;
  }
}

// A text past LargestOpenedFile is cut at its last blank line before it (where a block
// ends), else at its last line end, so that no string line is read half.
std::string_view WithinLimit(std::string_view text, bool* cut) {
  *cut = text.size() > LargestOpenedFile;
  if (!*cut) return text;
  text = text.substr(0, LargestOpenedFile);
  std::size_t end = text.rfind("\n\n");
  if (end == std::string_view::npos) end = text.rfind('\n');
  return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

}  // namespace

bool LooksLikeText(const std::vector<std::uint8_t>& bytes) {
  std::size_t controls = 0;
  for (std::uint8_t b : bytes) {
    if (b == 0) return false;
    if (IsTextControl(b)) ++controls;
  }
  return controls * 100 <= bytes.size();
}

OpenedFile ReadOpenedFile(const std::vector<std::uint8_t>& bytes) {
  OpenedFile f;
  auto song = ParseSongFile(bytes);
  const bool songHasLineEnds =
      song && std::find(song->Cells.begin(), song->Cells.end(), '\n') != song->Cells.end();
  if (song && !songHasLineEnds) {
    f.What = OpenedFile::Kind::Song;
    f.Song = std::move(*song);
    return f;
  }
  if (LooksLikeText(bytes)) {
    bool cut = false;
    const std::string_view text = WithinLimit(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &cut);
    ImportResult result = ImportTab(text);
    if (auto* tab = std::get_if<ImportedTab>(&result)) {
      f.What = OpenedFile::Kind::Tab;
      f.Tab = std::move(*tab);
      if (cut)
        f.Tab.Notes.push_back("the text after its first " +
                              std::to_string(LargestOpenedFile >> 20) + " MB not read");
      return f;
    }
    if (!song) {
      const auto& error = std::get<ImportError>(result);
      // With no line to name, the text simply holds no tab.
      if (error.Line > 0) {
        f.What = OpenedFile::Kind::TabFault;
        f.Fault = error;
      }
      return f;
    }
  }
  if (song) {
    f.What = OpenedFile::Kind::Song;
    f.Song = std::move(*song);
  }
  return f;
}

std::string ImportedSongName(std::string_view fileName) {
  std::string name = TabFileName(NormaliseSongName(fileName));
  name.resize(name.size() - 4);
  return name + ".FQS";
}

void TakeOpenedFile(Program& p, const OpenedFile& file, const std::string& path) {
  switch (file.What) {
    case OpenedFile::Kind::Song:
      TakeSongData(p, file.Song);
      p.SongReplaced();
      break;
    case OpenedFile::Kind::Tab: {
      PutIntoSong(file.Tab, p.Song);
      p.Ed.CursorCol = 1;
      p.Ed.ViewLeft = 1;
      // Not over the text itself (a text named NAME.FQS), nor over a song of that name.
      const std::string name = p.SongName();
      if (p.Con.Files.Exists(name) || p.Con.Files.IsRegularFile(name)) p.Ed.UntitledFlag = 1;
      p.SongReplaced(false);
      p.ImportedFrom = path;
      break;
    }
    case OpenedFile::Kind::Neither:
    case OpenedFile::Kind::TabFault:
      return;
  }
  p.Ed.CursorLine = std::clamp<int>(p.Ed.CursorLine, 1, p.Song.LineCount);
}

}  // namespace fq
