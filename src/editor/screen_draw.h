#pragma once

namespace fq {

struct Program;

// Drawing the editor screen.
void DrawFrame(Program& p);
// The frame without asking for the staff to be drawn, as the editor set-up draws it.
void DrawFrameOnly(Program& p);
// The staff: labels and name in full, or only the string lines' cells while keys wait to be
// handled (a few times in a row at most).
void RedrawStaff(Program& p, bool keysWaiting);
void DrawStatus(Program& p);
void DrawCursorLine(Program& p, int background);
// The mark's highlight over its columns on every line but the cursor line, whose own
// highlight stays; with no mark, takes the highlight off.
void DrawMark(Program& p);

}  // namespace fq
