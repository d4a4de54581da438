#include "core/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace fq {
namespace {

std::uint8_t Stamp(int line, int col) {
  return static_cast<std::uint8_t>('A' + (line * 7 + col) % 26);
}

// A staff of six string lines between two text lines; every cell tells its line and column
// apart, so a block out of place shows.
Song Staff(int lines = 8, int songLength = 40) {
  Song s;
  s.LineCount = lines;
  for (int line = 2; line <= lines - 1 && line <= 7; ++line) s.LineTuning[line] = 5;
  s.FillLines(MaxLines);
  for (int line = 1; line <= MaxLines; ++line)
    for (int col = 1; col <= MaxColumns; ++col) s.At(line, col) = Stamp(line, col);
  s.SongLength = songLength;
  return s;
}

std::string Cells(const Song& s, int line, int col, int n) {
  return std::string(reinterpret_cast<const char*>(s.Line(line)) + col - 1,
                     static_cast<std::size_t>(n));
}

TEST(Clipboard, CopyTakesEveryLineOfTheColumnsWithBarsAndBreaks) {
  Song s = Staff();
  for (int line = 1; line <= 8; ++line) s.At(line, 12) = SystemBreakChar;
  for (int line = 2; line <= 7; ++line) s.At(line, 10) = BarLineChar;
  const ColumnBlock b = CopyColumns(s, 12, 9);  // either order
  ASSERT_EQ(b.Lines, 8);
  ASSERT_EQ(b.Columns, 4);
  for (int line = 1; line <= 8; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.Line(line)), 4), Cells(s, line, 9, 4));
    EXPECT_EQ(b.LineTuning[line], s.LineTuning[line]);
  }
  EXPECT_EQ(b.Line(3)[1], BarLineChar);
  EXPECT_EQ(b.Line(8)[3], SystemBreakChar);
  EXPECT_EQ(CopyColumns(s, 2999, 3010).Columns, 2);  // kept within the staff
}

// The block lands at the cursor; every column after it is the column that stood there
// before, shifted by the block's width; the lines above LineCount are not touched.
TEST(Clipboard, PasteInsertingShiftsTheLaterColumnsByteForByte) {
  const Song before = Staff();
  Song s = before;
  const ColumnBlock b = CopyColumns(before, 3, 7);
  ASSERT_EQ(PasteInserting(s, b, 20), PasteResult::Pasted);
  for (int line = 1; line <= 8; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Cells(s, line, 1, 19), Cells(before, line, 1, 19));
    EXPECT_EQ(Cells(s, line, 20, 5), Cells(before, line, 3, 5));
    EXPECT_EQ(Cells(s, line, 25, MaxColumns - 24), Cells(before, line, 20, MaxColumns - 24));
  }
  for (int line = 9; line <= MaxLines; ++line)
    EXPECT_EQ(Cells(s, line, 1, MaxColumns), Cells(before, line, 1, MaxColumns));
  EXPECT_EQ(s.SongLength, 45);
}

TEST(Clipboard, SongLengthAfterAPaste) {
  struct Case {
    int SongLength, Col, Width;
    bool Over;
    int Want;
  };
  const Case cases[] = {
      {40, 1, 5, false, 45},    {40, 40, 5, false, 45},       {40, 41, 5, false, 45},
      {40, 100, 5, false, 104}, {2990, 500, 10, false, 3000}, {40, 10, 5, true, 40},
      {40, 38, 5, true, 42},    {40, 2996, 5, true, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.SongLength << " " << c.Col << " " << c.Width);
    Song s = Staff(8, c.SongLength);
    const ColumnBlock b = CopyColumns(s, 1, c.Width);
    EXPECT_EQ(c.Over ? PasteOver(s, b, c.Col) : PasteInserting(s, b, c.Col), PasteResult::Pasted);
    EXPECT_EQ(s.SongLength, c.Want);
  }
}

// A paste that would push a column of the song, or the block itself, past column 3000
// changes nothing.
TEST(Clipboard, APasteThatWouldGoPastColumn3000PastesNothing) {
  struct Case {
    int SongLength, Col, Width;
    bool Over;
  };
  const Case cases[] = {
      {2991, 100, 10, false},  // the song's last column would go to 3001
      {3000, 1, 1, false},     // a full song takes no inserted column
      {40, 2995, 7, false},    // beyond the song, the block's own end counts
      {40, 2995, 7, true},    {40, 2991, 11, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.SongLength << " " << c.Col << " " << c.Width);
    const Song before = Staff(8, c.SongLength);
    Song s = before;
    const ColumnBlock b = CopyColumns(s, 1, c.Width);
    EXPECT_EQ(c.Over ? PasteOver(s, b, c.Col) : PasteInserting(s, b, c.Col), PasteResult::TooFar);
    EXPECT_EQ(std::memcmp(s.TabGrid, before.TabGrid, sizeof s.TabGrid), 0);
    EXPECT_EQ(s.SongLength, before.SongLength);
  }
  Song s = Staff(8, 2990);
  EXPECT_EQ(PasteInserting(s, CopyColumns(s, 1, 10), 100), PasteResult::Pasted);  // just fits
  EXPECT_EQ(PasteInserting(s, ColumnBlock{}, 1), PasteResult::Empty);
}

