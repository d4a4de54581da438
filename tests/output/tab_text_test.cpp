/*
 * Checks the text that BuildTabText makes of a song and what OutputTab does with it. Small staffs
 * are laid by SetStaff, turned into text, and compared byte for byte with a header and a
 * hand-written body. A full song of random cells is then taken apart again, system by system, and
 * compared with its grid. The last tests run OutputTab in its modes 1, 2 and 3 and look at the
 * files left in the directory, the boxes, the queued keys and the screen. KeysExhausted is how
 * they notice that a command waits for a key.
 */
#include "core/tab_text.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <random>
#include <utility>

#include "output/tab_output.h"
#include "support/fixture.h"
#include "ui/window_stack.h"

namespace fq::test {
namespace {

// Each text ended by CR LF; "\f" at the start of a line is the page break before it.
std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (auto l : lines) text.append(l).append("\r\n");
  return text;
}

// These are twelve lines. FullSong removes exactly that many before it reads the systems, so a
// change in their number has to be made there too.
std::string Header(std::string_view fileName) {
  return Lines({
      fileName,
      "",
      "This TAB transcription was created using FRETQUILL version 1.0",
      "Please tell us what you think of FRETQUILL and report any bugs to",
      "The FRETQUILL developers, on the project's issue tracker",
      "                    named in the README of FRETQUILL",
      "",
      "FRETQUILL is free of charge. If you find it useful and worth paying",
      "for, please consider a small contribution to its development.",
      "",
      "--------------------------------------------------------------------",
      "",
  });
}

// A system of the default guitar layout followed by its one empty line.
std::string GuitarSystem(std::string_view cells, std::string_view before = "") {
  // One system is eleven lines: three without text, six strings and two more empty ones. A "\f"
  // passed as the first argument of Lines stands in front of the first line's CR LF, so a page
  // break adds no line.
  const std::string c(cells);
  return Lines({before, "", "", "e:" + c + "|", "B:" + c + "|", "G:" + c + "|", "D:" + c + "|",
                "A:" + c + "|", "E:" + c + "|", "", ""});
}

// Tuning codes for LineTuning. Blank makes a line that is no string: it gets spaces for a label
// and no closing bar, and its trailing spaces are dropped.
constexpr std::uint8_t E = 5, B = 12, EFlat = 6, Blank = 0;

// Lays the staff line by line; '!' stands for the system-break mark. The song is as long
// as the first line.
void SetStaff(Program& p, std::initializer_list<std::pair<std::uint8_t, std::string_view>> lines) {
  Song& s = p.Song;
  s.LineCount = static_cast<std::int16_t>(lines.size());
  int line = 0;
  for (auto [tuning, cells] : lines) {
    ++line;
    s.LineTuning[line] = tuning;
    // Cells that the given text doesn't reach keep what FillLine put there. The cases that give a
    // Blank line "" rely on this and expect an empty line.
    s.FillLine(line);
    for (std::size_t i = 0; i < cells.size(); ++i)
      s.At(line, static_cast<int>(i) + 1) =
          cells[i] == '!' ? SystemBreakChar : static_cast<std::uint8_t>(cells[i]);
    if (line == 1) s.SongLength = static_cast<std::int16_t>(cells.size());
  }
}

struct TextCase {
  const char* Name;
  std::function<void(Program&)> Set;
  std::string Body;  // the text after the header
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's name instead
// of the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const TextCase& c) {
  return os << c.Name;
}

class TabTextCase : public ProgramTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TabTextCase, WholeTextIsExact) {
  Start();
  // The case changes the song after Start, so it has to set only what differs from the defaults.
  GetParam().Set(p);
  EXPECT_EQ(BuildTabText(p), Header("NONAME.TAB") + GetParam().Body);
}

std::string Repeat(char c, int n) {
  return std::string(static_cast<std::size_t>(n), c);
}

