// The text-tab reader: any bytes, read as a file or a paste is, then put into a song and
// laid onto a staff at a column taken from the input.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "core/tab_import.h"

namespace {

// Aborting makes libFuzzer report the input and keep it; the message on stderr tells which rule
// broke.
void Fail(const char* what) {
  std::fprintf(stderr, "tab import broken: %s\n", what);
  std::abort();
}

void CheckTab(const fq::ImportedTab& tab) {
  if (tab.LineCount < 1 || tab.LineCount > fq::MaxLines) Fail("LineCount within 1..16");
  if (tab.Length < 1 || tab.Length > fq::MaxColumns) Fail("Length within 1..3000");
  if (static_cast<int>(tab.Lines.size()) != tab.LineCount) Fail("one row per line");
  bool strings = false;
  for (int line = 1; line <= tab.LineCount; ++line) {
    if (static_cast<int>(tab.Lines[static_cast<std::size_t>(line - 1)].size()) != tab.Length)
      Fail("every row Length cells");
    const std::uint8_t tuning = tab.LineTuning[static_cast<std::size_t>(line)];
    if (tuning >= fq::TuningCount) Fail("tunings are NoteNames indexes");
    // Tuning 0 marks a line that is not a string, so at least one line must have another value.
    strings = strings || tuning != 0;
  }
  if (!strings) Fail("a tab has a string line");
  for (int line = tab.LineCount + 1; line <= fq::MaxLines; ++line)
    if (tab.LineTuning[static_cast<std::size_t>(line)] != 0) Fail("no tuning past LineCount");
}

// The default guitar staff, with a riff in it.
void GuitarStaff(fq::Song& song) {
  song.LineCount = 10;
  song.LineTuning.fill(0);
  const std::uint8_t guitar[] = {5, 12, 18, 25, 15, 22};
  for (int i = 0; i < 6; ++i) song.LineTuning[static_cast<std::size_t>(4 + i)] = guitar[i];
  song.FillLines(fq::MaxLines);
  song.SongLength = 40;
  song.At(4, 7) = '5';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const fq::ImportResult result = fq::ImportTab(text);
  if (const auto* error = std::get_if<fq::ImportError>(&result)) {
    if (error->Message.empty() || error->Line < 0) Fail("an error says what and where");
    if (error->Line > static_cast<int>(std::count(text.begin(), text.end(), '\n') +
                                       std::count(text.begin(), text.end(), '\r') + 1))
      Fail("an error's line is a line of the text");
    // A refused text is a valid outcome, and there is no tab to go on with.
    return 0;
  }
  const auto& tab = std::get<fq::ImportedTab>(result);
  CheckTab(tab);
  // The same bytes read the same way.
  const fq::ImportResult again = fq::ImportTab(text);
  const auto* same = std::get_if<fq::ImportedTab>(&again);
  if (!same || same->Lines != tab.Lines || same->LineTuning != tab.LineTuning)
    Fail("a text reads the same every time");

  static fq::Song song;
  fq::PutIntoSong(tab, song);
  if (song.LineCount != tab.LineCount || song.SongLength != tab.Length) Fail("the song is the tab");

  static fq::Song staff;
  // The staff is static and still holds the last run's insert, so it is set up again before each
  // use.
  GuitarStaff(staff);
  // This gives 0 to 11 on a staff of 10 lines, so cursor lines just outside either end are tried
  // too.
  const int cursorLine = size > 0 ? data[0] % 12 : 0;
  const fq::StaffBlock block = fq::FitToStaff(tab, staff, cursorLine);
  if (static_cast<int>(block.Rows.size()) != staff.LineCount) Fail("a row per staff line");
  for (const auto& row : block.Rows)
    if (static_cast<int>(row.size()) != tab.Length) Fail("rows as long as the tab");
  // The factor spreads one byte over the staff: 10 gives column 131, and 230 gives 2991, where
  // only 10 columns are left.
  const int col = size > 1 ? 1 + (data[1] * 13) % fq::MaxColumns : 1;
  const int before = staff.SongLength;
  const fq::InsertOutcome out = fq::InsertColumns(staff, col, block.Rows);
  if (staff.SongLength < before || staff.SongLength > fq::MaxColumns)
    Fail("SongLength within 1..3000");
  if (out.Inserted < 0 || out.Inserted > tab.Length || out.Lost < 0) Fail("insert counts");
  return 0;
}
