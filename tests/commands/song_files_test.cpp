#include "commands/song_files.h"

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/song_file.h"
#include "shell/main_sequence.h"
#include "support/fixture.h"

namespace fq::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Everything a failed load or save must leave alone.
struct SongSnapshot {
  Bytes Grid;
  std::array<std::uint8_t, MaxLines + 1> LineTuning;
  int LineCount, SongLength, CursorCol, ViewLeft;
  std::string SongName;
  int SavedFlag, UntitledFlag;
  bool operator==(const SongSnapshot&) const = default;
};

SongSnapshot Snap(Program& p) {
  const auto* g = &p.Song.TabGrid[0][0];
  return {Bytes(g, g + sizeof p.Song.TabGrid),
          p.Song.LineTuning,
          p.Song.LineCount,
          p.Song.SongLength,
          p.Ed.CursorCol,
          p.Ed.ViewLeft,
          p.SongNameItem().Str(),
          p.Ed.SavedFlag,
          p.Ed.UntitledFlag};
}

// A song file of n lines and length L with the given header values and cells.
Bytes FileOf(int n, int length, std::vector<std::uint8_t> tuning, int cursor, int view,
             std::uint8_t cell = 'x') {
  Bytes b{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(length & 0xFF),
          static_cast<std::uint8_t>(length >> 8)};
  for (auto t : tuning) b.push_back(t);
  for (int v : {cursor, view}) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  b.resize(b.size() + static_cast<std::size_t>(n) * static_cast<std::size_t>(length), cell);
  return b;
}

class SongFiles : public ProgramTest {
 protected:
  // The File menu with the keys that follow it, then the editor until the keys run out.
  void File(std::string_view keys) {
    con.PushExtended(Key::AltF);
    con.Type(keys);
    Continue();
  }
  void SaveAs(std::string_view name) { File("a" + std::string(name) + "\r"); }
  void Load(std::string_view name) { File("l" + std::string(name) + "\r"); }

  // A song that differs from the start-up one everywhere a load could change it.
  void MakeDistinctSong() {
    p.Song.LineCount = 12;
    for (int line = 1; line <= 16; ++line)
      p.Song.LineTuning[line] = static_cast<std::uint8_t>(line);
    p.Song.FillLines(12);
    p.Song.At(4, 7) = '5';
    p.Song.SongLength = 33;
    p.Ed.CursorCol = 20;
    p.Ed.ViewLeft = 3;
    p.Ed.SavedFlag = 0;
    p.SongNameItem() = NameItem("KEEP.FQS");
  }

  bool BoxOneShown() {
    return p.Win.WindowDepth >= 1 && p.Win.Top().Left == 20 && p.Win.Top().Top == 4 &&
           Row(6, 22, 39) == "  File not found  " && Row(7, 22, 39) == "  or disk failure ";
  }