const TextCase TextCases[] = {
    {"NewSongWithDefaults", [](Program&) {}, GuitarSystem("----------", "\f")},
    {"BreakInFirstColumnOfSystem",
     [](Program& p) {
       // A system holds LineWidth - 3 cells, here 10. The first takes 0 to 9, and the next begins
       // right on the mark in column 11, so it ends with no cells at all and still prints its
       // label and bar.
       p.Prefs.LineWidth = 13;
       SetStaff(p, {{E, "0123456789!abc"}, {Blank, "ABCDEFGHIJ!   "}});
     },
     Lines({"\fe:0123456789|", "  ABCDEFGHIJ", "", "e:|", "", "", "e:abc|", "", ""})},
    {"BarInSecondColumnOnEveryStringLine",
     [](Program& p) {
       // Both strings have a bar in column 2, so the first system ends there and no second bar is
       // added. The bar in column 6 is on one string only and doesn't break the next system, which
       // runs full from column 3 to 12. The Blank line has no bar in column 2, and that doesn't
       // matter.
       p.Prefs.LineWidth = 13;
       SetStaff(p, {{E, "-|---|----xyz"}, {Blank, "ab|          "}, {B, "-|--------xyz"}});
     },
     Lines({"\fe:-|", "  ab", "B:-|", "", "e:---|----xy|", "  |", "B:--------xy|", "", "e:z|", "",
            "B:z|", ""})},
    {"BarOnlyInFirstColumnKeepsFullWidth",
     [](Program& p) {
       // Columns 1 and 11 hold the bars, each the first cell of its system. Breaking there would
       // leave a system of a lone bar, so all 10 cells are used.
       p.Prefs.LineWidth = 13;
       SetStaff(p, {{E, "|---------|---------x"}});
     },
     Lines({"\fe:|---------|", "", "e:|---------|", "", "e:x|", ""})},
    {"EndOfSongCutsPastABar",
     [](Program& p) {
       // The seven cells left fit into one system, so the bar in column 3 doesn't split them.
       p.Prefs.LineWidth = 13;
       SetStaff(p, {{E, "--|----"}});
     },
     Lines({"\fe:--|----|", ""})},
    {"LastColumnAfterSystemEndingOneShort",
     [](Program& p) {
       // The bar is the tenth cell and ends the full system itself, so no closing bar follows it.
       // Column 11 still has to get a system of its own.
       p.Prefs.LineWidth = 13;
       SetStaff(p, {{E, "---------|x"}});
     },
     Lines({"\fe:---------|", "", "e:x|", ""})},
    {"BreakOnBarOff",
     [](Program& p) {
       p.Prefs.LineWidth = 13;
       p.Prefs.BreakOnBar = 0;
       SetStaff(p, {{E, "-|-----------"}});
     },
     Lines({"\fe:-|--------|", "", "e:---|", ""})},
    {"FlatLabelWidensEveryLabel",
     [](Program& p) {
       p.Prefs.LineWidth = 13;
       SetStaff(p, {{E, "------------"}, {EFlat, "------------"}, {Blank, "x           "}});
     },
     Lines({"\f e:----------|", "eb:----------|", "   x", "", " e:--|", "eb:--|", "", ""})},
    {"SystemBreakMarksWithEndWithBar",
     [](Program& p) {
       // Column 6 is marked on both lines and ends the system. A mark on one line alone doesn't:
       // the string's in column 3 prints as a bar, the Blank line's in column 2 as a space.
       p.Prefs.LineWidth = 13;
       SetStaff(p, {{E, "--!--!-x"}, {Blank, "a!b  !  "}});
     },
     Lines({"\fe:--|--|", "  a b", "", "e:-x|", "", ""})},
    {"EndWithBarOff",
     [](Program& p) {
       p.Prefs.LineWidth = 13;
       // Without closing bars the lone mark in column 3 prints as a space, too.
       p.Prefs.EndWithBar = 0;
       SetStaff(p, {{E, "--!--!-x"}, {Blank, "a!b  !  "}});
     },
     Lines({"\fe:-- --", "  a b", "", "e:-x", "", ""})},
    {"LineWidthBelowTenActsAsTen",
     [](Program& p) {
       // Ten leaves 7 cells, so the eighth goes to a second system.
       p.Prefs.LineWidth = 0;
       SetStaff(p, {{E, "1234567x"}});
     },
     Lines({"\fe:1234567|", "", "e:x|", ""})},
    {"PageEndsWithFormFeedEvenAfterTheLastSystem",
     [](Program& p) {
       // Each system takes 3 lines: the string, the Blank line and one of staff space. Three make
       // 9 of the 10 lines and a fourth would make 12, so the page ends after every third. The
       // sixth fills the second page the same way, and its "\f" comes without a CR LF, which is
       // why it is added outside Lines.
       p.Prefs.LineWidth = 10;
       p.Prefs.PageLength = 10;
       SetStaff(p, {{E, "aaaaaaabbbbbbbcccccccdddddddeeeeeeefffffff"}, {Blank, ""}});
     },
     Lines({"\fe:aaaaaaa|", "", "", "e:bbbbbbb|", "", "", "e:ccccccc|", "", "", "\fe:ddddddd|", "",
            "", "e:eeeeeee|", "", "", "e:fffffff|", "", ""}) +
         "\f"},
    {"PageJustHoldsTheNextSystem",
     [](Program& p) {
       // Two systems of 2 lines fill the 4 exactly. The page is not ended early, and the third
       // system starts a new one.
       p.Prefs.LineWidth = 10;
       p.Prefs.PageLength = 4;
       SetStaff(p, {{E, "aaaaaaabbbbbbbc"}});
     },
     Lines({"\fe:aaaaaaa|", "", "e:bbbbbbb|", "", "\fe:c|", ""})},
    {"PageBreaksOff",
     [](Program& p) {
       p.Prefs.LineWidth = 10;
       p.Prefs.PageLength = 10;
       p.Prefs.PageBreaks = 0;
       SetStaff(p, {{E, "aaaaaaabbbbbbbcccccccdddddddeeeeeeefffffff"}, {Blank, ""}});
     },
     Lines({"e:aaaaaaa|", "", "", "e:bbbbbbb|", "", "", "e:ccccccc|", "", "", "e:ddddddd|", "", "",
            "e:eeeeeee|", "", "", "e:fffffff|", "", ""})},
    {"PageLengthZero",
     [](Program& p) {
       p.Prefs.LineWidth = 10;
       // With a length of zero the pages never fill: only the break after the header remains.
       p.Prefs.PageLength = 0;
       SetStaff(p, {{E, "aaaaaaabbbbbbbc"}});
     },
     Lines({"\fe:aaaaaaa|", "", "e:bbbbbbb|", "", "e:c|", ""})},
    {"StaffSpaceZero",
     [](Program& p) {
       p.Prefs.LineWidth = 10;
       p.Prefs.StaffSpace = 0;
       SetStaff(p, {{E, "aaaaaaabbbbbbbc"}});
     },
     Lines({"\fe:aaaaaaa|", "e:bbbbbbb|", "e:c|"})},
    {"StaffSpaceNine",
     [](Program& p) {
       p.Prefs.LineWidth = 10;
       p.Prefs.StaffSpace = 9;
       SetStaff(p, {{E, "aaaaaaab"}});
     },
     Lines({"\fe:aaaaaaa|", "", "", "", "", "", "", "", "", "",
            "e:b|",         "", "", "", "", "", "", "", "", ""})},
    {"FiveGuitarSystemsFillAPage", [](Program& p) { p.Song.SongLength = 5 * 75 + 5; },
     GuitarSystem(Repeat('-', 75), "\f") + GuitarSystem(Repeat('-', 75)) +
         GuitarSystem(Repeat('-', 75)) + GuitarSystem(Repeat('-', 75)) +
         GuitarSystem(Repeat('-', 75)) + GuitarSystem("-----", "\f")},
};

