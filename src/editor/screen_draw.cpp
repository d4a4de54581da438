/*
 * Paints the editor screen in layers, from the song and the editor state. The frame clears
 * everything, RedrawStaff puts the visible slice of the lines on screen, DrawMark recolours the
 * cells it finds there, and DrawCursorLine repaints the cursor's line in its own colours. DrawMark
 * therefore has to follow a staff drawn for the current ViewLeft. Flags and counters in
 * EditorState carry what was last drawn from one pass to the next.
 */
#include "editor/screen_draw.h"

#include <string>

#include "core/program.h"
#include "ui/menu_bar.h"

namespace fq {
namespace {

// Three 80-character rows joined without line breaks and written in one go from row 22, so each
// piece must stay exactly 80 long, padding included, or the rows after it shift.
constexpr std::string_view HelpLines =
    "^=Ctrl ^V Vibrato   ^S Slide Up  ^G Slide Down  ^N Harmonic  ^O Semi-Harmonic   "
    "^L Left Hand Muting ^R Right Hand Muting  ^T Tremolo ^K Pick Slide  ^A No Spaces"
    "Fast Numbers Mode: ^F Toggle    ^E Bend   ^U Release Bend   ^W Wammy Bar Bend   ";

// Status names by TechniqueMode div 10; empty where no technique has that number.
constexpr std::string_view StatusNames[16] = {"Normal Insert",
                                              "Vibrato...",
                                              "Slide Up...",
                                              "Slide Down...",
                                              "Bend...",
                                              "Release Bend...",
                                              "Wammy Bar Bend...",
                                              "Harmonic...",
                                              "Semi-Harmonic...",
                                              "Left-Hand Muting...",
                                              "Right-Hand Muting...",
                                              "Pick Slide...",
                                              "No Spaces",
                                              "",
                                              "",
                                              "Tremolo picking..."};

void PutStaffLine(Program& p, int line) {
  const std::uint8_t* cells = p.Song.Line(line) + (p.Ed.ViewLeft - 1);
  for (int j = 0; j < ViewWidth; ++j) p.Scr().SetChar(j + 4, line + 2, cells[j]);
}

}  // namespace

void DrawFrameOnly(Program& p) {
  Screen& s = p.Scr();
  s.SetColours(Colour::LightGrey, Colour::Black);
  s.ClearScreen();
  s.SetColours(Colour::Black, Colour::LightGrey);
  s.ClearRect(1, 1, ScreenCols, 1);
  DrawMenuBar(p);
  s.SetColours(Colour::Cyan, Colour::Black);
  s.GotoXY(1, 22);
  s.Write(HelpLines);
  s.SetColours(Colour::LightGrey, Colour::Black);
  s.GotoXY(1, 21);
  for (int i = 0; i < 79; ++i) s.WriteChar(176);
  s.LineEnd();
}

void DrawFrame(Program& p) {
  DrawFrameOnly(p);
  // The frame has just cleared the screen, so the staff is gone until RedrawStaff runs.
  p.Ed.RequestStaffRedraw();
}

void RedrawStaff(Program& p, bool keysWaiting) {
  Screen& s = p.Scr();
  EditorState& ed = p.Ed;
  s.SetColours(Colour::LightGrey, Colour::Black);
  // A cleared staff (a New or a Load) is drawn whole, keys waiting or not, so row 1 and
  // the labels never show a song that is no longer in the editor.
  const bool cleared = ed.ClearStaffFlag == 1;
  if (cleared) {
    s.GotoXY(1, 2);
    for (int row = 0; row < 17; ++row) {
      s.Write(std::string(79, ' '));
      s.LineEnd();
    }
    ed.ClearStaffFlag = 0;
  }
  // While keys wait, counts 0 to 6 allow seven short draws in a row; at 7 the full draw runs and
  // sets the count back to 0, so labels and name cannot lag for long.
  if (keysWaiting && ed.FastRedrawCount <= 6 && !cleared) {
    for (int line = 1; line <= p.Song.LineCount; ++line)
      if (p.Song.IsStringLine(line)) PutStaffLine(p, line);
    ++ed.FastRedrawCount;
  } else {
    s.SetColours(Colour::White, Colour::Magenta);
    s.GotoXY(63, 1);
    s.Write("File: ");
    s.Write(p.SongNameItem().View().substr(6, 12));
    s.LineEnd();
    s.SetColours(Colour::LightGrey, Colour::Black);
    for (int line = 1; line <= p.Song.LineCount; ++line) {
      s.GotoXY(1, line + 2);
      s.Write(LabelOf(p.Song.LineTuning[line]));
    }
    for (int line = 1; line <= p.Song.LineCount; ++line) PutStaffLine(p, line);
    ed.FastRedrawCount = 0;
  }
  ed.RedrawFlag = 0;
}

void DrawStatus(Program& p) {
  Screen& s = p.Scr();
  EditorState& ed = p.Ed;
  s.SetColours(Colour::White, Colour::Magenta);
  s.GotoXY(62, 1);
  s.WriteChar(ed.SavedFlag == 0 ? '*' : ' ');
  // Plain insert and No Spaces (120) cannot repeat, so the flag is dropped before the status text
  // below reads it.
  if (ed.TechniqueMode == 0 || ed.TechniqueMode == 120) ed.TechniqueRepeat = 0;
  s.SetColours(Colour::LightGrey, Colour::Black);
  // One thumb position stands for 38 song columns: column 37 gives 1, column 38 gives 2, column
  // 100 gives 3.
  ed.ThumbColumn = ed.CursorCol / 38 + 1;

  s.GotoXY(50, 20);
  s.WriteInt(ed.CursorCol, 4);
  // Widths under 10 count as 10, which keeps the divisor at 7 or more. A width of 80 gives 77, so
  // the '!' shows at columns 77, 154 and so on.
  const int systemColumns = (p.Prefs.LineWidth < 10 ? 10 : p.Prefs.LineWidth) - 3;
  s.WriteChar(ed.CursorCol % systemColumns == 0 ? '!' : ' ');

  s.GotoXY(40, 20);
  s.Write(p.Prefs.FastNumbers == 1 ? "FastNum" : "       ");

  s.GotoXY(1, 20);
  if (ed.TechniqueRepeat == 1) s.Write("Repeated ");
  const int t = ed.TechniqueMode / 10;
  if (t < 16 && !StatusNames[t].empty()) {
    // The name in a field of 22, written on every pass without making a string of it.
    constexpr std::string_view Field = "                      ";
    const std::string_view name = StatusNames[t].substr(0, Field.size());
    s.Write(name);
    s.Write(Field.substr(name.size()));
  }
  // A repeated status covers 9 + 22 = 31 columns; without the prefix, 22 + 10 blanks cover 32, so
  // no tail of the longer text stays behind.
  if (ed.TechniqueRepeat == 0) s.Write("          ");

  if (ed.DrawnThumbColumn != ed.ThumbColumn) {
    s.GotoXY(ed.DrawnThumbColumn, 21);
    s.WriteChar(176);
    s.GotoXY(ed.ThumbColumn, 21);
    s.WriteChar(178);
    ed.DrawnThumbColumn = ed.ThumbColumn;
  }
}

void DrawMark(Program& p) {
  Screen& s = p.Scr();
  EditorState& ed = p.Ed;
  constexpr std::uint8_t Plain = MakeAttr(Colour::LightGrey, Colour::Black);
  constexpr std::uint8_t Marked = MakeAttr(Colour::Black, Colour::LightGrey);
  for (int line = 1; line <= p.Song.LineCount; ++line) {
    // DrawCursorLine owns this line's colours; recolouring it here would wipe the cursor's
    // highlight.
    if (line == ed.CursorLine) continue;
    for (int j = 0; j < ViewWidth; ++j) {
      const int col = ed.ViewLeft + j;
      const bool marked = ed.Marking() && col >= ed.MarkFirst() && col <= ed.MarkLast();
      Cell c = s.GetCell(j + 4, line + 2);
      c.Attr = marked ? Marked : Plain;
      s.SetCell(j + 4, line + 2, c);
    }
  }
  ed.MarkShown = ed.Marking();
}

// A background of 0 draws the line plain, with no cursor cell, which takes the highlight off a
// line; any other value also paints the cell under the cursor white on green.
void DrawCursorLine(Program& p, int background) {
  Screen& s = p.Scr();
  const EditorState& ed = p.Ed;
  const int row = ed.CursorLine + 2;
  const int col = ed.CursorCol - ed.ViewLeft + 4;
  s.TextBackground(background);
  s.GotoXY(4, row);
  const std::uint8_t* cells = p.Song.Line(ed.CursorLine) + (ed.ViewLeft - 1);
  for (int j = 0; j < ViewWidth; ++j) s.WriteChar(cells[j]);
  s.TextBackground(Colour::Black);
  s.GotoXY(col, 2);
  s.WriteChar('V');
  s.LineEnd();
  s.GotoXY(col, row);
  if (background != 0) {
    s.SetColours(Colour::White, Colour::Green);
    s.WriteChar(p.Song.At(ed.CursorLine, ed.CursorCol));
    // Writing the character moved the screen cursor on, so it is put back on the cell being
    // edited.
    s.GotoXY(col, row);
    s.TextColour(Colour::LightGrey);
  }
  s.TextBackground(Colour::Black);
}

}  // namespace fq