  // The files in the working directory, temporary ones included.
  std::vector<std::string> DirEntries() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(SongFiles, NamesAreUpperCasedWithoutBlanksAndGetFQSWhenTheyHaveNoDot) {
  const struct {
    std::string_view Typed, Name;
  } cases[] = {
      {"song        ", "SONG.FQS"},     {"my tab.txt  ", "MYTAB.TXT"},
      {"a.b         ", "A.B"},          {"            ", ".FQS"},
      {"abcdefghij  ", "ABCDEFGH.FQS"}, {"ab cd efghij", "ABCDEFGH.FQS"},
      {"abcdefgh    ", "ABCDEFGH.FQS"}, {"Tab-1.\xe9t   ", "TAB-1.\xe9T"},
      {"x.fqs.bak   ", "X.FQS.BAK"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseSongName(c.Typed), c.Name) << c.Typed;
}

TEST_F(SongFiles, ANewSongSavesAs117Bytes) {
  RunEditor();
  SaveAs("song");
  Bytes want = {10, 10, 0, 0, 0, 0, 5, 12, 18, 25, 15, 22, 0, 1, 0, 1, 0};
  for (int line = 1; line <= 10; ++line)
    want.insert(want.end(), 10, line >= 4 && line <= 9 ? '-' : ' ');
  ASSERT_EQ(want.size(), 117u);
  EXPECT_EQ(dir.Read("SONG.FQS"), want);
  EXPECT_EQ(SongFileBytes(p), want);
  // The name item keeps four blanks after the name; the editor shows it.
  EXPECT_EQ(p.SongNameItem(), "Name: SONG.FQS    H");
  EXPECT_EQ(p.LoadNameItem(), "Name: SONG.FQS    H");
  EXPECT_EQ(Row(1, 63, 80), "File: SONG.FQS    ");
  EXPECT_EQ(p.Ed.UntitledFlag, 0);
  EXPECT_EQ(p.Ed.SavedFlag, 1);
  EXPECT_EQ(p.Win.WindowDepth, 0);
}

TEST_F(SongFiles, TypedNamesBecomeTheFilesWritten) {
  RunEditor();
  SaveAs("my tab.txt");
  SaveAs("a.b");
  SaveAs("abcdefghij");
  File("a  \r");  // blanks only
  EXPECT_EQ(DirEntries(), (std::vector<std::string>{".FQS", "A.B", "ABCDEFGH.FQS", "MYTAB.TXT"}));
  EXPECT_EQ(p.SongNameItem(), "Name: .FQS        H");
}

TEST_F(SongFiles, ASongOfEveryByteComesBackWhole) {
  RunEditor();
  Song& s = p.Song;
  s.LineCount = 16;
  for (int line = 1; line <= 16; ++line)
    s.LineTuning[line] = static_cast<std::uint8_t>(line % 3 == 0 ? 0 : (line * 5) % 35);
  s.LineTuning[16] = 34;
  s.FillLines(16);
  s.SongLength = 2999;
  for (int line = 1; line <= 16; ++line)
    for (int col = 1; col <= 2990; ++col)
      s.At(line, col) = static_cast<std::uint8_t>((line * 31 + col) % 255 + 1);
  for (int line = 1; line <= 16; ++line) {
    s.At(line, 100) = SystemBreakChar;
    if (s.IsStringLine(line)) s.At(line, 50) = BarLineChar;
  }
  p.Ed.CursorCol = 1234;
  p.Ed.ViewLeft = 1200;
  p.Ed.SavedFlag = 0;
  const SongSnapshot before = Snap(p);

  // Save As, then New (Guitar), then Load: each leaves the editor at the end of its keys.
  SaveAs("every");
  ASSERT_EQ(dir.Read("EVERY.FQS").size(), 7u + 16 + 16 * 2999);
  File("ng");
  ASSERT_EQ(p.Song.LineCount, 10);
  ASSERT_EQ(p.SongNameItem(), "Name: NONAME.FQS  H");
  Load("every");

  SongSnapshot after = Snap(p);
  EXPECT_EQ(after.LineCount, 16);
  EXPECT_EQ(after.LineTuning, before.LineTuning);
  EXPECT_EQ(after.SongLength, 2999);
  EXPECT_EQ(after.CursorCol, 1234);
  EXPECT_EQ(after.ViewLeft, 1200);
  EXPECT_EQ(after.Grid, before.Grid);
  EXPECT_EQ(after.SongName, "Name: EVERY.FQS   H");
  EXPECT_EQ(after.SavedFlag, 1);
  // New made the song untitled again, and loading leaves that as it is.
  EXPECT_EQ(after.UntitledFlag, 1);
  EXPECT_EQ(Row(1, 63, 80), "File: EVERY.FQS   ");
  EXPECT_EQ(p.Win.WindowDepth, 0);
  EXPECT_EQ(p.Ed.TechniqueMode, 0);
}

TEST_F(SongFiles, LoadingTakesTheFileOverAndKeepsWhatItDoesNotHold) {
  RunEditor();
  p.Song.LineCount = 16;
  for (int line = 10; line <= 16; ++line) p.Song.LineTuning[line] = 5;
  p.Song.FillLines(16);
  p.Ed.CursorLine = 14;
  p.Ed.TechniqueMode = Technique::Bend;
  p.Ed.TechniqueRepeat = 1;
  Bytes file = FileOf(9, 4, {0, 5, 0, 18, 0, 0, 0, 0, 22}, 3, 1, '7');
  file.insert(file.end(), {1, 2, 3});  // trailing bytes are ignored
  dir.Write("NINE.FQS", file);
  Load("nine");
  EXPECT_EQ(p.Song.LineCount, 9);
  EXPECT_EQ(p.Ed.CursorLine, 9);
  EXPECT_EQ(p.Ed.CursorCol, 3);
  EXPECT_EQ(Cells(2, 1, 6), "7777--");
  EXPECT_EQ(Cells(3, 1, 6), "7777  ");
  EXPECT_EQ(Cells(9, 2996, 5), "-----");
  // Lines beyond the file's are neither read nor refilled.
  EXPECT_EQ(p.Song.LineTuning[10], 5);
  EXPECT_EQ(p.Song.LineTuning[16], 5);
  EXPECT_EQ(p.Ed.TechniqueMode, 0);
  EXPECT_EQ(p.Ed.TechniqueRepeat, 0);
  EXPECT_EQ(Row(1, 63, 80), "File: NINE.FQS    ");
  EXPECT_EQ(Row(11, 1, 8), " E:7777-");
  EXPECT_EQ(Row(12, 1, 8), std::string(8, ' '));  // line 10 is gone from the screen
}

TEST_F(SongFiles, StoredCursorAndViewComeBackWithinBounds) {
  const struct {
    int Cursor, View, WantCursor, WantView;
  } cases[] = {
      {2995, 2990, 2995, 2920}, {0, 0, 1, 1},       {40000, 65535, 2995, 2920},
      {100, 2950, 100, 100},    {500, 1, 500, 425}, {2995, 2920, 2995, 2920},
  };
  RunEditor();
  for (const auto& c : cases) {
    dir.Write("POS.FQS", FileOf(1, 5, {5}, c.Cursor, c.View));
    Load("pos");
    EXPECT_EQ(p.Ed.CursorCol, c.WantCursor) << c.Cursor << " " << c.View;
    EXPECT_EQ(p.Ed.ViewLeft, c.WantView) << c.Cursor << " " << c.View;
    // Already so straight after reading, before the key loop's clamp.
    p.Ed.CursorCol = p.Ed.ViewLeft = 7;
    ReadSongFile(p, "POS.FQS");
    EXPECT_EQ(p.Ed.CursorCol, c.WantCursor) << c.Cursor << " " << c.View;
    EXPECT_EQ(p.Ed.ViewLeft, c.WantView) << c.Cursor << " " << c.View;
  }
}

TEST_F(SongFiles, ShortOrOutOfRangeFilesAreRefusedAndChangeNothing) {
  std::vector<std::pair<std::string, Bytes>> bad;
  const Bytes valid = FileOf(3, 5, {5, 0, 34}, 2, 1);
  for (std::size_t n = 0; n < valid.size(); ++n)
    bad.push_back({"prefix of " + std::to_string(n), Bytes(valid.begin(), valid.begin() + n)});
  bad.push_back({"line count 0", FileOf(0, 5, {}, 1, 1)});
  bad.push_back({"line count 17", FileOf(17, 5, std::vector<std::uint8_t>(17, 5), 1, 1)});
  bad.push_back({"song length 0", FileOf(3, 0, {5, 0, 5}, 1, 1)});
  bad.push_back({"song length 3001", FileOf(1, 3001, {5}, 1, 1)});
  bad.push_back({"tuning 35", FileOf(3, 5, {5, 35, 5}, 1, 1)});
  ASSERT_TRUE(ParseSongFile(valid));
  ASSERT_TRUE(ParseSongFile(FileOf(16, 3000, std::vector<std::uint8_t>(16, 34), 1, 1)));

  for (const auto& [what, bytes] : bad) {
    EXPECT_FALSE(ParseSongFile(bytes)) << what;
    // A fresh program for each file, as the test stops at the box's wait for a key.
    MemoryConsole c;
    c.Files.Dir = dir.Path();
    auto prog = std::make_unique<Program>(c);
    Program& q = *prog;
    StartUp(q);
    SetUpEditor(q);
    q.Song.LineCount = 12;
    q.Song.FillLines(12);
    q.Song.SongLength = 33;
    q.Ed.CursorCol = 20;
    q.Ed.SavedFlag = 0;
    q.SongNameItem() = NameItem("KEEP.FQS");
    const SongSnapshot before = Snap(q);
    dir.Write("BAD.FQS", bytes);
    bool waited = false;
    try {
      LoadFileBoxEnter(q, "bad         ");
    } catch (const KeysExhausted&) {
      waited = true;
    }
    EXPECT_TRUE(waited) << what;
    EXPECT_EQ(q.Win.WindowDepth, 1) << what;
    std::string row6;
    for (int col = 22; col <= 39; ++col) row6 += static_cast<char>(c.Scr.GetCell(col, 6).Ch);
    EXPECT_EQ(row6, "  File not found  ") << what;
    EXPECT_TRUE(Snap(q) == before) << what;
    EXPECT_EQ(q.LoadNameItem(), "Name: BAD.FQS     H") << what;
  }
}

TEST_F(SongFiles, TheKeyThatClosesTheLoadErrorReachesTheEditor) {
  RunEditor();
  MakeDistinctSong();
  const SongSnapshot before = Snap(p);
  dir.Write("SHORT.FQS", {3, 5});
  con.PushExtended(Key::AltF);
  con.Type("ly");  // Load, Yes to the unsaved-changes question
  con.Type("short\r");
  con.PushExtended(Key::Down);
  Continue();
  EXPECT_EQ(p.Ed.CursorLine, 4);
  EXPECT_EQ(p.Win.WindowDepth, 0);
  EXPECT_EQ(p.Ed.QuitFlag, 0);
  EXPECT_TRUE(Snap(p) == before);
  EXPECT_EQ(p.LoadNameItem(), "Name: SHORT.FQS   H");

  // A missing file: the same box, the key again for the editor.
  con.PushExtended(Key::AltF);
  con.Type("lynothere\r");
  con.PushExtended(Key::Up);
  Continue();
  EXPECT_EQ(p.Ed.CursorLine, 3);
  EXPECT_EQ(p.LoadNameItem(), "Name: NOTHERE.FQS H");
  EXPECT_TRUE(Snap(p) == before);

  // Stopped at its wait, the box is on screen.
  File("lynothere\r");
  EXPECT_TRUE(BoxOneShown());
}

TEST_F(SongFiles, ADirectoryIsNotAFile) {
  RunEditor();
  std::filesystem::create_directory(dir.File("SUB.FQS"));
  // Saving asks no question, and the write fails; the box takes its key.
  con.PushExtended(Key::AltF);
  con.Type("asub\r");
  con.PushExtended(Key::Down);
  Continue();
  EXPECT_EQ(p.Ed.CursorLine, 3);
  EXPECT_EQ(p.Ed.UntitledFlag, 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("SUB.FQS")));
  // Loading finds no file; the box leaves its key to the editor.
  con.PushExtended(Key::AltF);
  con.Type("lsub\r");
  con.PushExtended(Key::Down);
  Continue();
  EXPECT_EQ(p.Ed.CursorLine, 4);
  EXPECT_EQ(p.Song.LineCount, 10);
}

TEST_F(SongFiles, AFailedWriteKeepsTheOldFileAndTheSongUnsaved) {
  RunEditor();
  const Bytes old = FileOf(1, 3, {5}, 1, 1, 'o');
  int FileSystem::*seams[] = {&FileSystem::FailNextOpen, &FileSystem::FailNextWrite,
                              &FileSystem::FailNextSync, &FileSystem::FailNextClose,
                              &FileSystem::FailNextRename};
  for (auto seam : seams) {
    dir.Write("SONG.FQS", old);
    p.Ed.SavedFlag = 0;
    p.Ed.CursorLine = 3;
    const ItemText loadName = p.LoadNameItem();
    con.Files.*seam = ENOSPC;
    con.PushExtended(Key::AltF);
    con.Type("asong\ry");         // Save As over the existing file, Yes
    con.PushExtended(Key::Down);  // closes the error box and goes no further
    Continue();
    EXPECT_EQ(p.Ed.CursorLine, 3);
    EXPECT_EQ(p.Win.WindowDepth, 0);
    EXPECT_EQ(dir.Read("SONG.FQS"), old);
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"SONG.FQS"});
    EXPECT_EQ(p.Ed.SavedFlag, 0);
    EXPECT_EQ(p.Ed.UntitledFlag, 1);
    EXPECT_EQ(p.LoadNameItem(), loadName);
    // The Save File box had already taken the name tried.
    EXPECT_EQ(p.SongNameItem(), "Name: SONG.FQS    H");
    EXPECT_EQ(p.Ed.QuitFlag, 0);
  }

  // File > Save of a named song fails the same way, and the box waits for its key.
  p.Ed.UntitledFlag = 0;
  con.Files.FailNextWrite = EIO;
  File("s");
  EXPECT_TRUE(BoxOneShown());
  EXPECT_EQ(p.Ed.SavedFlag, 0);
}

