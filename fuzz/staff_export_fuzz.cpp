// The staff read as music: any cells and tunings, through the timing model, the MIDI
// sequence and file, and the MusicXML text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/midi_file.h"
#include "core/musicxml.h"
#include "core/timing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Bytes 0-15 the tunings, 16-17 the song length, 18 the steps per beat, 19 the tempo,
  // the rest the cells of the lines one after another.
  if (size < 20) return 0;
  auto song = std::make_unique<fq::Song>();
  song->LineCount = static_cast<std::int16_t>(1 + data[0] % fq::MaxLines);
  for (int line = 1; line <= fq::MaxLines; ++line)
    song->LineTuning[line] = static_cast<std::uint8_t>(data[line - 1] % fq::TuningCount);
  song->FillLines(fq::MaxLines);
  song->SongLength = static_cast<std::int16_t>(1 + (data[16] | data[17] << 8) % fq::MaxColumns);
  const fq::Tempo tempo{data[18] % 20, 10.0 + data[19] * 2};
  const std::size_t cells = size - 20;
  const std::size_t perLine = cells / static_cast<std::size_t>(song->LineCount) + 1;
  for (std::size_t i = 0; i < cells; ++i) {
    const int line = 1 + static_cast<int>(i / perLine);
    const int col = 1 + static_cast<int>(i % perLine);
    if (line <= song->LineCount && col <= fq::MaxColumns) song->At(line, col) = data[20 + i];
  }

  const fq::Timing t = fq::BuildTiming(*song, tempo);
  for (const auto& s : t.Strings)
    for (const auto& n : s.Notes)
      if (n.Start < 0 || n.Length < 1 || n.Start + n.Length > t.Steps || n.Pitch < 0 ||
          n.Pitch > 127)
        std::abort();
  const fq::MidiSequence seq = fq::BuildMidiSequence(t);
  for (std::size_t i = 1; i < seq.Events.size(); ++i)
    if (seq.Events[i].Tick < seq.Events[i - 1].Tick || seq.Events[i].Tick < 0) std::abort();
  const auto file = fq::MidiFileBytes(seq, {"Fuzz", t.Time});
  if (file.size() < 14 || std::memcmp(file.data(), "MThd", 4) != 0) std::abort();
  const std::string xml = fq::MusicXmlText(*song, t, "Fuzz");
  if (xml.find("</score-partwise>") == std::string::npos) std::abort();
  return 0;
}
