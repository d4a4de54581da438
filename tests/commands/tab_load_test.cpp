#include <algorithm>
#include <string>
#include <vector>

#include "commands/song_files.h"
#include "core/open_file.h"
#include "core/song_file.h"
#include "support/fixture.h"

namespace fq::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A riff as it comes from the web: a title, chord names above, lyrics below.
constexpr std::string_view Riff =
    "Intro riff\n"
    "\n"
    "   Am        G\n"
    "e|-----0-----3---|\n"
    "B|---1---1-----0-|\n"
    "G|-2-------0-----|\n"
    "D|---------------|\n"
    "A|-0-------------|\n"
    "E|---------3-----|\n"
    "   Hey there\n";

class TabLoad : public ProgramTest {
 protected:
  void File(std::string_view keys) {
    con.PushExtended(Key::AltF);
    con.Type(keys);
    Continue();
  }
  void Load(std::string_view name) { File("l" + std::string(name) + "\r"); }

  // The rows of the box standing on the screen, between its borders.
  std::vector<std::string> BoxRows() {
    std::vector<std::string> rows;
    if (p.Win.WindowDepth == 0) return rows;
    const OpenWindow& w = p.Win.Top();
    for (int r = w.Top + 1; r < w.Top + w.Height - 1; ++r) {
      std::string row = Row(r, w.Left + 2, w.Left + w.Width - 3);
      row.erase(0, row.find_first_not_of(' '));
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
    }
    return rows;
  }

  struct Snapshot {
    Bytes Grid;
    int LineCount, SongLength, CursorCol;
    std::string Name;
    int SavedFlag;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot Snap() {
    const auto* g = &p.Song.TabGrid[0][0];
    return {Bytes(g, g + sizeof p.Song.TabGrid),
            p.Song.LineCount,
            p.Song.SongLength,
            p.Ed.CursorCol,
            p.SongNameItem().Str(),
            p.Ed.SavedFlag};
  }
};

TEST_F(TabLoad, ATextTabComesInUnsavedUnderItsNameWithFQS) {
  dir.WriteText("riff.txt", Riff);
  RunEditor();
  p.Ed.CursorCol = 40;
  Load("riff.txt");
  EXPECT_EQ(p.Win.WindowDepth, 0);
  EXPECT_EQ(Row(1, 62, 80), "*File: RIFF.FQS    ");
  EXPECT_EQ(Row(3, 1, 16), "    Am        G ");
  EXPECT_EQ(Row(4, 1, 20), " e:-----0-----3---|-");
  EXPECT_EQ(Row(9, 1, 20), " E:---------3-----|-");
  EXPECT_EQ(Row(10, 1, 16), "    Hey there   ");
  EXPECT_EQ(Row(11, 1, 16), std::string(16, ' ')) << "the old staff's last lines are gone";
  EXPECT_EQ(p.Song.LineCount, 8);
  EXPECT_EQ(p.Song.SongLength, 16);
  EXPECT_EQ(p.Ed.CursorCol, 1);
  EXPECT_EQ(p.Ed.ViewLeft, 1);
  EXPECT_FALSE(p.History.CanUndo());

  // The import is not saved anywhere: undoing a change back to it keeps the `*`.
  Ext(Key::Down);
  Keys("7\x1a");
  EXPECT_EQ(p.Song.At(4, 1), '-');
  EXPECT_EQ(Row(1, 62, 62), "*");

  // Save offers RIFF.FQS and writes it beside the text, which stays as it was.
  File("s\r");
  EXPECT_EQ(dir.Read("RIFF.FQS"), SongFileBytes(p));
  EXPECT_EQ(dir.Read("riff.txt"), Bytes(Riff.begin(), Riff.end()));
  EXPECT_EQ(Row(1, 62, 80), " File: RIFF.FQS    ");
  const auto again = ParseSongFile(dir.Read("RIFF.FQS"));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->LineCount, 8);
  EXPECT_EQ(std::string(again->Cells.begin() + 16, again->Cells.begin() + 32), "-----0-----3---|");
}

