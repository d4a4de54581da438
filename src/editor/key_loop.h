#pragma once

#include <cstdint>
#include <string_view>

#include "console/keys.h"

namespace fq {

struct Program;

// Picks technique t; picking the one already chosen flips TechniqueRepeat.
void SelectTechnique(Program& p, std::uint8_t t);
// Flips FastNumbers and rewrites its Options item.
void ToggleFastNumbers(Program& p);

// Runs the editor until QuitFlag is set.
void EditorPass(Program& p);
// The editor's entry: cursor and view home, the frame drawn, one waiting key byte dropped.
void EditorEnter(Program& p);
// One step of the editor: draws what is needed, waits for the next input and handles it;
// while the song plays, one move of the play marker. False once the editor is left.
bool EditorStep(Program& p);
// The drawing at the start of a step, given whether input is already waiting.
void EditorDraw(Program& p, bool keysWaiting);
// What one key does in the editor, recorded in the history when it changes the staff.
void EditorKey(Program& p, KeyPress key);
// What a bracketed paste does in the editor: a text tab goes in at the cursor as one step
// (as Shift-Ins pastes), any other text is typed as its keys.
void EditorPaste(Program& p, std::string_view text);
// What a mouse report does in the editor: a click on a menu title opens that menu, one on
// a staff cell puts the cursor there; the wheel moves the view. It never types.
void EditorMouse(Program& p, const MouseEvent& m);

// Columns the view moves by for one step of the mouse wheel.
constexpr int WheelColumns = 3;

}  // namespace fq
