/*
 * Fills staff lines with their fillers, and maps note names to pitch classes and tuning indexes to
 * labels.
 */
#include "core/song.h"

#include <cstring>

namespace fq {

void Song::FillLine(int line) {
  std::memset(Line(line), LineFiller(line), MaxColumns);
}

void Song::FillLines(int count) {
  for (int line = 1; line <= count; ++line) FillLine(line);
}

int PitchClass(char letter, char accidental) {
  static constexpr int Naturals[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  const char lower =
      letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
  int pc = Naturals[lower - 'a'];
  if (accidental == '#') ++pc;
  if (accidental == 'b') --pc;
  // Wraps at both ends: "cb" gives -1, then 11; "b#" gives 12, then 0.
  return (pc + 12) % 12;
}

std::string_view LabelOf(std::uint8_t tuning) {
  return tuning < TuningCount ? NoteNames[tuning] : NoteNames[0];
}

}  // namespace fq
