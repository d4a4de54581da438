// Writes the short song of docs/song.png as MusicXML to standard output; make_picture.sh
// builds it against the program's core library and has the notation program draw it.
#include <cstdio>
#include <string_view>

#include "core/musicxml.h"

int main() {
  fq::Song s;
  constexpr std::uint8_t layout[10] = {0, 0, 0, 5, 12, 18, 25, 15, 22, 0};
  constexpr std::string_view lines[10] = {
      "",
      "",
      "Am           G            C",
      "------------|---------3--|0-----5/7---|",
      "---------1--|------------|1-----------|",
      "------2-----|------0-----|0-----------|",
      "---2--------|---0--------|2-----------|",
      "0-----------|------------|3-----------|",
      "------------|3-----------|------------|",
      "oh my the sun  is out      now",
  };
  s.LineCount = 10;
  for (int line = 1; line <= 10; ++line) {
    s.LineTuning[line] = layout[line - 1];
    s.FillLine(line);
    for (std::size_t i = 0; i < lines[line - 1].size(); ++i)
      s.At(line, static_cast<int>(i) + 1) = static_cast<std::uint8_t>(lines[line - 1][i]);
  }
  s.SongLength = static_cast<std::int16_t>(lines[3].size());
  const std::string xml = fq::ExportMusicXml(s, {}, "A FRETQUILL riff");
  std::fwrite(xml.data(), 1, xml.size(), stdout);
  return 0;
}