// GoogleTest accepts only letters, digits and underscores in these names, and each must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, TabTextCase, ::testing::ValuesIn(TextCases),
                         [](const auto& c) { return std::string(c.param.Name); });

TEST(TabFileName, FromTheSongName) {
  // The name is cut at its first dot, loses trailing spaces and keeps at most eight characters:
  // "ABCDEFGHI.X" gives "ABCDEFGH.TAB". If nothing is left, it becomes NONAME.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"SONG.FQS", "SONG.TAB"},     {"ABCDEFGH.FQS", "ABCDEFGH.TAB"}, {"NONAME.FQS", "NONAME.TAB"},
      {"SONG.FQS    ", "SONG.TAB"}, {"ABCDEFGHI.X", "ABCDEFGH.TAB"},  {"AB.C.D", "AB.TAB"},
      {"A           ", "A.TAB"},    {".FQS", "NONAME.TAB"},           {"", "NONAME.TAB"},
  };
  for (auto [song, tab] : cases) EXPECT_EQ(TabFileName(song), tab) << song;
}

using TabOutput = ProgramTest;

TEST_F(TabOutput, HeaderNamesTheFileOfTheSong) {
  Start();
  p.SongNameItem() = NameItem("ABCDEFGH.FQS");
  EXPECT_EQ(BuildTabText(p).substr(0, 14), "ABCDEFGH.TAB\r\n");
}

