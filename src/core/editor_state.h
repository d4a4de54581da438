#pragma once

#include <cstdint>

namespace fq {

// Technique modes: tens give the technique, units the step note entry has reached.
namespace Technique {
constexpr std::uint8_t None = 0, Vibrato = 10, SlideUp = 20, SlideDown = 30, Bend = 40,
                       ReleaseBend = 50, WhammyBend = 60, Harmonic = 70, SemiHarmonic = 80,
                       LeftMute = 90, RightMute = 100, PickSlide = 110, NoSpaces = 120,
                       Tremolo = 150;
}

// The cursor, the view, technique entry and the editor's flags.
struct EditorState {
  int CursorCol = 1;
  int CursorLine = 3;
  int ViewLeft = 1;
  std::uint8_t TechniqueMode = 0;
  std::uint8_t TechniqueRepeat = 0;
  std::uint8_t SavedFlag = 1;
  std::uint8_t UntitledFlag = 1;
  std::uint8_t QuitFlag = 0;
  std::uint8_t RedrawFlag = 0;
  std::uint8_t ClearStaffFlag = 0;
  std::uint8_t FastRedrawCount = 0;
  std::uint8_t KeyConsumed = 0;
  int ThumbColumn = 1;
  int DrawnThumbColumn = 5;
  // The line whose highlight the next draw takes off (0: none).
  int UnhighlightLine = 0;
  // The editor has drawn and waits for its next input.
  bool AwaitingInput = false;

  // What a change asks the next draw to do: the staff in full, or cleared first.
  void RequestStaffRedraw() { RedrawFlag = 1; }
  void RequestStaffClear() {
    ClearStaffFlag = 1;
    RedrawFlag = 1;
  }
  // The cursor line leaves this line: its highlight goes at the next draw.
  void RequestUnhighlight(int line) { UnhighlightLine = line; }
};

}  // namespace fq
