/*
 * Checks how the 30 bytes of fquill.cfg become preferences and staff layout, and how they are
 * written back. The file is read while the program starts, so a test puts it in the scratch
 * directory first and then starts the program. Missing or unusable files must leave the defaults
 * in place, and a failed save must leave the old file as it was.
 */
#include "core/settings.h"

#include <vector>

#include "commands/settings_file.h"
#include "shell/main_sequence.h"
#include "support/fixture.h"
#include "ui/message_box.h"

namespace fq::test {
namespace {

using Settings = ProgramTest;

std::vector<std::uint8_t> FullFile() {
  std::vector<std::uint8_t> b(30, 0);
  b[0] = 100;  // line width
  b[1] = 70;   // page length
  b[2] = 0;    // end with bar
  b[3] = 1;    // break on bar
  b[4] = 0;    // page breaks
  b[5] = 3;    // staff space
  b[6] = 0;    // auto space
  b[7] = 1;    // auto brackets
  b[8] = 1;    // add space
  b[9] = 0;    // fast numbers
  b[10] = 4;   // line count
  b[11] = 0;
  b[12] = 18;  // " G:"
  b[13] = 25;  // " D:"
  b[14] = 23;  // "Eb:"
  b[26] = 7;   // line 16, beyond the count, still taken
  return b;
}

TEST_F(Settings, WithoutAFileEveryDefaultHolds) {
  Start();
  const Preferences& d = p.Prefs;
  EXPECT_EQ(p.Prefs.LineWidth, 78);
  EXPECT_EQ(p.Prefs.PageLength, 64);
  EXPECT_EQ(p.Prefs.StaffSpace, 1);
  EXPECT_EQ(p.Prefs.AddSpace, 0);
  for (auto sw :
       {d.EndWithBar, d.BreakOnBar, d.PageBreaks, d.AutoSpace, d.AutoBrackets, d.FastNumbers})
    EXPECT_EQ(sw, 1);
  EXPECT_EQ(p.Song.LineCount, 10);
  EXPECT_EQ(p.Song.SongLength, 10);
  const int tuning[17] = {0, 0, 0, 0, 5, 12, 18, 25, 15, 22, 0, 0, 0, 0, 0, 0, 0};
  for (int line = 1; line <= 16; ++line) EXPECT_EQ(p.Song.LineTuning[line], tuning[line]) << line;
  EXPECT_EQ(p.SongNameItem(), "Name: NONAME.FQS  H");
  EXPECT_EQ(Cells(4, 1, 5), "-----");
  EXPECT_EQ(Cells(3, 2996, 5), "     ");
  EXPECT_EQ(p.Song.At(11, 1), 0);  // lines above the count stay unfilled
}

TEST_F(Settings, AFullFileSetsPreferencesAndLayout) {
  dir.Write("fquill.cfg", FullFile());
  Start();
  EXPECT_EQ(p.Prefs.LineWidth, 100);
  EXPECT_EQ(p.Prefs.PageLength, 70);
  EXPECT_EQ(p.Prefs.EndWithBar, 0);
  EXPECT_EQ(p.Prefs.BreakOnBar, 1);
  EXPECT_EQ(p.Prefs.PageBreaks, 0);
  EXPECT_EQ(p.Prefs.StaffSpace, 3);
  EXPECT_EQ(p.Prefs.AutoSpace, 0);
  EXPECT_EQ(p.Prefs.AutoBrackets, 1);
  EXPECT_EQ(p.Prefs.AddSpace, 1);
  EXPECT_EQ(p.Prefs.FastNumbers, 0);
  EXPECT_EQ(p.Song.LineCount, 4);
  EXPECT_EQ(p.Song.LineTuning[4], 23);
  EXPECT_EQ(p.Song.LineTuning[5], 0);
  EXPECT_EQ(p.Song.LineTuning[16], 7);
  EXPECT_EQ(Cells(1, 1, 3), "   ");
  EXPECT_EQ(Cells(2, 1, 3), "---");
  // What the file holds is written back as it was read.
  const auto written = SettingsBytes(p);
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), FullFile());
}

// Values such as 2 and 255 count as off, and saving then writes 0, so such a byte does not survive
// a load and save unchanged.
TEST_F(Settings, ASwitchIsOnOnlyWhenItsByteIsOne) {
  auto b = FullFile();
  b[2] = 2;
  b[3] = 255;
  dir.Write("fquill.cfg", b);
  Start();
  EXPECT_EQ(p.Prefs.EndWithBar, 0);
  EXPECT_EQ(p.Prefs.BreakOnBar, 0);
  EXPECT_EQ(SettingsBytes(p)[2], 0);
}

TEST_F(Settings, SaveSettingsWritesThirtyBytes) {
  Start();
  p.Prefs.LineWidth = 100;
  p.Prefs.AddSpace = 1;
  // Cleared first, so that the exit state checked below can only come from the save.
  p.Win.MenuState = 0;
  SaveSettings(p);
  EXPECT_EQ(p.Win.MenuState, MenuStateExit);
  const std::vector<std::uint8_t> expected = {100, 64, 1,  1,  1,  1, 1, 1, 1, 1, 10, 0, 0, 0, 5,
                                              12,  18, 25, 15, 22, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0};
  EXPECT_EQ(dir.Read("fquill.cfg"), expected);
}

TEST_F(Settings, FilesTheProgramCannotTakeAreIgnoredOrClamped) {
  struct Case {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
    int LineCount;
    int LineWidth;
  };
  auto with = [](int offset, std::uint8_t value) {
    auto b = FullFile();
    b[offset] = value;
    return b;
  };
  const auto full = FullFile();
  // A wrong size or a line count outside 1 to 16 drops the whole file: the width goes back to 78
  // although the file says 100. A width that is too small is only raised to 10, and the file's
  // line count of 4 is kept.
  const Case cases[] = {
      {"short file", std::vector<std::uint8_t>(full.begin(), full.begin() + 29), 10, 78},
      {"empty file", {}, 10, 78},
      {"line count 0", with(10, 0), 10, 78},
      {"line count 17", with(10, 17), 10, 78},
      {"line width 3", with(0, 3), 4, 10},
      {"line width 9", with(0, 9), 4, 10},
  };
  for (const auto& c : cases) {
    dir.Write("fquill.cfg", c.Bytes);
    Program fresh(con);
    StartUp(fresh);
    SetUpEditor(fresh);
    EXPECT_EQ(fresh.Song.LineCount, c.LineCount) << c.Name;
    EXPECT_EQ(fresh.Prefs.LineWidth, c.LineWidth) << c.Name;
  }
  // A tuning index beyond the labels reads as a blank line.
  dir.Write("fquill.cfg", with(12, 35));
  Start();
  EXPECT_EQ(p.Song.LineTuning[2], 0);
  EXPECT_EQ(Cells(2, 1, 2), "  ");
}

TEST_F(Settings, AFailedSaveShowsTheErrorBoxAndKeepsTheOldFile) {
  dir.Write("fquill.cfg", FullFile());
  RunEditor();
  con.Files.FailNextRename = 28;  // ENOSPC
  // Queued before the save, because the error box waits for a key inside that call.
  con.Type("x");
  SaveSettings(p);
  EXPECT_EQ(con.QueuedKeys(), 0u);  // the key that closed the box was taken
  EXPECT_EQ(p.Win.WindowDepth, 0);
  EXPECT_EQ(dir.Read("fquill.cfg"), FullFile());
  EXPECT_EQ(p.Win.MenuState, MenuStateExit);
}

}  // namespace
}  // namespace fq::test