// A full staff: blank lines of letters, string lines of notes with a bar column every 20.
void FillFullSong(Program& p) {
  Song& s = p.Song;
  s.LineCount = MaxLines;
  s.SongLength = MaxColumns;
  // The fixed seed gives the same song on every run.
  std::mt19937 rng(7);
  const std::string_view notes = "-0123456789hpb/~x";
  for (int line = 1; line <= MaxLines; ++line) {
    s.LineTuning[line] = line <= 2 ? Blank : static_cast<std::uint8_t>(line * 2);
    for (int col = 1; col <= MaxColumns; ++col) {
      if (!s.IsStringLine(line))
        s.At(line, col) = static_cast<std::uint8_t>('A' + rng() % 26);
      else if (col % 20 == 0)
        s.At(line, col) = BarLineChar;
      else
        s.At(line, col) = static_cast<std::uint8_t>(notes[rng() % notes.size()]);
    }
  }
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t cr = text.find("\r\n", at);
    if (cr == std::string::npos) {
      // A last piece without CR LF is kept, so a closing "\f" shows up as a line of its own.
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, cr - at));
    at = cr + 2;
  }
  return lines;
}

// The output adds a closing bar to a string line whose system doesn't end on one. Both sides lose
// their bars before the comparison, as added ones can't be told from the song's.
std::string WithoutBars(std::string s) {
  std::erase(s, '|');
  return s;
}

class FullSong : public ProgramTest, public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(FullSong, IsOutputWhole) {
  Start();
  FillFullSong(p);
  p.Prefs.LineWidth = GetParam();
  const std::string text = BuildTabText(p);
  ASSERT_GT(text.size(), 50000u);

  std::vector<std::string> lines = SplitLines(text);
  ASSERT_GT(lines.size(), 12u);
  lines.erase(lines.begin(), lines.begin() + 12);
  if (lines.back() == "\f") lines.pop_back();  // the page may end after the last system
  // Lines count from 1, so slot 0 stays empty.
  std::string rebuilt[MaxLines + 1];
  std::size_t i = 0;
  int systems = 0;
  while (i < lines.size()) {
    for (int line = 1; line <= MaxLines; ++line, ++i) {
      ASSERT_LT(i, lines.size());
      std::string l = lines[i];
      if (!l.empty() && l[0] == '\f') l.erase(0, 1);
      ASSERT_LE(l.size(), 3u + (GetParam() - 3) + 1) << "line " << i;
      ASSERT_EQ(l.substr(0, 3), LabelOf(p.Song.LineTuning[line]).substr(0, 3));
      if (p.Song.IsStringLine(line)) {
        ASSERT_EQ(l.back(), '|');
      }
      rebuilt[line] += l.substr(3);
    }
    ASSERT_LT(i, lines.size());
    EXPECT_TRUE(lines[i] == "" || lines[i] == "\f") << lines[i];
    ++i;
    ++systems;
  }
  // A system cut early at a bar only raises the count, so the full width gives the lower bound.
  EXPECT_GE(systems, MaxColumns / (GetParam() - 3));
  for (int line = 1; line <= MaxLines; ++line) {
    const std::string grid(reinterpret_cast<const char*>(p.Song.Line(line)), MaxColumns);
    if (p.Song.IsStringLine(line))
      EXPECT_EQ(WithoutBars(rebuilt[line]), WithoutBars(grid)) << "line " << line;
    else
      EXPECT_EQ(rebuilt[line], grid) << "line " << line;
  }

