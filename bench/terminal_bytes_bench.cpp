// Bytes the terminal back-end writes for the editor's frames, counted on a pseudo-terminal:
// single keys, the first frame, and a mixed run of keys with one frame per key.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/renderer.h"
#include "console/terminal_console.h"
#include "core/program.h"
#include "editor/key_loop.h"
#include "editor/screen_draw.h"
#include "shell/main_sequence.h"
#include "support/pty.h"

namespace {

using fq::test::Pty;

// The drawing of the editor's next step, pushed as when it waits with no key queued.
void DrawAndShow(fq::TerminalConsole& term, fq::Program& p) {
  fq::EditorDraw(p, false);
  p.Ed.AwaitingInput = true;
  term.Present();
}

// The editor's first frame: the song set up, the cursor and view home, the frame drawn.
void DrawFirstFrame(fq::Program& p) {
  fq::StartUp(p);
  fq::SetUpEditor(p);
  fq::EditorEnter(p);
  fq::EditorDraw(p, false);
  p.Ed.AwaitingInput = true;
}

// One key through the real back-end: the key read from the terminal, handled, the pass's
// drawing done and the frame pushed, as when the program waits for the next key.
std::uint64_t BytesForKey(const Pty& pty, fq::TerminalConsole& term, fq::Program& p,
                          std::string_view keys) {
  pty.Drain();
  const auto before = term.BytesWritten();
  pty.Send(keys);
  fq::EditorStep(p);
  DrawAndShow(term, p);
  pty.Drain();
  return term.BytesWritten() - before;
}

// Cells that differ between one frame sent to the terminal and the next.
class ChangedCells {
 public:
  int Count(const fq::Screen& s) {
    int n = 0;
    for (std::size_t i = 0; i < Last_.size(); ++i) {
      fq::Cell c = s.Cells()[i];
      c.Attr &= 0x7F;
      if (c == Last_[i]) continue;
      Last_[i] = c;
      ++n;
    }
    return n;
  }

