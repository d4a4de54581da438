// The program's side of F5, of the play marker and of F6/F7 on a full staff, over the
// in-memory console: what the user waits for before the sound starts or the box shows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "commands/export_files.h"
#include "console/memory_console.h"
#include "core/program.h"
#include "editor/key_loop.h"
#include "editor/playback.h"
#include "shell/main_sequence.h"

namespace {

// Two guitars and a bass, 16 lines, a note on every string every three columns and a bar
// line every 13 columns, as far as column 3000.
void FillStaff(fq::Program& p) {
  constexpr std::uint8_t Layout[fq::MaxLines] = {0, 5,  12, 18, 25, 15, 22, 0,
                                                 5, 12, 18, 25, 15, 22, 18, 25};
  fq::Song& s = p.Song;
  s.LineCount = fq::MaxLines;
  s.SongLength = fq::MaxColumns;
  for (int line = 1; line <= fq::MaxLines; ++line) {
    s.LineTuning[line] = Layout[line - 1];
    s.FillLine(line);
    for (int col = 1; col <= fq::MaxColumns; ++col) {
      if (col % 13 == 0)
        s.At(line, col) = s.IsStringLine(line) ? fq::BarLineChar : ' ';
      else if (s.IsStringLine(line) && col % 3 == 1)
        s.At(line, col) = static_cast<std::uint8_t>('0' + (line + col) % 10);
    }
  }
}

struct Editor {
  fq::MemoryConsole Con;
  std::unique_ptr<fq::Program> P = std::make_unique<fq::Program>(Con);
  Editor() {
    fq::StartUp(*P);
    fq::SetUpEditor(*P);
    FillStaff(*P);
    try {
      fq::EditorPass(*P);
    } catch (const fq::KeysExhausted&) {
    }
  }
};

// F5 to the sequence handed to the sound: the timing of the whole song, its MIDI sequence
// and the screen kept for afterwards.
void BM_StartPlayback(benchmark::State& state) {
  Editor e;
  std::size_t events = 0;
  for (auto _ : state) {
    fq::StartPlayback(*e.P);
    events = e.Con.Audio.Plays.back().Seq.Events.size();
    state.PauseTiming();
    e.Con.Audio.Stop();
    fq::PlaybackStep(*e.P);
    e.Con.Audio.Plays.clear();
    state.ResumeTiming();
  }
  state.counters["events"] = static_cast<double>(events);
}
BENCHMARK(BM_StartPlayback)->Unit(benchmark::kMillisecond);

// One wait of the marker loop at 400 beats a minute, where the marker moves most waits and
// the view scrolls with it: the draw and the 40 ms the in-memory clock moves on.
void BM_MarkerStep(benchmark::State& state) {
  Editor e;
  e.P->Tempo.Bpm = 400;
  std::int64_t steps = 0;
  for (auto _ : state) {
    if (!e.P->Play.Active) fq::StartPlayback(*e.P);
    fq::PlaybackStep(*e.P);
    ++steps;
  }
  state.SetItemsProcessed(steps);
}
BENCHMARK(BM_MarkerStep);

// F6 and F7: the file's bytes, the atomic write and the box that names the file.
void BM_ExportFile(benchmark::State& state) {
  const auto kind = static_cast<fq::ExportKind>(state.range(0));
  Editor e;
  char dir[] = "/tmp/fq-bench-exportXXXXXX";
  if (!mkdtemp(dir)) std::abort();
  e.Con.Files.Dir = dir;
  std::size_t size = 0;
  for (auto _ : state) {
    e.Con.Push(' ');  // the key that closes the box
    fq::ExportSongFile(*e.P, kind);
    state.PauseTiming();
    size = std::filesystem::file_size(std::string(dir) + "/" +
                                      fq::ExportFileName(e.P->SongName(), kind));
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ExportFile)
    ->Arg(static_cast<int>(fq::ExportKind::Midi))
    ->Arg(static_cast<int>(fq::ExportKind::MusicXml))
    ->Unit(benchmark::kMillisecond);

}  // namespace
