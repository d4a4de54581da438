/*
 * Turns the song, cursor column and view into song file bytes and back. The layout is a line count
 * byte, the length as a word, one tuning byte per line, the cursor and view words, then each
 * line's cells in turn. Reading takes two steps: ParseSongFile checks the bytes into a
 * SongFileData, and only then does TakeSongData write to the program, so a rejected file changes
 * nothing.
 */
#include "core/song_file.h"

#include <algorithm>
#include <cstring>

#include "core/program.h"

namespace fq {
namespace {

constexpr std::size_t NameStemLength = 8;
constexpr int MaxTuning = TuningCount - 1;
// The furthest view that still ends at the last cursor column.
constexpr int MaxViewLeft = MaxCursorCol - ViewWidth + 1;

// Low byte first, whatever the machine's own order: 3000 (0x0BB8) is written as B8 0B. It moves at
// past the word.
void PutWord(std::uint8_t* out, std::size_t& at, int v) {
  out[at++] = static_cast<std::uint8_t>(v & 0xFF);
  out[at++] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

std::uint16_t GetWord(const std::vector<std::uint8_t>& in, std::size_t at) {
  return static_cast<std::uint16_t>(in[at] | (in[at + 1] << 8));
}

}  // namespace

std::string NormaliseSongName(std::string_view text) {
  std::string name;
  for (char c : text) {
    if (c == ' ') continue;
    name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  // "my long song" becomes "MYLONGSO.FQS"; a name with a dot keeps its own length and extension.
  if (name.find('.') == std::string::npos) {
    // Keeps every name within the 12 places of the name items.
    if (name.size() > NameStemLength) name.resize(NameStemLength);
    name += ".FQS";
  }
  return name;
}

std::vector<std::uint8_t> SongFileBytes(const Program& p) {
  std::vector<std::uint8_t> out(LargestSongFile);
  out.resize(PutSongFileBytes(p, out.data()));
  return out;
}

std::size_t PutSongFileBytes(const Program& p, std::uint8_t* out) {
  const Song& s = p.Song;
  // The clamped values are both written and used as loop bounds, so the header matches the cells
  // and the output never exceeds LargestSongFile.
  const int n = std::clamp<int>(s.LineCount, 0, MaxLines);
  const int length = std::clamp<int>(s.SongLength, 0, MaxColumns);
  std::size_t at = 0;
  out[at++] = static_cast<std::uint8_t>(n);
  PutWord(out, at, length);
  for (int line = 1; line <= n; ++line) out[at++] = s.LineTuning[line];
  PutWord(out, at, p.Ed.CursorCol);
  PutWord(out, at, p.Ed.ViewLeft);
  for (int line = 1; line <= n; ++line, at += static_cast<std::size_t>(length))
    std::memcpy(out + at, s.Line(line), static_cast<std::size_t>(length));
  return at;
}

std::optional<SongFileData> ParseSongFile(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 3) return std::nullopt;
  SongFileData d;
  const int n = bytes[0];
  const int length = GetWord(bytes, 1);
  if (n < 1 || n > MaxLines || length < 1 || length > MaxColumns) return std::nullopt;
  // Seven fixed bytes plus the tunings: 6 lines of 100 cells give a header of 13 and a total of
  // 613. Bytes beyond the total are ignored.
  const std::size_t header = 7 + static_cast<std::size_t>(n);
  const std::size_t total = header + static_cast<std::size_t>(n) * length;
  if (bytes.size() < total) return std::nullopt;
  for (int line = 1; line <= n; ++line) {
    d.LineTuning[line] = bytes[2 + line];
    if (d.LineTuning[line] > MaxTuning) return std::nullopt;
  }
  d.LineCount = n;
  d.SongLength = length;
  d.CursorCol = GetWord(bytes, 3 + n);
  d.ViewLeft = GetWord(bytes, 5 + n);
  d.Cells.assign(bytes.begin() + static_cast<std::ptrdiff_t>(header),
                 bytes.begin() + static_cast<std::ptrdiff_t>(total));
  return d;
}

bool TakeSongFile(Program& p, const std::vector<std::uint8_t>& bytes) {
  const std::optional<SongFileData> d = ParseSongFile(bytes);
  if (!d) return false;
  TakeSongData(p, *d);
  return true;
}

// Expects data that passed ParseSongFile, since the counts are used here without another check.
void TakeSongData(Program& p, const SongFileData& d) {
  Song& s = p.Song;
  s.LineCount = d.LineCount;
  s.SongLength = d.SongLength;
  for (int line = 1; line <= d.LineCount; ++line) s.LineTuning[line] = d.LineTuning[line];
  // Must follow the tunings, which choose the filler, and precede the copy, which covers only the
  // first SongLength cells.
  s.FillLines(s.LineCount);
  // Stored positions are brought within bounds by the key loop's own rules, so the song
  // never holds a cursor or view the editor cannot show, not even before the next key.
  const int col = std::clamp<int>(d.CursorCol, 1, MaxCursorCol);
  int view = std::clamp<int>(d.ViewLeft, 1, MaxViewLeft);
  // Column 100 with view 1 moves the view to 25, which shows columns 25 to 100.
  if (col > view + ViewWidth - 1) view = col - (ViewWidth - 1);
  if (col < view) view = col;
  p.Ed.CursorCol = col;
  p.Ed.ViewLeft = view;
  const std::uint8_t* cells = d.Cells.data();
  for (int line = 1; line <= s.LineCount; ++line, cells += s.SongLength)
    std::memcpy(s.Line(line), cells, static_cast<std::size_t>(s.SongLength));
}

}  // namespace fq
