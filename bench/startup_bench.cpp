// Start-up to the first full frame: the real program started on a pseudo-terminal, timed
// from fork to the frame's last row arriving; and the same work in memory, without the
// process and the terminal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/memory_console.h"
#include "core/program.h"
#include "core/song_file.h"
#include "editor/key_loop.h"
#include "shell/command_line.h"
#include "shell/main_sequence.h"

namespace {

// The end of row 24, the last row the editor's frame draws.
constexpr std::string_view LastRowText = "^W Wammy Bar Bend";

std::string ScratchDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "fqbench-XXXXXX").string();
  if (!mkdtemp(templ.data())) std::abort();
  return templ;
}

// A staff of 16 lines of 3000 columns, every cell set: the largest song file.
std::vector<std::uint8_t> LargestSong() {
  fq::MemoryConsole con;
  auto p = std::make_unique<fq::Program>(con);
  fq::Song& s = p->Song;
  s.LineCount = fq::MaxLines;
  s.SongLength = fq::MaxColumns;
  for (int line = 1; line <= fq::MaxLines; ++line) {
    s.LineTuning[line] = static_cast<std::uint8_t>(line % 3 == 0 ? 0 : 5 + line);
    for (int col = 1; col <= fq::MaxColumns; ++col)
      s.At(line, col) = static_cast<std::uint8_t>(col % 9 == 0 ? '|' : '0' + (col + line) % 10);
  }
  return fq::SongFileBytes(*p);
}

// Starts the program on a new pseudo-terminal of 80 x 25 in dir with args, waits for the
// first full frame, and gives the time that took; the program is then told to end.
double SecondsToFirstFrame(const std::string& dir, const std::vector<std::string>& args,
                           benchmark::State& state) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::abort();
  const std::string slaveName = ptsname(master);
  std::vector<char*> argv{const_cast<char*>(FQ_PROGRAM_PATH)};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ioctl(slave, TIOCSWINSZ, &ws);
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::string out;
  char buf[65536];
  bool seen = false;
  while (!seen) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) break;
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    seen = out.find(LastRowText) != std::string::npos;
  }
  const auto end = std::chrono::steady_clock::now();
  kill(pid, SIGTERM);
  // Reads what the program writes as it leaves, so that it never blocks on a full pty.
  for (int i = 0; i < 100; ++i) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20) > 0 && read(master, buf, sizeof buf) <= 0) break;
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      close(master);
      if (!seen) state.SkipWithError("no full frame arrived");
      return std::chrono::duration<double>(end - start).count();
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(master);
  if (!seen) state.SkipWithError("no full frame arrived");
  return std::chrono::duration<double>(end - start).count();
}

void BM_StartupToFirstFrame(benchmark::State& state, bool withSong) {
  const std::string dir = ScratchDir();
  std::vector<std::string> args;
  if (withSong) {
    fq::FileSystem files;
    files.Dir = dir;
    files.WriteFileAtomic("BIG.FQS", LargestSong());
    args.push_back("BIG.FQS");
  }
  for (auto _ : state) state.SetIterationTime(SecondsToFirstFrame(dir, args, state));
  std::filesystem::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_StartupToFirstFrame, EmptySong, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartupToFirstFrame, LargestSongFile, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The program's own part of it: start-up, set-up and the editor's first drawing, in memory.
void BM_StartupInMemory(benchmark::State& state, bool withSong) {
  const std::string dir = ScratchDir();
  std::optional<fq::StartFile> file;
  if (withSong) {
    fq::FileSystem files;
    files.Dir = dir;
    files.WriteFileAtomic("BIG.FQS", LargestSong());
    file.emplace();
    std::string error;
    if (fq::ReadStartFile(dir + "/BIG.FQS", true, &*file, &error) != 0) std::abort();
  }
  for (auto _ : state) {
    fq::MemoryConsole con;
    con.Files.Dir = dir;
    auto p = std::make_unique<fq::Program>(con);
    try {
      fq::RunProgram(*p, file ? &*file : nullptr);
    } catch (const fq::KeysExhausted&) {
    }
    benchmark::DoNotOptimize(con.Scr.Cells());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_StartupInMemory, EmptySong, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StartupInMemory, LargestSongFile, true)->Unit(benchmark::kMicrosecond);

// --export=tab of the largest song file, to a file.
void BM_ExportTab(benchmark::State& state) {
  const std::string dir = ScratchDir();
  fq::FileSystem files;
  files.Dir = dir;
  files.WriteFileAtomic("BIG.FQS", LargestSong());
  fq::CommandLine line;
  line.Do = fq::CommandLine::Action::Export;
  line.File = dir + "/BIG.FQS";
  line.Output = dir + "/OUT.TAB";
  std::string out, error;
  for (auto _ : state)
    if (fq::ExportSong(line, &out, &error) != 0) state.SkipWithError(error.c_str());
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ExportTab)->Unit(benchmark::kMillisecond);

}  // namespace