  p.SongNameItem() = NameItem("FULL.FQS");
  OutputTab(p, 1);
  const auto file = dir.Read("FULL.TAB");
  // The text is built anew because the song's name, and with it the header's first line, has
  // changed since the first build.
  EXPECT_EQ(std::string(file.begin(), file.end()), BuildTabText(p));
}

INSTANTIATE_TEST_SUITE_P(LineWidths, FullSong, ::testing::Values(78, 10),
                         [](const auto& w) { return "Width" + std::to_string(int(w.param)); });

std::string ReadText(const TempDir& d, std::string_view name) {
  const auto bytes = d.Read(name);
  return {bytes.begin(), bytes.end()};
}

std::vector<std::string> DirEntries(const TempDir& d) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(d.Path()))
    names.push_back(e.path().filename().string());
  // A directory iterator gives no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

// The Create menu stands open while the command runs, as it does when chosen from it.
void OpenCreateMenu(Program& p) {
  const MenuDef& m = p.Win.MenuDefs[3];
  ASSERT_TRUE(PushWindow(p, m));
  DrawWindowFrame(p, 0, 7);
}

TEST_F(TabOutput, CreateWritesTheFileAndLeavesTheScreen) {
  RunEditor();
  OpenCreateMenu(p);
  p.SongNameItem() = NameItem("SONG.FQS");
  dir.WriteText("SONG.TAB", "an older text");
  const auto screen = con.Scr.Cells();
  // Cleared first, so that the 1 found afterwards must come from the command.
  p.Ed.RedrawFlag = 0;
  OutputTab(p, 1);
  EXPECT_EQ(ReadText(dir, "SONG.TAB"), BuildTabText(p));
  EXPECT_EQ(p.Win.MenuState, MenuStateExit);
  EXPECT_EQ(p.Win.WindowDepth, 1);
  EXPECT_EQ(p.Ed.RedrawFlag, 1);
  EXPECT_TRUE(con.Scr.Cells() == screen);
}

TEST_F(TabOutput, ViewAndPrintWriteNoFile) {
  Start();
  for (std::uint8_t mode : {2, 3}) {
    try {
      OutputTab(p, mode);
    } catch (const KeysExhausted&) {
    }
  }
  EXPECT_TRUE(DirEntries(dir).empty());
}

// Is a box with this first item at this place the top window?
bool ShowsBox(const Program& p, int left, int top, std::string_view item) {
  std::string row;
  for (std::size_t i = 0; i < item.size(); ++i)
    row += static_cast<char>(p.Con.Scr.GetCell(left + 2 + static_cast<int>(i), top + 1).Ch);
  // The depth is checked as well, since text left on the screen by a closed box would match too.
  return p.Win.WindowDepth >= 1 && row == item;
}

