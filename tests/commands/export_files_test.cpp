/*
 * Checks that F6 and F7 in the editor write the song as MIDI and MusicXML under its own name, and
 * that a failed write names its reason and spares the old file. Keys are queued on the console and
 * Continue runs the editor until they run out, so a box with no key left for it stays on screen to
 * be read. The format and fault tables feed both the plain tests and the parameterised one, which
 * pairs each format with each fault.
 */
#include "commands/export_files.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/midi_file.h"
#include "core/musicxml.h"
#include "core/staff.h"
#include "support/fixture.h"

namespace fq::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Format {
  const char* Name;
  std::uint8_t Key;
  const char* File;
  // Calls the exporter itself, so these tests cover the song, tempo and title handed over and the
  // bytes reaching the disk, not the correctness of the format.
  std::function<Bytes(const Song&, Tempo, const std::string&)> Expected;
};
const Format Formats[] = {
    {"MIDI", Key::F(6), "RIFF.MID",
     [](const Song& s, Tempo t, const std::string& title) { return ExportMidi(s, t, title); }},
    {"MusicXML", Key::F(7), "RIFF.MUSICXML",
     [](const Song& s, Tempo t, const std::string& title) {
       const std::string text = ExportMusicXml(s, t, title);
       return Bytes(text.begin(), text.end());
     }},
};

// An odd blank goes to the right: "disk full" has 9 characters and gets 5 blanks before it and 6
// after. The text must not exceed 20 characters, since the subtraction is unsigned.
std::string Centred(std::string_view text) {
  std::string line((20 - text.size()) / 2, ' ');
  line += text;
  line.resize(20, ' ');
  return line;
}

class ExportFiles : public ProgramTest {
 public:
  // The editor on a riff saved as RIFF.FQS, the cursor on the top string.
  void OpenRiff() {
    Start();
    p.Song = *Guitar({"0--3--5--|7--5--|", "---------|------|", "---------|------|",
                      "---------|------|", "---------|------|", "---------|------|"});
    p.SongNameItem() = NameItem("RIFF.FQS");
    p.Ed.UntitledFlag = 0;
    RunEditor();
    Ext(Key::Down);
  }
  // The order is whatever the directory gives, which is enough while the caller expects a single
  // file.
  std::vector<std::string> FilesInDir() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      names.push_back(e.path().filename().string());
    return names;
  }
};

TEST_F(ExportFiles, F6AndF7WriteTheSongBesideItsFileAndSaySo) {
  OpenRiff();
  p.Tempo.Bpm = 90;
  const std::array<Cell, ScreenCols* ScreenRows> before = con.Scr.Cells();
  const std::vector<std::uint8_t> staff(&p.Song.TabGrid[0][0],
                                        &p.Song.TabGrid[0][0] + sizeof p.Song.TabGrid);
  for (const Format& f : Formats) {
    SCOPED_TRACE(f.Name);
    // The box stands until a key, which it takes: this one would have been a fret.
    con.PushExtended(f.Key);
    con.Type("7");
    Continue();
    // Only Bpm was set above, so the 3 is the tempo's other value as the program starts with it.
    // The title is the song name without its extension.
    EXPECT_EQ(dir.Read(f.File), f.Expected(p.Song, {3, 90}, "RIFF"));
    // An empty queue shows that the box took the "7"; the unchanged grid below shows that it did
    // not also become a fret.
    EXPECT_EQ(con.QueuedKeys(), 0u);
    EXPECT_EQ(p.Win.WindowDepth, 0);
    EXPECT_EQ(con.Scr.Cells(), before);
    EXPECT_EQ(std::vector<std::uint8_t>(&p.Song.TabGrid[0][0],
                                        &p.Song.TabGrid[0][0] + sizeof p.Song.TabGrid),
              staff);
    EXPECT_EQ(p.Ed.SavedFlag, 1);
  }
  // The box while it stands; writing again replaces the file.
  dir.WriteText("RIFF.MID", "old");
  // No key follows this time, so the run stops with the box still open.
  con.PushExtended(Key::F(6));
  Continue();
  ASSERT_EQ(p.Win.WindowDepth, 1);
  EXPECT_EQ(Row(5, 22, 41), "    Song written as ");
  EXPECT_EQ(Row(6, 22, 41), Centred("RIFF.MID"));
  EXPECT_EQ(AttrAt(22, 5), MakeAttr(Colour::White, Colour::Red));
  EXPECT_EQ(dir.Read("RIFF.MID"), Formats[0].Expected(p.Song, {3, 90}, "RIFF"));
}