TEST_F(SongFiles, AFullDiskKeepsTheOldFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
  const std::string mnt = dir.File("disk");
  std::filesystem::create_directory(mnt);
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
  struct Unmount {
    std::string Path;
    ~Unmount() { ::umount2(Path.c_str(), MNT_DETACH); }
  } unmount{mnt};

  con.Files.Dir = mnt;
  RunEditor();
  SaveAs("song");
  const Bytes old = SongFileBytes(p);
  {
    // Fill what is left of the disk.
    FILE* f = std::fopen((mnt + "/FILL").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::vector<char> block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
    }
    std::fclose(f);
  }
  p.Song.SongLength = 3000;
  p.Ed.SavedFlag = 0;
  File("s");
  EXPECT_TRUE(BoxOneShown());
  std::ifstream in(mnt + "/SONG.FQS", std::ios::binary);
  EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), old);
  EXPECT_EQ(p.Ed.SavedFlag, 0);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(mnt)) ++entries;
  EXPECT_EQ(entries, 2u);  // SONG.FQS and FILL, no temporary file left
}

TEST_F(SongFiles, OverwritingAsksWithNoPreselected) {
  dir.Write("SONG.FQS", {1, 2, 3});
  RunEditor();
  File("asong\r");
  ASSERT_EQ(p.Win.WindowDepth, 3);
  EXPECT_EQ(Row(4, 20, 54).find("File exist. Overwrite?"), 6u);
  EXPECT_EQ(AttrAt(22, 6), 0x0F);  // "No " highlighted, white on black
  EXPECT_EQ(AttrAt(23, 5), 0x47);  // "Yes" plain
}

