#pragma once

#include <vector>

#include "console/screen.h"

namespace fq {

// The song being heard from the editor: where the play marker stands and what the
// editor's screen was, so that it comes back exactly when playback stops.
struct PlayState {
  bool Active = false;
  // The step at tick 0 of the sequence being played, and the ticks of one step.
  int FirstStep = 0;
  int TicksPerStep = 1;
  // The first column of each step (the timing's StepColumn); the marker stays within
  // FirstColumn..LastColumn.
  std::vector<int> StepColumn;
  int FirstColumn = 1;
  int LastColumn = 1;
  // Where the marker stands, and what the last draw showed (0: nothing drawn yet), so a
  // wait that moved nothing draws nothing.
  int MarkerCol = 1;
  int DrawnMarkerCol = 0;
  int DrawnViewLeft = 0;
  int DrawnBpm = 0;
  Screen SavedScreen;
  int SavedViewLeft = 1;
};

}  // namespace fq