TEST_F(TabLoad, TheSongNameIsTheTabFilesStemWithFQS) {
  const struct {
    std::string_view File, Song;
  } cases[] = {
      {"RIFF.TXT", "RIFF.FQS"},
      {"my riff.tab", "MYRIFF.FQS"},
      {"LONGNAME.TEXT", "LONGNAME.FQS"},
      {"ABCDEFGHIJK.TXT", "ABCDEFGH.FQS"},
      {"A.B.C", "A.FQS"},
      {".TXT", "NONAME.FQS"},
      {"SOLO", "SOLO.FQS"},
  };
  for (const auto& c : cases) EXPECT_EQ(ImportedSongName(c.File), c.Song) << c.File;
}

// Save goes through the Save File box, and so asks before it replaces anything, when a
// file already has the imported song's name: the text itself, or another song.
TEST_F(TabLoad, AFileOfTheSongsNameIsNeverReplacedUnasked) {
  RunEditor();
  File("anamed\r");
  ASSERT_EQ(p.Ed.UntitledFlag, 0);
  // No file of the name: the named song saves straight away.
  dir.WriteText("FRESH.TXT", Riff);
  Load("fresh.txt");
  EXPECT_EQ(p.Ed.UntitledFlag, 0);
  EXPECT_EQ(p.Ed.SavedFlag, 0);
  File("s");
  EXPECT_EQ(dir.Read("FRESH.FQS"), SongFileBytes(p));

  // A text tab that happens to be named as a song: Save offers the name, Enter on it asks,
  // Esc leaves the text as it was.
  dir.WriteText("SOLO.FQS", Riff);
  Load("solo");
  EXPECT_EQ(p.Song.LineCount, 8);
  EXPECT_EQ(p.Ed.UntitledFlag, 1);
  File("s\r\x1b");
  EXPECT_EQ(p.Win.WindowDepth, 0);
  EXPECT_EQ(dir.Read("SOLO.FQS"), Bytes(Riff.begin(), Riff.end()));
  File("s\r");
  ASSERT_EQ(p.Win.WindowDepth, 3);
  EXPECT_NE(Row(4, 20, 54).find("File exist. Overwrite?"), std::string::npos);
}

// A tab the import refuses at a line says so in a box that takes its key; data and prose
// are not song files, as ever. The song stays as it was.
TEST_F(TabLoad, WhatCannotBeImportedChangesNothing) {
  std::string junk(600, ' ');
  for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>(i * 7919 % 251);
  std::string tabWithAZero(Riff);
  tabWithAZero[40] = '\0';
  const struct {
    const char* What;
    std::string Text;
    std::vector<std::string> Box;  // empty: message box 1
  } cases[] = {
      {"misaligned",
       "Solo\n\ne|--0--|\nB|--1--|\nG|--0-------|\n",
       {"Error!", "Cannot import tab:", "line 5: strings of", "different lengths"}},
      {"string counts differ",
       "e|-0-|\nB|-1-|\nG|-0-|\n\ne|-0-|\nB|-1-|\nG|-0-|\nD|-2-|\n",
       {"Error!", "Cannot import tab:", "line 5: block of 4", "strings, not 3"}},
      {"binary", junk, {}},
      {"a tab with a zero byte", tabWithAZero, {}},
      {"prose", "Play it softly.\nThen louder.\n", {}},
  };
  RunEditor();
  Ext(Key::Down);
  Keys("5");
  const int line = p.Ed.CursorLine;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    dir.WriteText("IN.TXT", c.Text);
    const Snapshot before = Snap();
    p.Win.BoxDefs[ImportBox].Count = 0;
    con.PushExtended(Key::AltF);
    con.Type("lyin.txt\r");
    con.PushExtended(Key::Down);
    Continue();
    EXPECT_EQ(p.Win.WindowDepth, 0);
    const BoxDef& box = p.Win.BoxDefs[ImportBox];
    std::vector<std::string> shown;
    for (int i = 1; i <= box.Count; ++i) {
      std::string row = box.Items[i].Str();
      row.erase(0, row.find_first_not_of(' '));
      shown.push_back(row.erase(row.find_last_not_of(' ') + 1));
    }
    EXPECT_EQ(shown, c.Box);
    // Box 1 leaves its key to the editor, as it always has; the import's box takes it.
    EXPECT_EQ(p.Ed.CursorLine, c.Box.empty() ? line + 1 : line);
    if (c.Box.empty()) Ext(Key::Up);
    EXPECT_TRUE(Snap() == before);
    EXPECT_TRUE(p.History.CanUndo());
  }

  // While it stands: the box over the Load box, white on red, as the other error boxes.
  dir.WriteText("IN.TXT", cases[0].Text);
  File("lyin.txt\r");
  ASSERT_EQ(p.Win.WindowDepth, 3);
  EXPECT_EQ(BoxRows(), cases[0].Box);
  EXPECT_EQ(AttrAt(22, 5), MakeAttr(Colour::White, Colour::Red));
}

