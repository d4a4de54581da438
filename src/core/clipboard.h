#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/song.h"

namespace fq {

// A block of whole columns: every line's cells over a column range, bar lines and system
// breaks included, with the tuning of each line it came from.
struct ColumnBlock {
  int Lines = 0;
  int Columns = 0;
  std::vector<std::uint8_t> Cells;                      // line by line, Columns cells each
  std::array<std::uint8_t, MaxLines + 1> LineTuning{};  // [1..Lines]

  bool Empty() const { return Lines == 0 || Columns == 0; }
  const std::uint8_t* Line(int line) const {
    return Cells.data() + static_cast<std::size_t>((line - 1) * Columns);
  }
};

// Columns first..last (in either order, kept within the staff) of lines 1..LineCount.
ColumnBlock CopyColumns(const Song& song, int first, int last);

enum class PasteResult : std::uint8_t {
  Pasted,
  Empty,   // nothing to paste
  TooFar,  // a column of the song, or of the block, would end up past column 3000
};

// The columns a paste at col takes: col to col + block.Columns - 1.
// Inserting: on every line the columns from col on move right by the block's width, as Ins
// moves them, and the block fills the gap; lines of the staff the block lacks get their
// filler there, lines of the block the staff lacks are left out. The song grows by the
// block's width, or reaches the block's last column when col is beyond its end.
PasteResult PasteInserting(Song& song, const ColumnBlock& block, int col);
// Over: the block's lines replace the cells from col on; other lines keep theirs. The song
// reaches at least the block's last column.
PasteResult PasteOver(Song& song, const ColumnBlock& block, int col);
// Whether a paste at col would be refused, and why.
PasteResult CheckPasteInserting(const Song& song, const ColumnBlock& block, int col);
PasteResult CheckPasteOver(const Song& song, const ColumnBlock& block, int col);

// Removes columns first..last from every line as Del removes one: the later columns move
// left, the columns freed at the end of the line take the line's filler, and SongLength
// drops as it would for Del pressed that many times at first.
void DeleteColumns(Song& song, int first, int last);

// The block as plain text tab in UTF-8: one row per line, the line's label then its cells
// through the code page 437 glyphs, trailing blanks dropped, each row ending in a newline.
std::string BlockText(const ColumnBlock& block);

// The terminal sequence that puts text on the system clipboard (OSC 52, base64).
std::string ClipboardSequence(std::string_view utf8);
std::string Base64(std::string_view bytes);

}  // namespace fq
