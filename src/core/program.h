#pragma once

#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "core/editor_state.h"
#include "core/preferences.h"
#include "core/song.h"
#include "ui/windows.h"

namespace fq {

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

  Screen& Scr() { return Con.Scr; }

  // The song name item of the Save File box and the name item of the Load File box.
  ItemText& SongNameItem() { return Win.MenuDefs[6].Items[1]; }
  const ItemText& SongNameItem() const { return Win.MenuDefs[6].Items[1]; }
  ItemText& LoadNameItem() { return Win.MenuDefs[7].Items[1]; }
  // The current song name: characters 7 to 18 of the song name item, without trailing blanks.
  std::string SongName() const;
};

// The program's fixed sequence: banner, set-up, editing, exit screen.
void StartUp(Program& p);
void SetUpEditor(Program& p);
void ShowExitScreen(Program& p);
// The exit text as the exit screen shows it: its rows, trailing blanks removed, one line each.
std::string ExitScreenText(Program& p);
// StartUp, SetUpEditor, editor passes until QuitFlag is 1, ShowExitScreen.
int RunProgram(Program& p);

}  // namespace fq