TEST_F(TabOutput, FailedWriteShowsBoxOneAndKeepsTheOldFile) {
  const std::function<void(FileSystem&)> faults[] = {
      [](FileSystem& f) { f.FailNextOpen = ENOSPC; },  [](FileSystem& f) { f.FailNextWrite = EIO; },
      [](FileSystem& f) { f.FailNextSync = EIO; },     [](FileSystem& f) { f.FailNextClose = EIO; },
      [](FileSystem& f) { f.FailNextRename = EROFS; },
  };
  RunEditor();
  dir.WriteText("NONAME.TAB", "an older text");
  const auto screen = con.Scr.Cells();
  for (std::size_t k = 0; k < std::size(faults); ++k) {
    SCOPED_TRACE(k);
    faults[k](con.Files);
    bool waited = false;
    try {
      OutputTab(p, 1);
    } catch (const KeysExhausted&) {
      waited = true;
      EXPECT_TRUE(ShowsBox(p, 20, 4, "      Error!      "));
    }
    EXPECT_TRUE(waited);
    // The exception left the box open, so the test closes it before the second run.
    PopWindow(p);

    // The second run has to fail as well, this time with keys waiting.
    faults[k](con.Files);
    // A key of two bytes: if the box took only one, two entries would remain in the queue instead
    // of the "x" alone.
    con.Push({0, 72});
    con.Type("x");
    OutputTab(p, 1);
    EXPECT_EQ(con.QueuedKeys(), 1u);  // the whole key that closed the box is used up
    con.ClearKeys();
    EXPECT_EQ(p.Win.MenuState, MenuStateExit);
    EXPECT_EQ(p.Win.WindowDepth, 0);
    EXPECT_TRUE(con.Scr.Cells() == screen);
    EXPECT_EQ(ReadText(dir, "NONAME.TAB"), "an older text");
    // No other file may be left behind by the failed write.
    EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"NONAME.TAB"});
  }
}

TEST_F(TabOutput, DirectoryInTheWayOfTheFileShowsBoxOne) {
  Start();
  ASSERT_EQ(::mkdir(dir.File("NONAME.TAB").c_str(), 0755), 0);
  con.Type("x");
  OutputTab(p, 1);
  EXPECT_EQ(con.QueuedKeys(), 0u);
  EXPECT_EQ(p.Win.MenuState, MenuStateExit);
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("NONAME.TAB")));
  EXPECT_EQ(DirEntries(dir), std::vector<std::string>{"NONAME.TAB"});
}

struct MemoryCase {
  std::uint8_t Mode;
  std::uint64_t Free;
  bool Short;
};

TEST_F(TabOutput, ShortMemoryShowsBoxFiveAndLeavesTheKey) {
  // The limits are 51000 bytes for mode 1 and 115000 for modes 2 and 3; one byte less brings the
  // box.
  const MemoryCase cases[] = {
      {1, 50999, true},  {1, 51000, false},  {2, 114999, true}, {2, 115000, false},
      {3, 114999, true}, {3, 115000, false}, {2, 0, true},
  };
  RunEditor();
  for (auto c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.Mode) << " free " << c.Free);
    con.FreeBytes = c.Free;
    bool box5 = false;
    try {
      OutputTab(p, c.Mode);
    } catch (const KeysExhausted&) {
      box5 = ShowsBox(p, 50, 10, "Not enough memory to");
      while (p.Win.WindowDepth > 0) PopWindow(p);
    }
    EXPECT_EQ(box5, c.Short);
    EXPECT_EQ(dir.Exists("NONAME.TAB"), c.Mode == 1 && !c.Short);
    // The next case must start without the file. Removing one that doesn't exist is no error.
    std::filesystem::remove(dir.File("NONAME.TAB"));

    if (!c.Short) continue;
    const auto screen = con.Scr.Cells();
    con.Type("q");
    OutputTab(p, c.Mode);
    // This box waits for a key but leaves it in the queue, unlike box one, which uses it up.
    EXPECT_EQ(con.QueuedKeys(), 1u);
    con.ClearKeys();
    EXPECT_EQ(p.Win.MenuState, MenuStateExit);
    EXPECT_EQ(p.Win.WindowDepth, 0);
    EXPECT_TRUE(con.Scr.Cells() == screen);
    EXPECT_FALSE(dir.Exists("NONAME.TAB"));
  }
}

}  // namespace
}  // namespace fq::test
