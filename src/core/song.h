#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace fq {

constexpr int MaxLines = 16;
constexpr int MaxColumns = 3000;
constexpr int MaxCursorCol = 2995;
constexpr int ViewWidth = 76;
constexpr int TuningCount = 35;

constexpr std::uint8_t BarLineChar = '|';
constexpr std::uint8_t SystemBreakChar = 179;

// The tuning labels, running down the chromatic scale from g; index 0 labels a blank line.
inline constexpr std::array<std::string_view, TuningCount> NoteNames = {
    "   ", " g:", "gb:", "f#:", " f:", " e:", "eb:", "d#:", " d:", "db:", "c#:", " c:",
    " B:", "Bb:", "A#:", " A:", "Ab:", "G#:", " G:", "Gb:", "F#:", " F:", " E:", "Eb:",
    "D#:", " D:", "Db:", "C#:", " C:", " b:", "bb:", "a#:", " a:", "ab:", "g#:",
};

// The song: up to 16 lines of 3000 cells. Lines and columns count from 1; each line is one
// contiguous run, so a run of columns moves as one block.
struct Song {
  std::uint8_t TabGrid[MaxLines][MaxColumns] = {};
  std::array<std::uint8_t, MaxLines + 1> LineTuning{};  // [1..16]
  int LineCount = 10;
  int SongLength = 10;

  std::uint8_t& At(int line, int col) { return TabGrid[line - 1][col - 1]; }
  std::uint8_t At(int line, int col) const { return TabGrid[line - 1][col - 1]; }
  std::uint8_t* Line(int line) { return TabGrid[line - 1]; }
  const std::uint8_t* Line(int line) const { return TabGrid[line - 1]; }

  bool IsStringLine(int line) const { return LineTuning[line] != 0; }
  // '-' on a string line, ' ' on a blank line.
  std::uint8_t LineFiller(int line) const { return IsStringLine(line) ? '-' : ' '; }
  void FillLine(int line);
  // Fills lines 1..count with their fillers.
  void FillLines(int count);
};

// The pitch class (0 for C) of a note name: a letter a-g in either case, then '#', 'b' or
// nothing.
int PitchClass(char letter, char accidental);
std::string_view LabelOf(std::uint8_t tuning);

}  // namespace fq