TEST_F(ExportFiles, AnUntitledSongIsWrittenAsNonameWithoutATitle) {
  Start();
  p.Song = *Guitar({"0--3--5--"});
  RunEditor();
  con.PushExtended(Key::F(6));
  con.Type("x");
  con.PushExtended(Key::F(7));
  con.Type("x");
  Continue();
  EXPECT_EQ(con.QueuedKeys(), 0u);
  // NONAME serves only as the file name; the title passed on is empty.
  EXPECT_EQ(dir.Read("NONAME.MID"), Formats[0].Expected(p.Song, {}, ""));
  EXPECT_EQ(dir.Read("NONAME.MUSICXML"), Formats[1].Expected(p.Song, {}, ""));
}

struct Fault {
  const char* Name;
  // Arms a single failure in the program's file system, at the step the row names.
  void (*Set)(FileSystem&);
  const char* Reason;
};
const Fault Faults[] = {
    {"open", [](FileSystem& f) { f.FailNextOpen = EACCES; }, "permission denied"},
    {"write", [](FileSystem& f) { f.FailNextWrite = ENOSPC; }, "disk full"},
    {"flush", [](FileSystem& f) { f.FailNextSync = EIO; }, "disk failure"},
    {"rename", [](FileSystem& f) { f.FailNextRename = EROFS; }, "read-only disk"},
};

class FailedExports : public ExportFiles,
                      public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(FailedExports, SayWhyAndLeaveTheOldFileWhole) {
  const Format& f = Formats[std::get<0>(GetParam())];
  const Fault& fault = Faults[std::get<1>(GetParam())];
  OpenRiff();
  dir.WriteText(f.File, "old");
  // Armed last, so that nothing in the set-up can use up the failure.
  fault.Set(con.Files);
  con.PushExtended(f.Key);
  Continue();
  ASSERT_EQ(p.Win.WindowDepth, 1);
  EXPECT_EQ(Row(5, 22, 41), "        Error!      ");
  EXPECT_EQ(Row(6, 22, 41), "    Cannot write    ");
  EXPECT_EQ(Row(7, 22, 41), Centred(f.File));
  EXPECT_EQ(Row(8, 22, 41), Centred(fault.Reason));
  EXPECT_EQ(AttrAt(22, 8), MakeAttr(Colour::White, Colour::Red));
  EXPECT_EQ(dir.Read(f.File), Bytes({'o', 'l', 'd'}));
  // The old file must also be the only one, so a failed export may leave no temporary file behind.
  EXPECT_EQ(FilesInDir(), std::vector<std::string>{f.File});
}

// Range excludes its end, giving 2 formats times 4 faults, or 8 tests. A row added to either table
// is not run until its range grows too.
INSTANTIATE_TEST_SUITE_P(EveryFormatAndFault, FailedExports,
                         ::testing::Combine(::testing::Range(0, 2), ::testing::Range(0, 4)),
                         [](const auto& param) {
                           // Builds names such as MIDI_open. GoogleTest accepts only letters,
                           // digits and underscores here, which limits the Name fields of both
                           // tables.
                           return std::string(Formats[std::get<0>(param.param)].Name) + "_" +
                                  Faults[std::get<1>(param.param)].Name;
                         });

TEST(WriteFaultText, EveryErrorFitsABoxLine) {
  // Goes through error numbers 1 to 133, including those with no wording of their own; 20 is the
  // inner width of the box, columns 22 to 41.
  for (int e = 1; e < 134; ++e) {
    const std::string_view text = WriteFaultText(e);
    EXPECT_FALSE(text.empty()) << e;
    EXPECT_LE(text.size(), 20u) << e;
  }
}

}  // namespace
}  // namespace fq::test