// Past 3000 columns the first 3000 come in and a box says what was cut.
TEST_F(TabLoad, AnOverlongTabIsCutAndSaysSo) {
  std::string body[3];
  for (int s = 0; s < 3; ++s) {
    body[s].assign(3200, '-');
    for (int col = 1; col <= 3200; col += 97)
      body[s][col - 1] = static_cast<char>('0' + s + col % 7);
  }
  dir.WriteText("LONG.TXT", "e|" + body[0] + "\nB|" + body[1] + "\nG|" + body[2] + "\n");
  RunEditor();
  File("llong.txt\rx");
  EXPECT_EQ(p.Win.WindowDepth, 0);
  EXPECT_EQ(p.Song.LineCount, 3);
  EXPECT_EQ(p.Song.SongLength, 3000);
  EXPECT_EQ(p.Song.At(1, 1), body[0][0]) << "the key that closed the box is not typed";
  for (int s = 0; s < 3; ++s) EXPECT_EQ(Cells(s + 1, 1, 3000), body[s].substr(0, 3000)) << s;
  EXPECT_EQ(Row(1, 62, 80), "*File: LONG.FQS    ");
  // While the box stands, the tab is already in.
  p.Song.SongLength = 5;
  File("lylong.txt\r");
  EXPECT_EQ(BoxRows(), (std::vector<std::string>{"Tab imported, but", "columns after 3000",
                                                 "cut (the tab has", "3200)"}));
  EXPECT_EQ(p.Song.SongLength, 3000);
}

// A tab kept as NAME.TAB is where Create writes the song's TAB text: it asks first.
TEST_F(TabLoad, CreateAsksBeforeItReplacesTheTextTheTabCameFrom) {
  const Bytes riff(Riff.begin(), Riff.end());
  dir.WriteText("riff.txt", Riff);
  dir.WriteText("solo.tab", Riff);
  RunEditor();
  Load("riff.txt");
  con.PushExtended(Key::AltC);
  Keys("c");
  EXPECT_EQ(p.Win.WindowDepth, 0);
  EXPECT_GT(dir.Read("RIFF.TAB").size(), 500u) << "no question for a file of another name";

  File("lysolo.tab\r");  // yes to the unsaved-changes question
  ASSERT_EQ(p.SongName(), "SOLO.FQS");
  con.PushExtended(Key::AltC);
  Keys("c\x1b");  // Esc: no
  EXPECT_EQ(p.Win.WindowDepth, 0);
  EXPECT_EQ(dir.Read("solo.tab"), riff);
  con.PushExtended(Key::AltC);
  Keys("cy");
  EXPECT_EQ(p.Win.WindowDepth, 0);
  EXPECT_NE(dir.Read("solo.tab"), riff);
  EXPECT_FALSE(dir.Exists("SOLO.TAB")) << "the one file, replaced";
}

}  // namespace
}  // namespace fq::test
