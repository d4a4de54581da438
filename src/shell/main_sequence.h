#pragma once

#include <string>

namespace fq {

struct Program;
struct StartFile;

// The program's fixed sequence: banner, set-up, editing, exit screen.
void StartUp(Program& p);
void SetUpEditor(Program& p);
void ShowExitScreen(Program& p);
// The exit text as the exit screen shows it: its rows, trailing blanks removed, one line each.
std::string ExitScreenText(Program& p);
// StartUp, SetUpEditor, editor passes until QuitFlag is 1, ShowExitScreen. A file of the
// command line is opened once the editor has started; its folder is the program's.
int RunProgram(Program& p, const StartFile* file = nullptr);

}  // namespace fq
