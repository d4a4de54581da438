#pragma once

#include <cstdio>
#include <cstdlib>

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
  if (ed.ViewLeft < 1 || ed.ViewLeft > ed.CursorCol || ed.CursorCol > ed.ViewLeft + ViewWidth - 1)
    fail("ViewLeft <= CursorCol <= ViewLeft + 75");
  if (ed.ViewLeft > MaxCursorCol - ViewWidth + 1) fail("the view within column 2995");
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

}  // namespace fq::fuzz
