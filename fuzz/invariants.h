#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/program.h"

namespace fq::fuzz {

inline void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// What must hold of the song, the cursor column and the view whenever the program has them; a
// breach aborts so the fuzzer keeps the input.
inline void CheckSongAndView(const Program& p) {
  const auto& ed = p.Ed;
  const auto& song = p.Song;
  auto fail = Fail;
  if (song.LineCount < 1 || song.LineCount > MaxLines) fail("LineCount within 1..16");
  if (song.SongLength < 1 || song.SongLength > MaxColumns) fail("SongLength within 1..3000");
  if (ed.CursorCol < 1 || ed.CursorCol > MaxCursorCol) fail("CursorCol within 1..2995");
  // While the song plays the view follows the marker; the cursor's view comes back after.
  const int view = p.Play.Active ? p.Play.SavedViewLeft : ed.ViewLeft;
  if (view < 1 || view > ed.CursorCol || ed.CursorCol > view + ViewWidth - 1)
    fail("ViewLeft <= CursorCol <= ViewLeft + 75");
  if (ed.ViewLeft < 1 || ed.ViewLeft > MaxCursorCol - ViewWidth + 1 ||
      view > MaxCursorCol - ViewWidth + 1)
    fail("the view within column 2995");
  if (p.Play.Active && (p.Play.MarkerCol < p.Play.FirstColumn ||
                        p.Play.MarkerCol > p.Play.LastColumn || p.Play.LastColumn > MaxCursorCol))
    fail("the play marker within the columns played");
  if (p.Prefs.LineWidth < 10) fail("LineWidth at least 10");
}

// What must hold whenever the editor waits for a key.
inline void CheckInvariants(const Program& p) {
  CheckSongAndView(p);
  // The editor brings the cursor line within the staff at its entry.
  if (p.Ed.CursorLine < 1 || p.Ed.CursorLine > p.Song.LineCount)
    Fail("CursorLine within 1..LineCount");
  if (p.Win.WindowDepth != 0) Fail("no window open while the editor waits");
}

// Undoing every step and redoing them all, then going back to where the history stood,
// gives the song as it was.
inline void CheckUndoRedo(Program& p) {
  if (p.History.StepOpen()) return;
  const auto now = std::make_unique<Song>(p.Song);
  const int redo = p.History.RedoCount();
  while (p.History.Undo(p.Song)) {
  }
  while (p.History.Redo(p.Song)) {
  }
  for (int i = 0; i < redo; ++i) p.History.Undo(p.Song);
  if (std::memcmp(now->TabGrid, p.Song.TabGrid, sizeof now->TabGrid) != 0 ||
      now->SongLength != p.Song.SongLength)
    Fail("undo all and redo all give the song back");
  if (p.History.MemoryBytes() > History::DefaultMaxBytes) Fail("the history within 8 MB");
}

}  // namespace fq::fuzz