 private:
  fq::Renderer::Cells Last_{};
};

void ReportPerKey(benchmark::State& state, std::uint64_t bytes, std::uint64_t changed,
                  std::uint64_t keys) {
  const auto per = [](std::uint64_t a, std::uint64_t b) {
    return b == 0 ? 0.0 : static_cast<double>(a) / static_cast<double>(b);
  };
  state.counters["bytes_per_key"] = per(bytes, keys);
  state.counters["changed_cells_per_key"] = per(changed, keys);
  state.counters["bytes_per_changed_cell"] = per(bytes, changed);
}

void FillStaff(fq::Program& p) {
  // A staff full of notes, so that a scroll changes nearly every staff cell.
  for (int line = 1; line <= p.Song.LineCount; ++line)
    for (int col = 1; col <= fq::MaxColumns; ++col)
      p.Song.At(line, col) =
          static_cast<std::uint8_t>(col % 7 == 0 ? '|' : '0' + (col + line) % 10);
}

// One key again and again on a full staff. With rewindCol set, each key starts from the
// cursor at that column and the view at the start of the song, so that Right at the right
// edge scrolls by one column and PgDn scrolls the view; without, from wherever the last
// key left the cursor, brought back to the start before it reaches the right edge.
void BM_TerminalBytesPerKey(benchmark::State& state, std::string_view keys, int rewindCol) {
  Pty pty;
  std::string error;
  auto term = fq::TerminalConsole::OpenFd(pty.Take(), &error);
  if (!term) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto p = std::make_unique<fq::Program>(*term);
  fq::StartUp(*p);
  fq::SetUpEditor(*p);
  FillStaff(*p);
  fq::DrawFrame(*p);
  fq::EditorDraw(*p, false);
  p->Ed.AwaitingInput = true;
  term->Present();
  ChangedCells changed;
  changed.Count(term->Scr);
  std::uint64_t bytes = 0, cells = 0, keysSent = 0;
  for (auto _ : state) {
    if (rewindCol != 0) {
      p->Ed.CursorCol = static_cast<std::int16_t>(rewindCol);
      p->Ed.ViewLeft = 1;
      p->Ed.RequestStaffRedraw();
      fq::EditorDraw(*p, false);
      p->Ed.AwaitingInput = true;
      term->Present();
    } else if (p->Ed.CursorCol > 70) {
      p->Ed.CursorCol = 1;
      fq::EditorDraw(*p, false);
      p->Ed.AwaitingInput = true;
      term->Present();
    }
    changed.Count(term->Scr);
    bytes += BytesForKey(pty, *term, *p, keys);
    cells += static_cast<std::uint64_t>(changed.Count(term->Scr));
    ++keysSent;
  }
  ReportPerKey(state, bytes, cells, keysSent);
}

BENCHMARK_CAPTURE(BM_TerminalBytesPerKey, RightWithoutScroll, "\x1b[C", 0);
BENCHMARK_CAPTURE(BM_TerminalBytesPerKey, PgDnThatScrolls, "\x1b[6~", 60);
BENCHMARK_CAPTURE(BM_TerminalBytesPerKey, PgDnThatScrollsTwenty, "\x1b[6~", 76);
BENCHMARK_CAPTURE(BM_TerminalBytesPerKey, RightThatScrolls, "\x1b[C", 76);

// The first frame the program shows: the terminal taken over, the editor drawn on it. The
// bytes of the terminal's modes are not counted.
void BM_TerminalFirstFrame(benchmark::State& state, bool fullStaff) {
  Pty pty;
  std::uint64_t bytes = 0, frames = 0;
  for (auto _ : state) {
    std::string error;
    auto term = fq::TerminalConsole::OpenFd(pty.Take(), &error);
    if (!term) {
      state.SkipWithError(error.c_str());
      return;
    }
    auto p = std::make_unique<fq::Program>(*term);
    const auto before = term->BytesWritten();
    DrawFirstFrame(*p);
    if (fullStaff) {
      FillStaff(*p);
      fq::DrawFrame(*p);
      fq::EditorDraw(*p, false);
      p->Ed.AwaitingInput = true;
    }
    term->Present();
    bytes += term->BytesWritten() - before;
    ++frames;
    pty.Drain();
  }
  state.counters["bytes_per_frame"] =
      static_cast<double>(bytes) / static_cast<double>(frames == 0 ? 1 : frames);
}
BENCHMARK_CAPTURE(BM_TerminalFirstFrame, NewSong, false)->Iterations(200);
BENCHMARK_CAPTURE(BM_TerminalFirstFrame, FullStaff, true)->Iterations(200);

// A riff as a user types it, key by key, as the terminal sends the keys: lyrics on a text
// line, notes with techniques, bar lines, moves along and across the staff, column
// inserts and deletes. The riff goes on along the staff, so the view scrolls now and then.
std::vector<std::string> MixedKeys() {
  const std::string right = "\x1b[C", left = "\x1b[D", up = "\x1b[A", down = "\x1b[B";
  std::vector<std::string> unit;
  auto text = [&](std::string_view s) {
    for (char c : s) unit.emplace_back(1, c);
  };
  auto key = [&](const std::string& k, int times = 1) {
    for (int i = 0; i < times; ++i) unit.push_back(k);
  };
  key(up, 10);
  key(down);
  text("Oh the river ");
  key(down, 2);
  text(
      "\x16"
      "57\x13"
      "57\x05"
      "79\x02");
  key(down);
  text(
      "\x15@!\x0b@$\x0e"
      "5\x14"
      "3\x02");
  key(down);
  text(
      "\x12"
      "3\x0c\x0c"
      "355\x17"
      "57\x0f"
      "7035");
  key("\x1b"
      "1");
  key("\x1b"
      "0");
  text("\x07#$\x10");
  key(left, 4);
  key("\x1b[2~");
  text("  \b");
  key("\x1b[3~");
  key(right, 8);
  key("\x1b[1;5C");
  text(
      "\x13\x13\x13"
      "5799");
  key("\x1b[6~");
  text(
      "\x01"
      "12x");
  key("\x1b[5~");
  key(left, 3);
  key("\x1b[F");
  std::vector<std::string> keys = {"\x1b[H"};
  for (int round = 0; round < 4; ++round) keys.insert(keys.end(), unit.begin(), unit.end());
  return keys;
}

struct Frame {
  fq::Renderer::Cells Cells;
  int Col;
  int Row;
};

struct MixedTotals {
  std::uint64_t Bytes = 0;
  std::uint64_t Cells = 0;
  std::uint64_t Keys = 0;
};

// The mixed run through the real back-end from a new song, every frame sent handed to
// keep. The first frame is drawn with the timing paused when there is timing.
template <typename Keep>
void RunMixed(const Pty& pty, fq::TerminalConsole& term, benchmark::State* timing,
              MixedTotals& totals, Keep&& keep) {
  static const std::vector<std::string> keys = MixedKeys();
  if (timing) timing->PauseTiming();
  auto p = std::make_unique<fq::Program>(term);
  DrawFirstFrame(*p);
  term.Present();
  pty.Drain();
  ChangedCells changed;
  changed.Count(term.Scr);
  keep(term.Scr);
  if (timing) timing->ResumeTiming();
  for (const auto& k : keys) {
    totals.Bytes += BytesForKey(pty, term, *p, k);
    totals.Cells += static_cast<std::uint64_t>(changed.Count(term.Scr));
    ++totals.Keys;
    keep(term.Scr);
  }
}

void BM_TerminalMixedRun(benchmark::State& state) {
  Pty pty;
  std::string error;
  auto term = fq::TerminalConsole::OpenFd(pty.Take(), &error);
  if (!term) {
    state.SkipWithError(error.c_str());
    return;
  }
  MixedTotals totals;
  for (auto _ : state) RunMixed(pty, *term, &state, totals, [](const fq::Screen&) {});
  ReportPerKey(state, totals.Bytes, totals.Cells, totals.Keys);
  state.counters["cpu_per_key"] = benchmark::Counter(
      static_cast<double>(totals.Keys) / static_cast<double>(state.iterations()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TerminalMixedRun)->Unit(benchmark::kMillisecond);

// The renderer alone over the frames of the mixed run, from the first: its CPU per frame.
void BM_RendererMixedRun(benchmark::State& state) {
  std::vector<Frame> frames;
  {
    Pty pty;
    std::string error;
    auto term = fq::TerminalConsole::OpenFd(pty.Take(), &error);
    if (!term) {
      state.SkipWithError(error.c_str());
      return;
    }
    MixedTotals totals;
    RunMixed(pty, *term, nullptr, totals, [&frames](const fq::Screen& s) {
      frames.push_back({s.Cells(), s.WhereX(), s.WhereY()});
    });
  }
  std::string out;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    fq::Renderer r;
    for (const auto& f : frames) {
      out.clear();
      r.Render(f.Cells, f.Col, f.Row, out);
      bytes += out.size();
    }
  }
  state.counters["cpu_per_frame"] = benchmark::Counter(
      static_cast<double>(frames.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_frame"] =
      static_cast<double>(bytes) / static_cast<double>(frames.size() * state.iterations());
}
BENCHMARK(BM_RendererMixedRun);

}  // namespace
