#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/song.h"

namespace fq {

// A text tab read into the form of a staff: lines top to bottom, each Length cells of code
// page 437, a tuning index per line (0 for a text line, as in Song::LineTuning).
struct ImportedTab {
  int LineCount = 0;                                    // 1..16
  std::array<std::uint8_t, MaxLines + 1> LineTuning{};  // [1..LineCount]
  int Length = 0;                                       // 1..3000
  std::vector<std::vector<std::uint8_t>> Lines;         // Lines[i] is staff line i + 1
  std::vector<std::string> Notes;                       // what did not fit, one sentence each
};

struct ImportError {
  int Line = 0;  // line of the text, counted from 1; 0 when no one line is at fault
  std::string Message;
  // "line 14: strings of different lengths", or the message alone.
  std::string Text() const;
};

using ImportResult = std::variant<ImportedTab, ImportError>;

// Reads a text tab: the bytes of a file or of a paste, UTF-8 or an 8-bit code page, LF or
// CR LF. Blocks of string lines become the staff's string lines, the chord, rhythm and lyric
// lines beside them its text lines, and systems one after another are joined in time.
//
// The program's own TAB text (known by its header) reads back to the song it was made from:
// lines, labels and cells up to SongLength. What the text does not hold cannot come back:
// text lines at the bottom of the staff that are blank in every system (they look like the
// space between systems), system-break marks with the end bar on (they were written as
// bars and come back as bars), with the end bar off columns blank on every line at the end
// of a system (the writer takes them off; one short of the other systems comes back as a
// system-break mark, which is what it almost always was), and from a UTF-8 text cells 255
// and 196 (a no-break space, read as a blank, and a box line, read as a dash).
// Where the text is ambiguous: a bar ending a system is a cell when the song has bars
// elsewhere, else the one the writer adds (a song with a single bar, at its end, loses it);
// two equal groups of strings whose gap equals the space between systems read as one group
// in twice the systems.
ImportResult ImportTab(std::string_view text);

// Replaces the song with the tab: layout, cells and SongLength. Every line is filled first,
// so nothing of the old song shows past the tab's length or below its last line.
void PutIntoSong(const ImportedTab& tab, Song& song);

// The tab laid onto the lines of an existing staff, for a paste: one row of tab.Length cells
// for each song line 1..LineCount. The tab's string lines go to a run of the song's string
// lines in order: one with the same labels first, then the one holding cursorLine (0 for
// none), then a whole group of strings (a bass riff finds the bass of a guitar and bass
// staff, not the guitar's lower strings); text lines keep their distance from the nearest
// string line; song lines the tab has nothing for get filler.
struct StaffBlock {
  std::vector<std::vector<std::uint8_t>> Rows;
  std::vector<std::string> Notes;  // tab lines the staff had no place for
};
StaffBlock FitToStaff(const ImportedTab& tab, const Song& song, int cursorLine = 0);

// Inserts the rows as columns at col, later cells moving right as Ins moves them; cells
// pushed past column 3000 are lost. SongLength grows by the columns inserted (or reaches
// the block's end when col is past the song). Returns how many columns of the song fell off.
struct InsertOutcome {
  int Inserted = 0;
  int Lost = 0;
};
InsertOutcome InsertColumns(Song& song, int col,
                            const std::vector<std::vector<std::uint8_t>>& rows);

}  // namespace fq
