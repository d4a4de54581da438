#include "commands/song_files.h"

#include <algorithm>
#include <cstring>

#include "core/program.h"
#include "core/song_file.h"
#include "ui/message_box.h"
#include "ui/run_window.h"

namespace fq {
namespace {

// The furthest view that still ends at the last cursor column.
constexpr int MaxViewLeft = MaxCursorCol - ViewWidth + 1;

}  // namespace

bool WriteSongFile(Program& p, std::string_view name) {
  if (p.Con.Files.WriteFileAtomic(name, SongFileBytes(p)) != 0) {
    ShowMessageBoxUntilKey(p, FileErrorBox, true);
    return false;
  }
  p.LoadNameItem() = p.SongNameItem();
  p.Ed.UntitledFlag = 0;
  p.Ed.SavedFlag = 1;
  return true;
}

void ReadSongFile(Program& p, std::string_view name) {
  std::optional<SongFileData> d;
  if (auto bytes = p.Con.Files.ReadFile(name, LargestSongFile)) d = ParseSongFile(*bytes);
  if (!d) {
    ShowMessageBoxUntilKey(p, FileErrorBox, false);
    p.Win.MenuState = MenuStateExit;
    return;
  }
  Song& s = p.Song;
  s.LineCount = d->LineCount;
  s.SongLength = d->SongLength;
  for (int line = 1; line <= d->LineCount; ++line) s.LineTuning[line] = d->LineTuning[line];
  s.FillLines(s.LineCount);
  // Stored positions are brought within bounds by the key loop's own rules, so the song
  // never holds a cursor or view the editor cannot show, not even before the next key.
  const int col = std::clamp<int>(d->CursorCol, 1, MaxCursorCol);
  int view = std::clamp<int>(d->ViewLeft, 1, MaxViewLeft);
  if (col > view + ViewWidth - 1) view = col - (ViewWidth - 1);
  if (col < view) view = col;
  p.Ed.CursorCol = static_cast<std::int16_t>(col);
  p.Ed.ViewLeft = static_cast<std::uint16_t>(view);
  const std::uint8_t* cells = d->Cells.data();
  for (int line = 1; line <= s.LineCount; ++line, cells += s.SongLength)
    std::memcpy(s.Line(line), cells, static_cast<std::size_t>(s.SongLength));

  p.SongNameItem() = p.LoadNameItem();
  p.Ed.RequestStaffClear();
  p.Ed.SavedFlag = 1;
  p.Ed.TechniqueMode = Technique::None;
  p.Ed.TechniqueRepeat = 0;
  p.Win.MenuState = MenuStateExit;
}

void SaveFileBoxEnter(Program& p, std::string_view input) {
  const std::string name = NormaliseSongName(input);
  bool goAhead = true;
  if (p.Con.Files.IsRegularFile(name)) {
    p.Ed.QuitFlag = 0;
    RunWindow(p, 14);
    goAhead = p.Ed.QuitFlag == 1;
  }
  if (!goAhead) return;
  p.SongNameItem() = NameItem(name);
  WriteSongFile(p, name);
  p.Win.MenuState = MenuStateExit;
  p.Ed.QuitFlag = 0;
}

void LoadFileBoxEnter(Program& p, std::string_view input) {
  p.Ed.QuitFlag = 0;
  const std::string name = NormaliseSongName(input);
  p.LoadNameItem() = NameItem(name);
  if (!p.Con.Files.IsRegularFile(name)) {
    ShowMessageBoxUntilKey(p, FileErrorBox, false);
    p.Win.MenuState = MenuStateExit;
    return;
  }
  ReadSongFile(p, name);
}

void SaveUnderSongName(Program& p) {
  WriteSongFile(p, p.SongName());
}

}  // namespace fq
