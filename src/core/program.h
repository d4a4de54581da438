#pragma once

#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "core/clipboard.h"
#include "core/editor_state.h"
#include "core/history.h"
#include "core/play_state.h"
#include "core/preferences.h"
#include "core/song.h"
#include "core/song_export.h"
#include "core/timing.h"
#include "core/windows.h"

namespace fq {

struct Program;

// Carries out the choice of an item in a window (the window engine hands every choice to
// it); input is the typed field of an input box.
using Dispatcher = void (*)(Program& p, std::uint8_t window, std::uint8_t item, InputText& input);
// Writes the song as a file for other programs beside the song file and says how it went.
using Exporter = void (*)(Program& p, ExportKind kind);

// The whole state of one run of the program, gathered by owner. Tests create a fresh one
// over an in-memory console.
struct Program {
  explicit Program(Console& console) : Con(console) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Console& Con;
  fq::Song Song;
  EditorState Ed;
  Preferences Prefs;
  WindowSystem Win;
  // What the windows' choices do: installed at start-up.
  Dispatcher Dispatch = nullptr;
  // What F6 and F7 do in the editor: installed at start-up.
  Exporter Export = nullptr;
  // Undo and redo of the staff, and the columns last copied or cut.
  fq::History History;
  ColumnBlock Clipboard;
  // The tempo of playback and of the MIDI and MusicXML files; the command line may set it,
  // Up and Down change it while the song plays.
  fq::Tempo Tempo;
  PlayState Play;
  // The path of the text the song was imported from, empty for none: Create asks before it
  // writes the TAB text over it (a tab named riff.tab).
  std::string ImportedFrom;

  Screen& Scr() { return Con.Scr; }

  // The song name item of the Save File box and the name item of the Load File box.
  ItemText& SongNameItem() { return Win.MenuDefs[6].Items[1]; }
  const ItemText& SongNameItem() const { return Win.MenuDefs[6].Items[1]; }
  ItemText& LoadNameItem() { return Win.MenuDefs[7].Items[1]; }
  // The current song name: characters 7 to 18 of the song name item, without trailing blanks.
  std::string SongName() const;

  // The song as it stands has been written to its file: the history keeps its steps and
  // knows this state as the saved one.
  void SongSaved();
  // A new or loaded song: nothing to undo or redo, no mark. An imported song is not saved
  // anywhere yet: it shows `*`, and undoing back to it does not take the `*` away.
  void SongReplaced(bool saved = true);
};

}  // namespace fq
