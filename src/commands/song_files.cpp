#include "commands/song_files.h"

#include "core/program.h"
#include "core/song_file.h"
#include "ui/message_box.h"
#include "ui/run_window.h"

namespace fq {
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
  const auto bytes = p.Con.Files.ReadFile(name, LargestSongFile);
  if (!bytes || !TakeSongFile(p, *bytes)) {
    ShowMessageBoxUntilKey(p, FileErrorBox, false);
    p.Win.MenuState = MenuStateExit;
    return;
  }
  p.SongNameItem() = p.LoadNameItem();
  p.Ed.RequestStaffClear();
  p.Ed.SavedFlag = 1;
  p.Ed.TechniqueMode = Technique::None;
  p.Ed.TechniqueRepeat = 0;
  p.Win.MenuState = MenuStateExit;
}

void SaveFileBoxEnter(Program& p, std::string_view input) {
  const std::string name = NormaliseSongName(input);
  if (p.Con.Files.IsRegularFile(name) && !AskYes(p, OverwriteQuestion)) return;
  p.SongNameItem() = NameItem(name);
  WriteSongFile(p, name);
  p.Win.MenuState = MenuStateExit;
}

void LoadFileBoxEnter(Program& p, std::string_view input) {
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
