#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>

#include "core/clipboard.h"
#include "core/history.h"

namespace {

fq::Song StartSong() {
  fq::Song s;
  s.LineCount = 10;
  const std::uint8_t tunings[] = {0, 0, 0, 5, 12, 18, 25, 15, 22, 0, 0};
  for (int line = 1; line <= 10; ++line) s.LineTuning[line] = tunings[line];
  s.FillLines(fq::MaxLines);
  return s;
}

// One key of typing as the editor records it: the cells around the cursor are watched, a
// note of one or two digits is written, the cursor moves on by the note's spacing.
void TypeNote(fq::History& h, fq::Song& s, fq::EditorState& ed, int i, bool continues) {
  h.BeginStep(fq::StepKind::Typing, s, ed, continues);
  h.WatchCells(s, ed.CursorLine, ed.CursorCol - 1, ed.CursorCol + 4);
  if (ed.CursorCol > s.SongLength) s.SongLength = ed.CursorCol;
  s.At(ed.CursorLine, ed.CursorCol) = static_cast<std::uint8_t>('1' + i % 9);
  if (i % 3 == 0) s.At(ed.CursorLine, ed.CursorCol + 1) = static_cast<std::uint8_t>('0' + i % 10);
  ed.CursorCol = ed.CursorCol + 3;
  if (ed.CursorCol > 2990) {
    ed.CursorCol = 1;
    ed.CursorLine = 4 + (ed.CursorLine - 3) % 6;
  }
  h.EndStep(s, ed);
}

std::size_t HeapInUse() {
  return mallinfo2().uordblks;
}

// The memory of 10000 typing steps, each key its own step: as the history counts it and
// as the allocator sees it.
void BM_TenThousandTypingSteps(benchmark::State& state) {
  std::size_t counted = 0, heap = 0;
  for (auto _ : state) {
    fq::Song s = StartSong();
    fq::EditorState ed;
    const std::size_t before = HeapInUse();
    {
      fq::History h;
      for (int i = 0; i < 10000; ++i) TypeNote(h, s, ed, i, false);
      counted = h.MemoryBytes();
      heap = HeapInUse() - before;
      benchmark::DoNotOptimize(h);
    }
  }
  state.counters["counted_bytes"] = static_cast<double>(counted);
  state.counters["heap_bytes"] = static_cast<double>(heap);
  state.counters["heap_bytes_per_step"] = static_cast<double>(heap) / 10000.0;
}
BENCHMARK(BM_TenThousandTypingSteps)->Unit(benchmark::kMillisecond);

// The cost of recording one key as its own step, with a full history dropping its oldest
// step each time.
void BM_RecordTypingStep(benchmark::State& state) {
  fq::Song s = StartSong();
  fq::EditorState ed;
  fq::History h;
  int i = 0;
  for (int k = 0; k < fq::History::DefaultMaxSteps; ++k) TypeNote(h, s, ed, i++, false);
  for (auto _ : state) TypeNote(h, s, ed, i++, false);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordTypingStep);

// A key that continues the typing run before it.
void BM_RecordJoinedTyping(benchmark::State& state) {
  fq::Song s = StartSong();
  fq::EditorState ed;
  fq::History h;
  int i = 0;
  for (auto _ : state) {
    // A run ends every 20 keys, as a move between phrases would end it.
    TypeNote(h, s, ed, i, i % 20 != 0);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordJoinedTyping);

// Ins across ten lines recorded, then undone and redone.
void BM_InsertColumnUndoRedo(benchmark::State& state) {
  fq::Song s = StartSong();
  fq::EditorState ed;
  ed.CursorCol = 100;
  fq::History h;
  h.BeginStep(fq::StepKind::InsertColumn, s, ed);
  h.ShiftRight(s, ed.CursorCol, 1, 2996);
  for (int line = 1; line <= s.LineCount; ++line) {
    std::uint8_t* cells = s.Line(line);
    std::memmove(cells + 100, cells + 99, 2996 - 100);
    cells[99] = s.LineFiller(line);
  }
  h.EndStep(s, ed);
  for (auto _ : state) {
    h.Undo(s);
    h.Redo(s);
  }
  benchmark::DoNotOptimize(s.TabGrid);
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_InsertColumnUndoRedo);

}  // namespace
