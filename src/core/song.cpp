#include "core/song.h"

#include <cstring>

namespace fq {

void Song::FillLine(int line) {
  std::memset(Line(line), LineFiller(line), MaxColumns);
}

void Song::FillLines(int count) {
  for (int line = 1; line <= count; ++line) FillLine(line);
}

std::string_view LabelOf(std::uint8_t tuning) {
  return tuning < TuningCount ? NoteNames[tuning] : NoteNames[0];
}

}  // namespace fq