TEST_F(SongFiles, NoKeepsTheNameAndReopensTheFileMenu) {
  dir.Write("SONG.FQS", {1, 2, 3});
  RunEditor();
  p.Ed.SavedFlag = 0;
  File("asong\r\r");
  EXPECT_EQ(dir.Read("SONG.FQS"), (Bytes{1, 2, 3}));
  EXPECT_EQ(p.SongNameItem(), "Name: NONAME.FQS  H");
  EXPECT_EQ(p.Ed.SavedFlag, 0);
  ASSERT_EQ(p.Win.WindowDepth, 1);
  EXPECT_EQ(p.Win.Top().Left, 4);  // the File menu, open again
  EXPECT_EQ(Row(3, 6, 9), "New ");
}

TEST_F(SongFiles, EscInTheQuestionReturnsToTheEditorAndYesOverwrites) {
  dir.Write("SONG.FQS", {1, 2, 3});
  RunEditor();
  File("asong\r\x1b");
  EXPECT_EQ(p.Win.WindowDepth, 0);
  EXPECT_EQ(dir.Read("SONG.FQS"), (Bytes{1, 2, 3}));
  File("asong\ry");
  EXPECT_EQ(dir.Read("SONG.FQS"), SongFileBytes(p));
  EXPECT_EQ(p.Ed.QuitFlag, 0);
  EXPECT_EQ(p.Win.WindowDepth, 0);
}

TEST_F(SongFiles, SaveOfALoadedSongAsksForANameFirstThenWritesStraightAway) {
  dir.Write("OLD.FQS", FileOf(2, 3, {5, 5}, 1, 1));
  RunEditor();
  Load("old");
  ASSERT_EQ(p.Song.LineCount, 2);
  // Untitled still: Save opens the Save File box offering the loaded name; Enter on it
  // meets the file, so the question comes; Yes.
  File("s\ry");
  EXPECT_EQ(p.Ed.UntitledFlag, 0);
  EXPECT_EQ(dir.Read("OLD.FQS"), SongFileBytes(p));

  // Named now: Save writes at once, without a question, and leaves the menus.
  p.Song.At(1, 1) = 'z';
  p.Ed.SavedFlag = 0;
  File("s");
  EXPECT_EQ(p.Win.WindowDepth, 0);
  EXPECT_EQ(p.Ed.SavedFlag, 1);
  EXPECT_EQ(dir.Read("OLD.FQS")[7 + 2], 'z');
}

}  // namespace
}  // namespace fq::test
