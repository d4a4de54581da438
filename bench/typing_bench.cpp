#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/memory_console.h"
#include "core/program.h"
#include "editor/key_loop.h"
#include "shell/main_sequence.h"

namespace {

namespace Key = fq::Key;

constexpr int KeysPerRun = 100000;

using KeyBytes = std::vector<std::uint8_t>;

// A riff as a user types it: notes with techniques on the strings, bar lines, moves, column
// commands, a lyric on the blank line, typed again and again until the count is reached.
std::vector<KeyBytes> MixedTyping(int count) {
  std::vector<KeyBytes> unit;
  auto text = [&](std::string_view s) {
    for (char c : s) unit.push_back({static_cast<std::uint8_t>(c)});
  };
  auto ctrl = [&](std::uint8_t k) { unit.push_back({k}); };
  auto ext = [&](std::uint8_t code, int times = 1) {
    for (int i = 0; i < times; ++i) unit.push_back({Key::Extended, code});
  };

  ext(Key::Up, 10);
  ext(Key::Down);
  text("Oh the river ");
  ext(Key::Down, 2);
  ctrl(Key::CtrlV);
  text("57");
  ctrl(Key::CtrlS);
  text("57");
  ctrl(Key::CtrlE);
  text("79");
  ctrl(Key::CtrlB);
  ext(Key::Down);
  ctrl(Key::CtrlU);
  text("@!");
  ctrl(Key::CtrlK);
  text("@$");
  ctrl(Key::CtrlN);
  text("5");
  ctrl(Key::CtrlT);
  text("3");
  ctrl(Key::CtrlB);
  ext(Key::Down);
  ctrl(Key::CtrlR);
  text("3");
  ctrl(Key::CtrlL);
  ctrl(Key::CtrlL);
  text("355");
  ctrl(Key::Esc);
  ctrl(Key::CtrlW);
  text("57");
  ctrl(Key::CtrlO);
  text("7");
  text("035");
  ext(Key::Alt1);
  ext(Key::Alt0);
  ctrl(Key::CtrlG);
  text("#$");
  ctrl(Key::CtrlP);
  ext(Key::Left, 4);
  ext(Key::Ins);
  text("  \b");
  ext(Key::Del);
  ext(Key::Right, 2);
  ext(Key::CtrlRight);
  ctrl(Key::CtrlS);
  ctrl(Key::Esc);
  ctrl(Key::CtrlS);
  ctrl(Key::CtrlS);
  text("5799");
  ctrl(Key::Esc);
  ext(Key::PgDn);
  ctrl(Key::CtrlA);
  text("12x");
  ctrl(Key::Esc);
  ext(Key::PgUp);
  ext(Key::End);

  // The riff moves on along the staff from where the last one ended; now and then the
  // user goes back to the start.
  std::vector<KeyBytes> keys;
  keys.reserve(static_cast<std::size_t>(count));
  for (int round = 0; static_cast<int>(keys.size()) < count; ++round) {
    if (round % 30 == 0) keys.push_back({Key::Extended, Key::Home});
    for (const auto& k : unit)
      if (static_cast<int>(keys.size()) < count) keys.push_back(k);
  }
  return keys;
}

const std::vector<KeyBytes>& Script() {
  static const std::vector<KeyBytes> keys = MixedTyping(KeysPerRun);
  return keys;
}

// Hands the program one key each time it waits, as a user typing key by key does: the loop
// finds no key waiting and draws the cursor line's highlight after every key.
class KeyByKeyConsole : public fq::MemoryConsole {
 public:
  std::size_t Next = 0;

 protected:
  void Fetch(bool block) override {
    if (!block || !Input_.empty()) return;
    const auto& keys = Script();
    if (Next == keys.size()) throw fq::KeysExhausted{};
    for (auto b : keys[Next++]) QueueByte(b);
  }
};

void StartEditor(fq::Program& p) {
  fq::StartUp(p);
  fq::SetUpEditor(p);
  try {
    fq::EditorPass(p);
  } catch (const fq::KeysExhausted&) {
  }
}

void RunKeys(fq::Program& p) {
  try {
    while (fq::EditorStep(p)) {
    }
  } catch (const fq::KeysExhausted&) {
  }
}

void ReportPerKey(benchmark::State& state) {
  state.counters["cpu_per_key"] = benchmark::Counter(
      KeysPerRun, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// All keys queued at once, as when typing ahead: the quick staff redraw and the status row
// are drawn on every pass.
void BM_TypingAhead(benchmark::State& state) {
  fq::MemoryConsole con;
  fq::Program p(con);
  StartEditor(p);
  for (auto _ : state) {
    state.PauseTiming();
    for (const auto& k : Script())
      for (auto b : k) con.Push(b);
    state.ResumeTiming();
    RunKeys(p);
  }
  benchmark::DoNotOptimize(p.Song.TabGrid);
  ReportPerKey(state);
}
BENCHMARK(BM_TypingAhead)->Unit(benchmark::kMillisecond);

// One key at a time: every key also draws the cursor line and shows the screen.
void BM_TypingKeyByKey(benchmark::State& state) {
  KeyByKeyConsole con;
  fq::Program p(con);
  con.Next = Script().size();
  StartEditor(p);
  for (auto _ : state) {
    con.Next = 0;
    RunKeys(p);
  }
  benchmark::DoNotOptimize(p.Song.TabGrid);
  ReportPerKey(state);
}
BENCHMARK(BM_TypingKeyByKey)->Unit(benchmark::kMillisecond);

}  // namespace
