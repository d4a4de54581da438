#include "core/open_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/memory_console.h"
#include "core/program.h"
#include "core/song_file.h"

namespace fq {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = OpenedFile::Kind;

Bytes Of(std::string_view text) {
  return {text.begin(), text.end()};
}

constexpr std::string_view Riff = "e|-0-3-|\nB|-1---|\nG|-0---|\nD|-2---|\nA|-3---|\nE|-----|\n";

// A tab of the web that begins with blank lines: its first bytes also read as the header
// of a song file of 10 lines and 2570 columns, and it is long enough to hold their cells.
Bytes TabThatLooksLikeASongFile() {
  std::string text(13, '\n');
  while (text.size() < 30000) text += std::string(Riff) + "\n";
  return Of(text);
}

// A song file of 3 lines and 321 columns with no zero byte, a line end in its cells: text
// to look at, but no tab.
Bytes SongFileThatIsText() {
  Bytes b{3, 0x41, 0x01, 5, 12, 18, 1, 1, 1, 1};
  b.resize(b.size() + 3 * 321, '-');
  b[20] = '\n';
  return b;
}

TEST(OpenFile, ASongFileFirstThenATextTab) {
  MemoryConsole con;
  auto p = std::make_unique<Program>(con);
  const Bytes song = SongFileBytes(*p);
  Bytes binary(400);
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<std::uint8_t>(i * 31);
  Bytes zero = Of(Riff);
  zero[3] = 0;
  Bytes controls = Of(Riff);
  controls.insert(controls.end(), {1, 2, 3});
  const struct {
    const char* What;
    Bytes In;
    Kind Want;
  } cases[] = {
      {"a song file", song, Kind::Song},
      {"a song file that is text, with a line end in a cell", SongFileThatIsText(), Kind::Song},
      {"a text tab, LF", Of(Riff), Kind::Tab},
      {"a text tab, CR LF", Of("e|-0-|\r\nB|-1-|\r\nG|-0-|\r\n"), Kind::Tab},
      {"a tab whose first bytes read as a song file", TabThatLooksLikeASongFile(), Kind::Tab},
      {"a misaligned tab", Of("e|--0--|\nB|--1--|\nG|--0-------|\n"), Kind::TabFault},
      {"prose", Of("Play it softly.\n"), Kind::Neither},
      {"nothing", Bytes{}, Kind::Neither},
      {"binary", binary, Kind::Neither},
      {"a tab with a zero byte", zero, Kind::Neither},
      {"a tab with a few other control bytes", controls, Kind::Neither},
  };
  ASSERT_TRUE(ParseSongFile(SongFileThatIsText()));
  ASSERT_TRUE(LooksLikeText(SongFileThatIsText()));
  ASSERT_TRUE(ParseSongFile(TabThatLooksLikeASongFile()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const OpenedFile f = ReadOpenedFile(c.In);
    EXPECT_EQ(f.What, c.Want);
    if (c.Want == Kind::TabFault) {
      EXPECT_EQ(f.Fault.Text(), "line 3: strings of different lengths");
    }
    if (c.Want == Kind::Song) {
      EXPECT_EQ(f.Song.Cells, ParseSongFile(c.In)->Cells);
    }
  }
}

// Past the most that is read, a text is read up to the end of its last whole block, and the
// notes say so.
TEST(OpenFile, AHugeTextIsReadUpToItsLastBlockBeforeTheLimit) {
  std::string text;
  while (text.size() <= LargestOpenedFile) text += std::string(Riff) + "\n";
  text += "e|-0-|\nB|-1-|\n";  // a block cut short past the limit
  const OpenedFile f = ReadOpenedFile(Of(text));
  ASSERT_EQ(f.What, Kind::Tab);
  EXPECT_EQ(f.Tab.Length, MaxColumns);
  ASSERT_FALSE(f.Tab.Notes.empty());
  EXPECT_EQ(f.Tab.Notes.back(), "the text after its first 8 MB not read");
}

}  // namespace
}  // namespace fq
