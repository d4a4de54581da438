#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <variant>

#include "commands/song_files.h"
#include "console/memory_console.h"
#include "core/program.h"
#include "core/tab_import.h"
#include "core/tab_text.h"
#include "shell/main_sequence.h"

namespace {

// About 1 MB of tab as it is found on the web: systems of a chord line, six labelled
// strings of 76 columns with frets, marks and bars, a lyric line and an empty line.
std::string WildTab(std::size_t bytes) {
  std::mt19937 rng(3);
  const std::string_view marks = "------------0123456789hpb/~";
  const char* labels[] = {"e|", "B|", "G|", "D|", "A|", "E|"};
  std::string text = "Song Title - Artist\nTuning: standard\n\n";
  while (text.size() < bytes) {
    text += "   Am      G       C       F       Am      G       C       F\n";
    for (const char* label : labels) {
      text += label;
      for (int col = 1; col <= 76; ++col) text += col % 19 == 0 ? '|' : marks[rng() % marks.size()];
      text += "|\n";
    }
    text += "   la la la  la la la  la la la  la la la  la la la\n\n";
  }
  return text;
}

// About 1 MB of words and no tab: every line is looked at, and the answer is an error.
std::string Prose(std::size_t bytes) {
  std::string text;
  while (text.size() < bytes)
    text += "We walked along the river - and the night was long, the morning far away.\n";
  return text;
}

void Import(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    fq::ImportResult r = fq::ImportTab(text);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["text_bytes"] = static_cast<double>(text.size());
}

void BM_ImportWildTab(benchmark::State& state) {
  const std::string text = WildTab(static_cast<std::size_t>(state.range(0)));
  const auto r = fq::ImportTab(text);
  if (!std::holds_alternative<fq::ImportedTab>(r)) state.SkipWithError("the tab did not read");
  Import(state, text);
}
BENCHMARK(BM_ImportWildTab)->Arg(1 << 20)->Arg(64 << 10)->Unit(benchmark::kMillisecond);

void BM_ImportProse(benchmark::State& state) {
  Import(state, Prose(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_ImportProse)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The program's own TAB text of a full staff (16 lines, 3000 columns) read back, at two line
// widths and two staff spaces.
void BM_ImportOwnText(benchmark::State& state) {
  fq::MemoryConsole con;
  auto p = std::make_unique<fq::Program>(con);
  fq::StartUp(*p);
  fq::Song& s = p->Song;
  s.LineCount = fq::MaxLines;
  s.SongLength = fq::MaxColumns;
  std::mt19937 rng(1);
  const std::string_view notes = "---------0123456789hpb/~";
  for (int line = 1; line <= fq::MaxLines; ++line) {
    s.LineTuning[static_cast<std::size_t>(line)] =
        line <= 2 ? 0 : static_cast<std::uint8_t>(line * 2);
    for (int col = 1; col <= fq::MaxColumns; ++col)
      s.At(line, col) = !s.IsStringLine(line) ? static_cast<std::uint8_t>('a' + rng() % 26)
                        : col % 16 == 0       ? fq::BarLineChar
                                        : static_cast<std::uint8_t>(notes[rng() % notes.size()]);
  }
  p->Prefs.LineWidth = static_cast<std::uint8_t>(state.range(0));
  p->Prefs.StaffSpace = static_cast<std::uint8_t>(state.range(1));
  const std::string text = fq::BuildTabText(*p);
  const auto r = fq::ImportTab(text);
  const auto* tab = std::get_if<fq::ImportedTab>(&r);
  if (!tab || tab->Length != fq::MaxColumns) state.SkipWithError("the text did not read back");
  Import(state, text);
}
BENCHMARK(BM_ImportOwnText)
    ->ArgNames({"width", "space"})
    ->Args({78, 1})
    ->Args({10, 1})
    ->Args({10, 255})
    ->Unit(benchmark::kMillisecond);

// File > Load of a text tab of the web: the file read, found to be no song file and text,
// imported and put into the song; the box that says it was cut at 3000 columns and the key
// that closes it.
void BM_LoadTextTab(benchmark::State& state) {
  char dir[] = "/tmp/fq-bench-loadXXXXXX";
  if (!::mkdtemp(dir)) {
    state.SkipWithError("no scratch folder");
    return;
  }
  fq::MemoryConsole con;
  con.Files.Dir = dir;
  const std::string text = WildTab(static_cast<std::size_t>(state.range(0)));
  con.Files.WriteFileAtomic("RIFF.TXT", text.data(), text.size());
  auto p = std::make_unique<fq::Program>(con);
  fq::StartUp(*p);
  fq::SetUpEditor(*p);
  for (auto _ : state) {
    con.Type("x");
    fq::ReadSongFile(*p, "RIFF.TXT");
    benchmark::DoNotOptimize(p->Song.TabGrid);
  }
  if (p->SongName() != "RIFF.FQS" || p->Song.SongLength != fq::MaxColumns)
    state.SkipWithError("the tab did not come in");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadTextTab)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
