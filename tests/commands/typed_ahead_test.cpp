// A New or a Load with keys typed ahead: the editor goes on with the keys, and row 1 and
// the tuning labels show the song that is now in the editor.
#include <string>

#include "support/fixture.h"

namespace fq::test {
namespace {

class TypedAhead : public ProgramTest {
 protected:
  // The labels of screen rows 3 to 2 + n.
  std::string Labels(int n) {
    std::string s;
    for (int line = 1; line <= n; ++line) s += Row(line + 2, 1, 3) + "|";
    return s;
  }
};

TEST_F(TypedAhead, LoadThenMovesShowsTheLoadedSong) {
  // Four bass strings (G D A E) of ten columns, a fret on the G string.
  std::vector<std::uint8_t> bass = {4, 10, 0, 18, 25, 15, 22, 1, 0, 1, 0};
  for (int line = 0; line < 4; ++line)
    for (int col = 0; col < 10; ++col) bass.push_back(line == 0 && col == 0 ? '7' : '-');
  dir.Write("BASS.FQS", bass);
  RunEditor();
  con.PushExtended(Key::AltF);
  con.Type("lbass\r");
  // Typed before the load has ended: moves that redraw nothing of their own.
  con.PushExtended(Key::Right);
  con.PushExtended(Key::Right);
  Continue();
  EXPECT_EQ(p.SongName(), "BASS.FQS");
  EXPECT_EQ(p.Ed.CursorCol, 3);
  EXPECT_EQ(Row(1, 63, 80), "File: BASS.FQS    ");
  EXPECT_EQ(Labels(4), " G:| D:| A:| E:|");
  EXPECT_EQ(Row(3, 4, 8), "7----");
  // The rows below the bass staff are empty, not the guitar's.
  EXPECT_EQ(Row(7), std::string(80, ' '));
  EXPECT_EQ(Row(11), std::string(80, ' '));
}

TEST_F(TypedAhead, NewThenMovesShowsTheNewSong) {
  RunEditor();
  p.SongNameItem() = NameItem("OLD.FQS");
  p.Ed.UntitledFlag = 0;
  Ext(Key::Home);
  ASSERT_EQ(Row(1, 63, 80), "File: OLD.FQS     ");
  con.PushExtended(Key::AltF);
  con.Type("nb");  // New, Bass
  con.PushExtended(Key::Right);
  con.PushExtended(Key::Right);
  Continue();
  EXPECT_EQ(p.SongName(), "NONAME.FQS");
  EXPECT_EQ(Row(1, 63, 80), "File: NONAME.FQS  ");
  std::string labels;
  for (int line = 1; line <= p.Song.LineCount; ++line) labels += LabelOf(p.Song.LineTuning[line]);
  std::string shown;
  for (int line = 1; line <= p.Song.LineCount; ++line) shown += Row(line + 2, 1, 3);
  EXPECT_EQ(shown, labels);
  EXPECT_NE(labels.find(" G:"), std::string::npos);
}

}  // namespace
}  // namespace fq::test
