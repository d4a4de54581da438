/*
 * Runs a whole session on a Program: the banner and basic set-up, the settings, the editor passes
 * and the farewell. RunProgram fixes the order, and the steps hand their state on through the
 * Program. With a file from the command line it takes the first editor pass apart, so that the
 * file can be opened between entering the editor and its first step.
 */
#include "shell/main_sequence.h"

#include <iterator>

#include "commands/dispatch.h"
#include "commands/export_files.h"
#include "commands/settings_file.h"
#include "core/program.h"
#include "editor/key_loop.h"
#include "editor/screen_draw.h"
#include "shell/command_line.h"
#include "ui/import_box.h"
#include "ui/window_tables.h"

namespace fq {
namespace {

// FRETQUILL in block letters: X is a full block, u an upper half, l a lower half.
constexpr std::string_view BannerRows[5] = {
    "   XXXXX XXXXl XXXXX XXXXX lXXXl X   X XXX X     X        ",
    "   X     X   X X       X   X   X X   X  X  X     X        ",
    "   XXXX  XXXXu XXXX    X   X   X X   X  X  X     X        ",
    "   X     X  X  X       X   X  XX X   X  X  X     X        ",
    "   X     X   X XXXXX   X   uXXXX uXXXu XXX XXXXX XXXXX    ",
};

constexpr std::string_view ExitRows[] = {
    "FRETQUILL Version 1.0, December 2026, by the FRETQUILL developers",
    "",
    "Thank you for using FRETQUILL! This is its first official release. You may",
    "copy and share it freely and free of charge, as long as the package stays",
    "whole: the program fretquill, README.md and the sources. Songs are kept in",
    ".FQS files, TAB text in .TAB files and your settings in fquill.cfg.",
    "",
    "The author takes no responsibility for any damage caused by using this",
    "program.",
    "",
    "A lot of effort was put into making this program as powerful as possible",
    "and yet easy to use. It is given free of charge in the hope that more net",
    "users will share music transcriptions with other users. If you find it",
    "useful and worth paying for, please consider sending any small fee.",
    "",
    "Please report bugs, your comments are welcome,",
    "                                The FRETQUILL developers",
    "                                on the issue tracker named in",
    "                                the README of FRETQUILL",
    "",
    "",
};

}  // namespace

void StartUp(Program& p) {
  Screen& s = p.Scr();
  s.SetColours(Colour::LightGrey, Colour::Black);
  s.ClearScreen();
  for (auto row : BannerRows) {
    for (char c : row) s.WriteChar(c == 'X' ? 219 : c == 'u' ? 223 : c == 'l' ? 220 : ' ');
    s.LineEnd();
  }
  s.LineEnd();
  std::string maker = "Guitar tablature editor by the FRETQUILL developers";
  maker.resize(54, ' ');
  s.Write(maker);
  s.LineEnd();
  s.LineEnd();
  s.LineEnd();
  s.Write("Resetting program - please wait ");
  s.LineEnd();

  p.Song.LineTuning.fill(0);
  constexpr std::uint8_t Guitar[] = {5, 12, 18, 25, 15, 22};
  // Six strings go to entries 4 to 9; the fill above leaves the others at 0.
  for (int i = 0; i < 6; ++i) p.Song.LineTuning[4 + i] = Guitar[i];
  LayWindowTables(p);
  // Both hooks are in place before RunProgram lets the editor make its first step.
  p.Dispatch = DispatchCommand;
  p.Export = ExportSongFile;
}

void SetUpEditor(Program& p) {
  // The settings come first, since FillLines is given LineCount as it stands after them.
  LoadSettings(p);
  p.Song.FillLines(p.Song.LineCount);
  DrawFrameOnly(p);
}

void ShowExitScreen(Program& p) {
  Screen& s = p.Scr();
  s.SetColours(Colour::LightGrey, Colour::Black);
  s.ClearScreen();
  s.TextColour(Colour::Yellow);
  for (auto row : ExitRows) {
    s.Write(row);
    s.LineEnd();
  }
  s.TextColour(Colour::LightGrey);
}

// Reads the text back from the screen, not from ExitRows, so it is right only after ShowExitScreen
// and before anything else is drawn. It counts on each entry of ExitRows taking one screen row,
// from row 1 down.
std::string ExitScreenText(Program& p) {
  std::string text;
  for (int row = 1; row <= static_cast<int>(std::size(ExitRows)); ++row) {
    std::string line;
    for (int col = 1; col <= ScreenCols; ++col)
      line += static_cast<char>(p.Scr().GetCell(col, row).Ch);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

int RunProgram(Program& p, const StartFile* file) {
  StartUp(p);
  // Must come before SetUpEditor, so that the settings are looked for in the file's folder.
  if (file) p.Con.Files.Dir = file->Dir;
  SetUpEditor(p);
  if (file) {
    // The song's own cursor and view, not the editor's entry ones.
    EditorEnter(p);
    OpenStartFile(p, *file);
    if (file->Contents && file->Contents->What == OpenedFile::Kind::Tab &&
        !file->Contents->Tab.Notes.empty()) {
      // The tab on the screen, and over it what did not fit.
      EditorDraw(p, false);
      ShowImportNotes(p, "Tab imported, but", file->Contents->Tab.Notes);
    }
    // EditorEnter has run above, so this carries on the first pass until EditorStep returns false.
    // The loop after it makes whole passes, and none if QuitFlag is already 1.
    while (EditorStep(p)) {
    }
  }
  while (p.Ed.QuitFlag != 1) EditorPass(p);
  ShowExitScreen(p);
  return 0;
}

}  // namespace fq