// The lines that exist are pasted, top down: a staff with more lines gets its filler in
// the inserted columns, a staff with fewer leaves the block's extra lines out.
TEST(Clipboard, PastingIntoAStaffWithAnotherLineCount) {
  const Song small = Staff(4);
  const ColumnBlock fromSmall = CopyColumns(small, 1, 3);
  Song big = Staff(10);
  const Song bigBefore = big;
  ASSERT_EQ(PasteInserting(big, fromSmall, 5), PasteResult::Pasted);
  for (int line = 1; line <= 4; ++line) EXPECT_EQ(Cells(big, line, 5, 3), Cells(small, line, 1, 3));
  for (int line = 5; line <= 10; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Cells(big, line, 5, 3), std::string(3, static_cast<char>(big.LineFiller(line))));
    EXPECT_EQ(Cells(big, line, 8, 10), Cells(bigBefore, line, 5, 10));
  }
  EXPECT_EQ(Cells(big, 11, 1, MaxColumns), Cells(bigBefore, 11, 1, MaxColumns));

  Song over = Staff(10);
  ASSERT_EQ(PasteOver(over, fromSmall, 5), PasteResult::Pasted);
  EXPECT_EQ(Cells(over, 4, 5, 3), Cells(small, 4, 1, 3));
  EXPECT_EQ(Cells(over, 5, 5, 3), Cells(bigBefore, 5, 5, 3));  // a line the block lacks

  Song fewer = Staff(3);
  const Song fewerBefore = fewer;
  ASSERT_EQ(PasteInserting(fewer, CopyColumns(bigBefore, 1, 3), 5), PasteResult::Pasted);
  EXPECT_EQ(Cells(fewer, 3, 5, 3), Cells(bigBefore, 3, 1, 3));
  EXPECT_EQ(Cells(fewer, 4, 1, MaxColumns), Cells(fewerBefore, 4, 1, MaxColumns));
}

TEST(Clipboard, DeleteColumnsMovesTheRestLeftAndFillsTheEnd) {
  const Song before = Staff();
  Song s = before;
  DeleteColumns(s, 10, 14);
  for (int line = 1; line <= 8; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Cells(s, line, 1, 9), Cells(before, line, 1, 9));
    EXPECT_EQ(Cells(s, line, 10, MaxColumns - 14), Cells(before, line, 15, MaxColumns - 14));
    EXPECT_EQ(Cells(s, line, MaxColumns - 4, 5),
              std::string(5, static_cast<char>(s.LineFiller(line))));
  }
  EXPECT_EQ(Cells(s, 9, 1, MaxColumns), Cells(before, 9, 1, MaxColumns));
}

// SongLength after a cut is what Del pressed once per column at the cut's start gives.
TEST(Clipboard, DeleteColumnsShortensTheSongAsDelDoes) {
  struct Case {
    int SongLength, First, Last, Want;
  };
  const Case cases[] = {
      {40, 5, 7, 37}, {40, 38, 45, 38}, {40, 40, 42, 40}, {40, 50, 60, 40}, {3000, 1, 3000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.SongLength << " " << c.First << "-" << c.Last);
    Song s = Staff(8, c.SongLength);
    DeleteColumns(s, c.First, c.Last);
    int length = c.SongLength;
    for (int i = c.First; i <= c.Last; ++i)
      if (c.First < length) --length;
    EXPECT_EQ(s.SongLength, length);
    EXPECT_EQ(s.SongLength, c.Want);
  }
}

TEST(Clipboard, BlockTextHasTheLabelsAndTheGlyphs) {
  Song s;
  s.LineCount = 3;
  s.LineTuning = {0, 0, 5, 22};
  s.FillLines(3);
  const std::string e = "5~--|7b(9)";
  for (std::size_t i = 0; i < e.size(); ++i) s.At(2, 1 + static_cast<int>(i)) = e[i];
  s.At(2, 11) = SystemBreakChar;
  s.At(3, 4) = BarLineChar;
  s.At(3, 11) = SystemBreakChar;
  s.At(1, 1) = 'A';
  s.At(1, 2) = 0x82;  // e acute
  s.At(1, 11) = SystemBreakChar;
  EXPECT_EQ(BlockText(CopyColumns(s, 1, 11)),
            "   A\u00e9        \u2502\n"
            " e:5~--|7b(9)\u2502\n"
            " E:---|------\u2502\n");
  // Trailing blanks go, so an empty text line is an empty row.
  EXPECT_EQ(BlockText(CopyColumns(s, 3, 5)), "\n e:--|\n E:-|-\n");
}

TEST(Clipboard, Base64AndTheTerminalSequence) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe", "//4="},
  };
  for (const auto& [in, out] : vectors) EXPECT_EQ(Base64(in), out) << in;
  EXPECT_EQ(ClipboardSequence(" e:5\n"), "\x1b]52;c;IGU6NQo=\x07");
}

}  // namespace
}  // namespace fq
