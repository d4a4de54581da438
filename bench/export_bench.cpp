/*
 * Times the conversion of one dense song into note timing, MIDI file bytes and MusicXML text. Each
 * benchmark builds the song once, before its timed loop, and converts it again on every pass. The
 * MIDI loop goes from timing to event sequence to file bytes, so its time includes the work that
 * BM_Timing measures alone.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string_view>

#include "core/midi_file.h"
#include "core/musicxml.h"
#include "core/timing.h"

namespace {

// A full staff of 16 lines and 3000 columns: two guitars and a bass under words, every
// string busy with notes and technique marks, a bar line every 13 columns.
std::unique_ptr<fq::Song> FullSong() {
  auto s = std::make_unique<fq::Song>();
  s->LineCount = fq::MaxLines;
  s->SongLength = fq::MaxColumns;
  constexpr std::uint8_t Layout[fq::MaxLines] = {0, 5,  12, 18, 25, 15, 22, 0,
                                                 5, 12, 18, 25, 15, 22, 18, 25};
  const std::string_view marks[] = {"5--",  "12-", "5~-", "5/7", "5b(7)", "!12!", "x--",
                                    "l(5)", "{5}", "5h7", "---", "r(3)",  "0--",  "7\\5"};
  const std::string_view words = "Am  G  C  la la la  ";
  // The fixed seed gives the same song on every run, so times and counters can be compared.
  std::mt19937 rng(1);
  for (int line = 1; line <= fq::MaxLines; ++line) {
    s->LineTuning[line] = Layout[line - 1];
    s->FillLine(line);
    // No increment here: each branch moves col on by at least one.
    for (int col = 1; col <= fq::MaxColumns;) {
      if (!s->IsStringLine(line)) {
        s->At(line, col++) = static_cast<std::uint8_t>(words[rng() % words.size()]);
        continue;
      }
      if (col % 13 == 0) {
        s->At(line, col++) = fq::BarLineChar;
        continue;
      }
      const std::string_view m = marks[rng() % std::size(marks)];
      // A mark is cut at a bar column or the staff's end: "5b(7)" from column 11 writes 5 and b,
      // then col stays at 13 and the rest is dropped.
      for (char c : m)
        if (col <= fq::MaxColumns && col % 13 != 0)
          s->At(line, col++) = static_cast<std::uint8_t>(c);
    }
  }
  // String lines have their bars already; this pass blanks the same columns on text lines, 13 to
  // 2990.
  for (int line = 1; line <= fq::MaxLines; ++line)
    for (int col = 13; col <= fq::MaxColumns; col += 13)
      s->At(line, col) = s->IsStringLine(line) ? fq::BarLineChar : ' ';
  return s;
}

void BM_Timing(benchmark::State& state) {
  auto song = FullSong();
  std::size_t notes = 0;
  for (auto _ : state) {
    const fq::Timing t = fq::BuildTiming(*song);
    // Reset on each pass, so the counter holds one song's notes, not a running sum.
    notes = 0;
    for (const auto& s : t.Strings) notes += s.Notes.size();
    benchmark::DoNotOptimize(notes);
  }
  state.counters["notes"] = static_cast<double>(notes);
}
BENCHMARK(BM_Timing)->Unit(benchmark::kMillisecond);

void BM_MidiExport(benchmark::State& state) {
  auto song = FullSong();
  std::size_t bytes = 0, events = 0;
  for (auto _ : state) {
    const fq::Timing t = fq::BuildTiming(*song);
    const fq::MidiSequence seq = fq::BuildMidiSequence(t);
    events = seq.Events.size();
    const auto file = fq::MidiFileBytes(seq, {"Bench", t.Time});
    bytes = file.size();
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_MidiExport)->Unit(benchmark::kMillisecond);

void BM_MusicXmlExport(benchmark::State& state) {
  auto song = FullSong();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string xml = fq::ExportMusicXml(*song, {}, "Bench");
    bytes = xml.size();
    benchmark::DoNotOptimize(xml.data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes);
  // The total over all passes, from which the library works out bytes per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_MusicXmlExport)->Unit(benchmark::kMillisecond);

}  // namespace
