/*
 * Saves and loads the song, keeping its name, the load name and the editor flags in step. The box
 * handlers normalise the typed name, then call WriteSongFile or ReadSongFile. A file is read and
 * decoded in full before TakeOpenedFile replaces the song, so the fault paths return with the old
 * song in place.
 */
#include "commands/song_files.h"

#include <new>

#include "core/open_file.h"
#include "core/program.h"
#include "core/song_file.h"
#include "ui/import_box.h"
#include "ui/message_box.h"
#include "ui/run_window.h"

namespace fq {
bool WriteSongFile(Program& p, std::string_view name) {
  if (p.Con.Files.WriteFileAtomic(name, SongFileBytes(p)) != 0) {
    ShowMessageBoxUntilKey(p, FileErrorBox, true);
    return false;
  }
  // Reached only after a successful write, so a failed one leaves the song untitled if it was.
  p.LoadNameItem() = p.SongNameItem();
  p.Ed.UntitledFlag = 0;
  p.SongSaved();
  return true;
}

void ReadSongFile(Program& p, std::string_view name) {
  OpenedFile file;
  try {
    // One byte more than the limit is asked for, so a file that is too large does not look like
    // one that just fits.
    if (const auto bytes = p.Con.Files.ReadFile(name, LargestOpenedFile + 1))
      file = ReadOpenedFile(*bytes);
  } catch (const std::bad_alloc&) {
    ShowMessageBoxUntilKey(p, MemoryBox, true);
    p.Win.MenuState = MenuStateExit;
    return;
  }
  switch (file.What) {
    case OpenedFile::Kind::Neither:
      ShowMessageBoxUntilKey(p, FileErrorBox, false);
      p.Win.MenuState = MenuStateExit;
      return;
    case OpenedFile::Kind::TabFault:
      ShowImportFault(p, file.Fault);
      p.Win.MenuState = MenuStateExit;
      return;
    case OpenedFile::Kind::Song:
      p.SongNameItem() = p.LoadNameItem();
      break;
    case OpenedFile::Kind::Tab:
      // An imported tab gets a song name made from the file's name, not that name itself.
      p.SongNameItem() = NameItem(ImportedSongName(name));
      break;
  }
  TakeOpenedFile(p, file, p.Con.Files.Locate(name));
  p.Ed.RequestStaffClear();
  p.Ed.TechniqueMode = Technique::None;
  p.Ed.TechniqueRepeat = 0;
  if (file.What == OpenedFile::Kind::Tab) ShowImportNotes(p, "Tab imported, but", file.Tab.Notes);
  p.Win.MenuState = MenuStateExit;
}

void SaveFileBoxEnter(Program& p, std::string_view input) {
  const std::string name = NormaliseSongName(input);
  // No returns before the name or the file is changed.
  if (p.Con.Files.IsRegularFile(name) && !AskYes(p, OverwriteQuestion)) return;
  // Must come before the write, which copies this item to the load name.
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
