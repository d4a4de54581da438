#pragma once

#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "core/editor_state.h"
#include "core/preferences.h"
#include "core/song.h"
#include "core/windows.h"

namespace fq {

struct Program;

// Carries out the choice of an item in a window (the window engine hands every choice to
// it); input is the typed field of an input box.
using Dispatcher = void (*)(Program& p, std::uint8_t window, std::uint8_t item, InputText& input);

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

  Screen& Scr() { return Con.Scr; }

  // The song name item of the Save File box and the name item of the Load File box.
  ItemText& SongNameItem() { return Win.MenuDefs[6].Items[1]; }
  const ItemText& SongNameItem() const { return Win.MenuDefs[6].Items[1]; }
  ItemText& LoadNameItem() { return Win.MenuDefs[7].Items[1]; }
  // The current song name: characters 7 to 18 of the song name item, without trailing blanks.
  std::string SongName() const;
};

}  // namespace fq
