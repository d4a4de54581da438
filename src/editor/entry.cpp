#include "editor/entry.h"

#include <string_view>

#include "core/program.h"

namespace fq {
namespace {

// The mark written before the fret, by the technique step on entry, and the step after it.
struct LeadIn {
  std::uint8_t Mode;
  std::string_view Mark;
  std::uint8_t Next;
};
constexpr LeadIn LeadIns[] = {
    {23, "/", 23},    {33, "\\", 33},   {43, "b(", 43},  {63, "w(", 63},  {93, "l(", 93},
    {103, "r(", 103}, {50, "b(", 51},   {70, "!", 71},   {80, "'", 81},   {90, "l(", 91},
    {100, "r(", 101}, {110, "p(", 111}, {111, "/", 112}, {150, "{", 151},
};

// Which preferences a closing step needs switched on.
enum class Needs : std::uint8_t { Nothing, FastNumbers, FastNumbersAndBrackets };

// What a closing step does after its mark:
//  Close   - with repeat, go to Next and space the note; without, end the technique.
//  Become  - go to Next, without spacing.
//  Space   - space the note and stay.
enum class Then : std::uint8_t { Close, Become, Space };

struct ClosingStep {
  std::uint8_t Mode;
  Needs Need;
  std::string_view Mark;
  Then After;
  std::uint8_t Next;
};

// Tried in this order, each against the mode the rows before it have left. The order is the
// behaviour: a slide turning into its repeat step is spaced twice, a technique ended before
// the plain row is spaced by it, and a release bend closed after it is not spaced at all.
constexpr ClosingStep ClosingSteps[] = {
    {10, Needs::Nothing, "~", Then::Close, 10},
    {21, Needs::Nothing, "", Then::Close, 23},
    {31, Needs::Nothing, "", Then::Close, 33},
    {112, Needs::Nothing, ")", Then::Become, 0},
    {23, Needs::Nothing, "", Then::Space, 0},
    {33, Needs::Nothing, "", Then::Space, 0},
    {20, Needs::Nothing, "/", Then::Become, 21},
    {30, Needs::FastNumbers, "\\", Then::Become, 31},
    {43, Needs::Nothing, ")", Then::Space, 0},
    {63, Needs::Nothing, ")", Then::Space, 0},
    {93, Needs::Nothing, ")", Then::Space, 0},
    {103, Needs::FastNumbersAndBrackets, ")", Then::Space, 0},
    {41, Needs::Nothing, ")", Then::Close, 43},
    {61, Needs::Nothing, ")", Then::Close, 63},
    {91, Needs::Nothing, ")", Then::Close, 93},
    {101, Needs::FastNumbersAndBrackets, ")", Then::Close, 103},
    {40, Needs::FastNumbers, "b(", Then::Become, 41},
    {60, Needs::FastNumbers, "w(", Then::Become, 61},
    {71, Needs::FastNumbersAndBrackets, "!", Then::Close, 70},
    {81, Needs::FastNumbersAndBrackets, "'", Then::Close, 80},
    {151, Needs::FastNumbersAndBrackets, "}", Then::Close, 150},
    {0, Needs::Nothing, "", Then::Space, 0},
    {51, Needs::FastNumbersAndBrackets, ")", Then::Become, 0},
};

bool Met(const Program& p, Needs n) {
  switch (n) {
    case Needs::Nothing:
      return true;
    case Needs::FastNumbers:
      return p.Prefs.FastNumbers == 1;
    case Needs::FastNumbersAndBrackets:
      return p.Prefs.FastNumbers == 1 && p.Prefs.AutoBrackets == 1;
  }
  return false;
}

// Stores ch at the cursor and moves on; a cell past the end of the line is not written.
void Put(Program& p, std::uint8_t ch) {
  const int col = p.Ed.CursorCol;
  if (col >= 1 && col <= MaxColumns) p.Song.At(p.Ed.CursorLine, col) = ch;
  ++p.Ed.CursorCol;
}

void Write(Program& p, std::string_view s) {
  for (char c : s) Put(p, static_cast<std::uint8_t>(c));
}

}  // namespace

void RaiseSongLengthToCursor(Program& p) {
  if (p.Ed.CursorCol > p.Song.SongLength)
    p.Song.SongLength = p.Ed.CursorCol > MaxColumns ? MaxColumns : p.Ed.CursorCol;
}

void AdvanceAfterNote(Program& p, std::uint8_t code) {
  int step = 0;
  if (p.Prefs.AddSpace == 1) ++step;
  if (p.Prefs.AutoSpace == 1) step += code <= 9 ? 2 : 1;
  p.Ed.CursorCol += step;
}

void EnterNote(Program& p, std::uint8_t code) {
  EditorState& ed = p.Ed;
  ed.SavedFlag = 0;
  RaiseSongLengthToCursor(p);

  if (code < 30) {
    for (const auto& l : LeadIns) {
      if (l.Mode != ed.TechniqueMode) continue;
      Write(p, l.Mark);
      ed.TechniqueMode = l.Next;
      break;
    }

    if (code >= 10) Put(p, static_cast<std::uint8_t>('0' + code / 10));
    Put(p, static_cast<std::uint8_t>('0' + code % 10));

    for (const auto& s : ClosingSteps) {
      if (s.Mode != ed.TechniqueMode || !Met(p, s.Need)) continue;
      Write(p, s.Mark);
      switch (s.After) {
        case Then::Close:
          if (ed.TechniqueRepeat) {
            ed.TechniqueMode = s.Next;
            AdvanceAfterNote(p, code);
          } else {
            ed.TechniqueMode = 0;
          }
          break;
        case Then::Become:
          ed.TechniqueMode = s.Next;
          break;
        case Then::Space:
          AdvanceAfterNote(p, code);
          break;
      }
    }

    ed.KeyConsumed = 1;
    return;
  }

  const std::uint8_t filler = p.Song.LineFiller(ed.CursorLine);
  if (code == 50) {
    Put(p, filler);
  } else if (code == 51) {
    --ed.CursorCol;
    if (ed.CursorCol >= 1 && ed.CursorCol <= MaxColumns)
      p.Song.At(ed.CursorLine, ed.CursorCol) = filler;
  }
}

void InsertPlainChar(Program& p, std::uint8_t ch) {
  p.Ed.SavedFlag = 0;
  RaiseSongLengthToCursor(p);
  if (p.Ed.TechniqueMode != Technique::NoSpaces) p.Ed.TechniqueMode = 0;
  Put(p, ch);
}

}  // namespace fq
