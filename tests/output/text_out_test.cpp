// What the TAB commands send out of the program is text for people: UTF-8 through the one
// code page 437 table, widths in characters, no control bytes but the line and page ends;
// and the viewer reaches every row.
#include <string>
#include <vector>

#include "console/cp437.h"
#include "core/tab_text.h"
#include "output/tab_output.h"
#include "output/viewer.h"
#include "support/fixture.h"
#include "ui/window_stack.h"

namespace fq::test {
namespace {

// True when text is whole UTF-8 characters only.
bool ValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();)
    if (NextUtf8(text, at) == U'\uFFFD') return false;
  return true;
}

// The lines of a text ended by CR LF, without their ends and form feeds.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\f') continue;
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      lines.push_back(line);
      line.clear();
      ++i;
    } else {
      line += text[i];
    }
  }
  return lines;
}

class TextOut : public ProgramTest {
 protected:
  // "Café über" on the blank line 3, a fret on the e string.
  void Lyric() {
    RunEditor();
    const std::string lyric =
        "Caf\x82 \x81"
        "ber";
    for (std::size_t i = 0; i < lyric.size(); ++i)
      p.Song.At(3, static_cast<int>(i) + 1) = static_cast<std::uint8_t>(lyric[i]);
    p.Song.At(4, 1) = '5';
  }
  bool Waits(std::uint8_t mode) {
    try {
      OutputTab(p, mode);
    } catch (const KeysExhausted&) {
      return true;
    }
    return false;
  }
};

TEST_F(TextOut, ALyricBeyondAsciiIsUtf8InTheFileAndAtThePrinter) {
  Lyric();
  p.SongNameItem() = NameItem("CAF\x82.FQS");
  ASSERT_FALSE(Waits(1));
  const auto bytes = dir.Read("CAF\u00e9.TAB");
  const std::string file(bytes.begin(), bytes.end());
  EXPECT_TRUE(ValidUtf8(file));
  EXPECT_EQ(file.substr(0, 11), "CAF\u00e9.TAB\r\n");
  EXPECT_NE(file.find("\r\n  Caf\u00e9 \u00fcber\r\n"), std::string::npos);
  EXPECT_EQ(file, BuildTabText(p));

  // Printed rows are 79 characters each, the lyric among them as UTF-8.
  ASSERT_FALSE(Waits(3));
  EXPECT_TRUE(ValidUtf8(con.Printed));
  const auto rows = LinesOf(con.Printed);
  ASSERT_FALSE(rows.empty());
  for (const auto& row : rows) EXPECT_EQ(CharCount(row), 79u) << row;
  EXPECT_EQ(rows[0], "CAF\u00e9.TAB" + std::string(71, ' '));
  bool lyric = false;
  for (const auto& row : rows) lyric = lyric || row.rfind("  Caf\u00e9 \u00fcber  ", 0) == 0;
  EXPECT_TRUE(lyric);

  // The viewer shows the lyric in the screen's own characters.
  con.PushExtended(Key::Down);
  ASSERT_TRUE(Waits(2));
  bool shown = false;
  for (int row = 2; row <= 23; ++row)
    shown = shown || Row(row).rfind(
                         "  Caf\x82 \x81"
                         "ber",
                         0) == 0;
  EXPECT_TRUE(shown);
}

TEST_F(TextOut, CellsWithControlBytesLeaveAsTheirGlyphs) {
  RunEditor();
  // What a crafted song file can hold: Esc, CR, LF, FF, BEL, backspace, DEL, byte 0.
  const std::uint8_t controls[] = {27, 13, 10, 12, 7, 8, 127, 0, 1};
  for (std::size_t i = 0; i < sizeof controls; ++i)
    p.Song.At(3, static_cast<int>(i) + 1) = controls[i];
  ASSERT_FALSE(Waits(1));
  const auto bytes = dir.Read("NONAME.TAB");
  std::string file(bytes.begin(), bytes.end());
  EXPECT_TRUE(ValidUtf8(file));
  // Only the line ends and the page breaks are control bytes.
  for (const auto& line : LinesOf(file))
    for (unsigned char c : line) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << int{c} << " in " << line;
  EXPECT_NE(file.find("\u2190\u266a\u25d9\u2640\u2022\u25d8\u2302 \u263a"), std::string::npos);

  ASSERT_FALSE(Waits(3));
  for (const auto& row : LinesOf(con.Printed))
    for (unsigned char c : row) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << int{c};
}

TEST_F(TextOut, TheViewerShowsTheLastRowWithNoStaffSpace) {
  RunEditor();
  // Three blank lines and the six strings: the low E string is the text's last line.
  p.Song.LineCount = 9;
  p.Prefs.StaffSpace = 0;
  p.Song.At(9, 1) = '3';
  const auto page = TabPage(BuildTabText(p));
  ASSERT_EQ(page.back().substr(0, 4), "E:3-");
  con.PushExtended(Key::End);
  ASSERT_TRUE(Waits(2));
  bool last = false;
  for (int row = 2; row <= 23; ++row) last = last || Row(row).rfind("E:3-", 0) == 0;
  EXPECT_TRUE(last);
}

}  // namespace
}  // namespace fq::test
