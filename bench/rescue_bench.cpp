// How long the rescue holds the program's end off: the whole song written to a new file
// beside it and flushed, from inside the signal handler's call, for the largest song.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "console/memory_console.h"
#include "core/program.h"
#include "shell/main_sequence.h"
#include "shell/rescue.h"

namespace {

void BM_RescueOfTheLargestSong(benchmark::State& state) {
  // On the disk of the working directory, where a rescue goes first.
  std::string dir = (std::filesystem::current_path() / "fqbench-XXXXXX").string();
  if (!::mkdtemp(dir.data())) {
    state.SkipWithError("no scratch directory");
    return;
  }
  fq::MemoryConsole con;
  con.Files.Dir = dir;
  auto p = std::make_unique<fq::Program>(con);
  fq::StartUp(*p);
  p->Song.LineCount = fq::MaxLines;
  p->Song.SongLength = fq::MaxColumns;
  p->Song.FillLines(fq::MaxLines);
  p->Ed.SavedFlag = 0;
  fq::RescueWriter writer(*p);
  for (auto _ : state) {
    const char* path = writer.Write();
    if (!path) {
      state.SkipWithError("no rescue written");
      break;
    }
    state.PauseTiming();
    ::unlink(path);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * (7 + 16 + 16 * 3000));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RescueOfTheLargestSong)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
