#include "editor/columns.h"

#include <cstring>

#include "core/program.h"
#include "editor/entry.h"

namespace fq {
namespace {

// Columns that Ins and Del shift; the cells right of them are never touched.
constexpr int InsertLastCol = 2996;
constexpr int DeleteLastCol = 2997;

// The closing mark Esc writes for a technique left open, and whether the note's spacing
// follows it.
struct EndMark {
  std::uint8_t Mode;
  std::uint8_t Mark;
  bool NeedsBrackets;
  bool Spaced;
};
constexpr EndMark EndMarks[] = {
    {20, '/', false, false}, {30, '\\', false, false}, {101, ')', true, true},
    {81, '\'', true, true},  {71, '!', true, true},    {151, '}', true, true},
};

bool CursorInGrid(const Program& p) {
  return p.Ed.CursorCol >= 1 && p.Ed.CursorCol <= MaxColumns;
}

// Ins, then the mark in the new column (on string lines only, or on every line), then on.
void InsertMarkedColumn(Program& p, std::uint8_t mark, bool stringLinesOnly) {
  InsertColumn(p);
  if (CursorInGrid(p)) {
    for (int line = 1; line <= p.Song.LineCount; ++line)
      if (!stringLinesOnly || p.Song.IsStringLine(line)) p.Song.At(line, p.Ed.CursorCol) = mark;
  }
  RaiseSongLengthToCursor(p);
  ++p.Ed.CursorCol;
  p.Ed.RequestStaffRedraw();
}

}  // namespace

void DeleteColumn(Program& p) {
  const int col = p.Ed.CursorCol;
  p.Ed.SavedFlag = 0;
  if (col >= 1 && col < DeleteLastCol) {
    for (int line = 1; line <= p.Song.LineCount; ++line) {
      std::uint8_t* cells = p.Song.Line(line);
      std::memmove(cells + (col - 1), cells + col, static_cast<std::size_t>(DeleteLastCol - col));
    }
  }
  p.Ed.RequestStaffRedraw();
  if (col < p.Song.SongLength) --p.Song.SongLength;
}

void InsertColumn(Program& p) {
  const int col = p.Ed.CursorCol;
  p.Ed.SavedFlag = 0;
  if (CursorInGrid(p)) {
    for (int line = 1; line <= p.Song.LineCount; ++line) {
      std::uint8_t* cells = p.Song.Line(line);
      if (col < InsertLastCol)
        std::memmove(cells + col, cells + (col - 1), static_cast<std::size_t>(InsertLastCol - col));
      cells[col - 1] = p.Song.LineFiller(line);
    }
  }
  // A full song stays full: the column pushed off its end is the one that was lost.
  if (col <= p.Song.SongLength && p.Song.SongLength < MaxColumns) ++p.Song.SongLength;
  p.Ed.RequestStaffRedraw();
}

void InsertBarLine(Program& p) {
  InsertMarkedColumn(p, BarLineChar, true);
}

void InsertSystemBreak(Program& p) {
  InsertMarkedColumn(p, SystemBreakChar, false);
}

void EndTechnique(Program& p) {
  EditorState& ed = p.Ed;
  for (const auto& e : EndMarks) {
    if (e.Mode != ed.TechniqueMode || (e.NeedsBrackets && p.Prefs.AutoBrackets != 1)) continue;
    if (CursorInGrid(p)) p.Song.At(ed.CursorLine, ed.CursorCol) = e.Mark;
    ++ed.CursorCol;
    ed.SavedFlag = 0;
    if (e.Spaced) {
      if (p.Prefs.AddSpace == 1) ++ed.CursorCol;
      if (p.Prefs.AutoSpace == 1) ed.CursorCol += 2;
    }
    break;
  }
  ed.TechniqueMode = 0;
  ed.TechniqueRepeat = 0;
}

}  // namespace fq
