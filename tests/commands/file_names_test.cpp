// The names the program forms meet the names on disk: lower-case files and characters
// beyond ASCII.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace fq::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class FileNames : public ProgramTest {
 protected:
  void File(std::string_view keys) {
    con.PushExtended(Key::AltF);
    con.Type(keys);
    Continue();
  }
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FileNames, ALowerCaseSongLoadsAndSavesBackToItsOwnFile) {
  // Two lines of three cells, cursor and view at 1.
  const Bytes song = {2, 3, 0, 22, 15, 1, 0, 1, 0, '5', '-', '7', '-', '9', '-'};
  dir.Write("song.fqs", song);
  RunEditor();
  File("lsong\r");
  EXPECT_EQ(p.Win.WindowDepth, 0);
  EXPECT_EQ(p.SongName(), "SONG.FQS");
  EXPECT_EQ(p.Song.LineCount, 2);
  EXPECT_EQ(Cells(1, 1, 3), "5-7");
  EXPECT_EQ(Cells(2, 1, 3), "-9-");

  // Saved under the name it has, it asks before replacing (Yes) and replaces that same
  // file.
  p.Song.At(1, 2) = '3';
  p.Ed.SavedFlag = 0;
  File("asong\ry");
  EXPECT_EQ(p.Win.WindowDepth, 0);
  EXPECT_EQ(Entries(), std::vector<std::string>{"song.fqs"});
  EXPECT_EQ(dir.Read("song.fqs"),
            (Bytes{2, 3, 0, 22, 15, 1, 0, 1, 0, '5', '3', '7', '-', '9', '-'}));
}

TEST_F(FileNames, ANameWithLettersBeyondAsciiIsUtf8OnDisk) {
  RunEditor();
  p.Song.At(4, 1) = '7';
  // Typed as the keyboard gives it: é is code page 437 byte 0x82.
  File("acaf\x82\r");
  EXPECT_EQ(p.SongName(), "CAF\x82.FQS");
  EXPECT_EQ(Entries(), std::vector<std::string>{"CAF\u00e9.FQS"});
  p.Song.At(4, 1) = '-';
  File("lcaf\x82\r");
  EXPECT_EQ(p.Song.At(4, 1), '7');
}

}  // namespace
}  // namespace fq::test
