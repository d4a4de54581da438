#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "console/memory_console.h"
#include "core/program.h"
#include "core/tab_text.h"
#include "output/tab_output.h"
#include "shell/main_sequence.h"

namespace {

// A full staff of 16 lines and 3000 columns: two blank lines of words, string lines of
// notes with a bar column every 16.
std::unique_ptr<fq::Program> FullSong(fq::MemoryConsole& con, std::uint8_t lineWidth) {
  auto p = std::make_unique<fq::Program>(con);
  fq::StartUp(*p);
  p->SongNameItem() = fq::NameItem("BENCH.FQS");
  p->Prefs.LineWidth = lineWidth;
  fq::Song& s = p->Song;
  s.LineCount = fq::MaxLines;
  s.SongLength = fq::MaxColumns;
  std::mt19937 rng(1);
  const std::string_view notes = "---------0123456789hpb/~";
  const std::string_view words = "Am  G  C  la la la  ";
  for (int line = 1; line <= fq::MaxLines; ++line) {
    s.LineTuning[line] = line <= 2 ? 0 : static_cast<std::uint8_t>(line * 2);
    for (int col = 1; col <= fq::MaxColumns; ++col) {
      std::uint8_t c;
      if (!s.IsStringLine(line))
        c = static_cast<std::uint8_t>(words[rng() % words.size()]);
      else if (col % 16 == 0)
        c = fq::BarLineChar;
      else
        c = static_cast<std::uint8_t>(notes[rng() % notes.size()]);
      s.At(line, col) = c;
    }
  }
  return p;
}

// Arguments: line width, song length.
void BM_BuildTabText(benchmark::State& state) {
  fq::MemoryConsole con;
  auto p = FullSong(con, static_cast<std::uint8_t>(state.range(0)));
  p->Song.SongLength = static_cast<std::int16_t>(state.range(1));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = fq::BuildTabText(*p);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["text_bytes"] = static_cast<double>(bytes);
}
// The full song at both widths, then shorter songs to show the cost grows with the text.
BENCHMARK(BM_BuildTabText)
    ->ArgNames({"width", "columns"})
    ->Args({78, 3000})
    ->Args({10, 3000})
    ->Args({10, 1500})
    ->Args({10, 750})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
