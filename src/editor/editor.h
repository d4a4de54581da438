#pragma once

#include <cstdint>

namespace fq {

struct Program;

// Drawing the editor screen.
void DrawFrame(Program& p);
// The frame without raising RedrawFlag, as the editor set-up draws it.
void DrawFrameOnly(Program& p);
// The menu bar on row 1: the menu titles, first letter red, black on light grey.
void DrawMenuBar(Program& p);
void RedrawStaff(Program& p);
void DrawStatus(Program& p);
void DrawCursorLine(Program& p, int background);

// Picks technique t; picking the one already chosen flips TechniqueRepeat.
void SelectTechnique(Program& p, std::uint8_t t);
// Flips FastNumbers and rewrites its Options item.
void ToggleFastNumbers(Program& p);

// Runs the editor key loop until QuitFlag is set.
void EditorPass(Program& p);
// The loop's entry: cursor and view home, the frame drawn, one waiting key dropped.
void EditorEnter(Program& p);
// One pass: draws what is needed, then waits for a key and handles it, until QuitFlag.
void EditorLoop(Program& p);
// The drawing at the start of a pass.
void EditorDraw(Program& p);
// What one key does in the editor, from its first byte on (the loop's steps 5 to 14);
// the extended byte, when there is one, is read from the console.
void EditorKey(Program& p, std::uint8_t first);

}  // namespace fq
