/*
 * Copies, pastes and deletes whole columns across the lines of a song, and turns a copied block
 * into text and a clipboard sequence. CopyColumns fills a block that owns its cells, so later
 * edits to the song leave it unchanged. Each paste runs its own check first and touches the song
 * only when that gives Pasted. Columns and lines count from 1 but cell pointers from 0, hence the
 * col - 1 offsets. BlockText yields UTF-8, the form ClipboardSequence takes and wraps in Base64.
 */
#include "core/clipboard.h"

#include <algorithm>
#include <cstring>

#include "console/cp437.h"

namespace fq {
namespace {

// Bounds the line loops, so that a LineCount out of range cannot index past the line arrays.
int StaffLines(const Song& song) {
  return std::clamp<int>(song.LineCount, 0, MaxLines);
}

}  // namespace

ColumnBlock CopyColumns(const Song& song, int first, int last) {
  if (first > last) std::swap(first, last);
  first = std::max(first, 1);
  last = std::min(last, MaxColumns);
  ColumnBlock block;
  // A range wholly off the staff, such as 0..0, is clamped to 1..0 and gives the empty block,
  // which both pastes refuse.
  if (first > last) return block;
  block.Lines = StaffLines(song);
  block.Columns = last - first + 1;
  block.Cells.reserve(static_cast<std::size_t>(block.Lines * block.Columns));
  for (int line = 1; line <= block.Lines; ++line) {
    const std::uint8_t* cells = song.Line(line) + (first - 1);
    block.Cells.insert(block.Cells.end(), cells, cells + block.Columns);
    block.LineTuning[line] = song.LineTuning[line];
  }
  return block;
}

PasteResult CheckPasteInserting(const Song& song, const ColumnBlock& block, int col) {
  if (block.Empty()) return PasteResult::Empty;
  if (col < 1) return PasteResult::TooFar;
  // Within the song its last column moves right; beyond it the block's own last column counts.
  const int lastWritten =
      col <= song.SongLength ? song.SongLength + block.Columns : col + block.Columns - 1;
  // With SongLength 2990 and col 5, ten columns end at 3000 and fit; eleven would end at 3001.
  return lastWritten > MaxColumns ? PasteResult::TooFar : PasteResult::Pasted;
}

PasteResult CheckPasteOver(const Song&, const ColumnBlock& block, int col) {
  if (block.Empty()) return PasteResult::Empty;
  if (col < 1 || col + block.Columns - 1 > MaxColumns) return PasteResult::TooFar;
  return PasteResult::Pasted;
}

PasteResult PasteInserting(Song& song, const ColumnBlock& block, int col) {
  const PasteResult check = CheckPasteInserting(song, block, col);
  if (check != PasteResult::Pasted) return check;
  const int n = block.Columns;
  const int lines = StaffLines(song);
  for (int line = 1; line <= lines; ++line) {
    // The tail moves before the gap is filled, or the block would overwrite cells not yet moved.
    // The check keeps the moved size from going negative.
    std::uint8_t* cells = song.Line(line) + (col - 1);
    // Only cells beyond the song fall off the end: the check above saw to that.
    std::memmove(cells + n, cells, static_cast<std::size_t>(MaxColumns - (col - 1) - n));
    if (line <= block.Lines)
      std::memcpy(cells, block.Line(line), static_cast<std::size_t>(n));
    else
      std::memset(cells, song.LineFiller(line), static_cast<std::size_t>(n));
  }
  // A song of 10 columns with 3 inserted at 15 becomes 17 long; inserted at 4, 13.
  song.SongLength = col <= song.SongLength ? song.SongLength + n : col + n - 1;
  return PasteResult::Pasted;
}

PasteResult PasteOver(Song& song, const ColumnBlock& block, int col) {
  const PasteResult check = CheckPasteOver(song, block, col);
  if (check != PasteResult::Pasted) return check;
  const int n = block.Columns;
  const int lines = std::min(StaffLines(song), block.Lines);
  for (int line = 1; line <= lines; ++line)
    std::memcpy(song.Line(line) + (col - 1), block.Line(line), static_cast<std::size_t>(n));
  song.SongLength = std::max<int>(song.SongLength, col + n - 1);
  return PasteResult::Pasted;
}

void DeleteColumns(Song& song, int first, int last) {
  if (first > last) std::swap(first, last);
  first = std::max(first, 1);
  last = std::min(last, MaxColumns);
  if (first > last) return;
  const int n = last - first + 1;
  const int lines = StaffLines(song);
  for (int line = 1; line <= lines; ++line) {
    std::uint8_t* cells = song.Line(line);
    // Moves nothing when last is MaxColumns; the fill below then covers the whole deleted range.
    std::memmove(cells + (first - 1), cells + last, static_cast<std::size_t>(MaxColumns - last));
    std::memset(cells + (MaxColumns - n), song.LineFiller(line), static_cast<std::size_t>(n));
  }
  // Length never drops below first: deleting 18..25 from a song of 20 gives max(12, 18) = 18,
  // while 5..7 gives 17.
  if (first < song.SongLength) song.SongLength = std::max(song.SongLength - n, first);
}

std::string BlockText(const ColumnBlock& block) {
  std::string out;
  for (int line = 1; line <= block.Lines; ++line) {
    // Trimming stops at the row's start, so a blank first row never calls back() on an empty
    // string.
    const std::size_t start = out.size();
    for (char c : LabelOf(block.LineTuning[line])) out += c;
    const std::uint8_t* cells = block.Line(line);
    for (int col = 0; col < block.Columns; ++col) out += Cp437Utf8(cells[col]);
    while (out.size() > start && out.back() == ' ') out.pop_back();
    out += '\n';
  }
  return out;
}

std::string Base64(std::string_view bytes) {
  static constexpr char Digits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as i + 2 because size() - 2 would wrap around for inputs under two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += Digits[v >> 18 & 63];
    out += Digits[v >> 12 & 63];
    out += Digits[v >> 6 & 63];
    out += Digits[v & 63];
  }
  // One or two bytes are left: "A" becomes "QQ==" and "AB" becomes "QUI=".
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0u);
    out += Digits[v >> 18 & 63];
    out += Digits[v >> 12 & 63];
    out += two ? Digits[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

// Base64 leaves no control bytes in the payload, so nothing in the text can end the sequence
// early.
std::string ClipboardSequence(std::string_view utf8) {
  // "c" names the clipboard; BEL ends the sequence, which more terminals take than ST.
  return "\x1b]52;c;" + Base64(utf8) + "\x07";
}

}  // namespace fq
