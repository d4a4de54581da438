#pragma once

#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>

#include "core/song.h"

namespace fq::test {

// Tuning indices of the labels the tests use, named as the labels read (lower case is the
// higher octave).
// NOLINTBEGIN(readability-identifier-naming)
namespace Label {
constexpr std::uint8_t Text = 0, e = 5, eb = 6, d = 8, c = 11, B = 12, Bb = 13, A = 15, Ab = 16,
                       G = 18, Gb = 19, E = 22, Eb = 23, D = 25, Db = 26;
}
// NOLINTEND(readability-identifier-naming)

// A song laid line by line from the top: a tuning and the cells from column 1 ('Z' stands
// for the system-break mark); every other cell holds the line's filler. The song is as
// long as its longest line.
inline std::unique_ptr<Song> Staff(
    std::initializer_list<std::pair<std::uint8_t, std::string_view>> lines) {
  auto s = std::make_unique<Song>();
  s->LineCount = static_cast<std::int16_t>(lines.size());
  s->SongLength = 1;
  int line = 0;
  for (auto [tuning, cells] : lines) {
    ++line;
    s->LineTuning[line] = tuning;
    s->FillLine(line);
    for (std::size_t i = 0; i < cells.size(); ++i)
      s->At(line, static_cast<int>(i) + 1) =
          cells[i] == 'Z' ? SystemBreakChar : static_cast<std::uint8_t>(cells[i]);
    if (static_cast<int>(cells.size()) > s->SongLength)
      s->SongLength = static_cast<std::int16_t>(cells.size());
  }
  return s;
}

// The default guitar layout (three text lines, e B G D A E, one text line) with the six
// string lines given from the high e down; a line left out stays empty.
inline std::unique_ptr<Song> Guitar(std::initializer_list<std::string_view> strings,
                                    std::string_view words = "", std::string_view lyric = "") {
  using namespace Label;
  constexpr std::uint8_t Tunings[6] = {e, B, G, D, A, E};
  std::string_view cells[6] = {};
  int i = 0;
  for (auto s : strings) cells[i++] = s;
  return Staff({{Text, ""},
                {Text, ""},
                {Text, words},
                {Tunings[0], cells[0]},
                {Tunings[1], cells[1]},
                {Tunings[2], cells[2]},
                {Tunings[3], cells[3]},
                {Tunings[4], cells[4]},
                {Tunings[5], cells[5]},
                {Text, lyric}});
}

}  // namespace fq::test
