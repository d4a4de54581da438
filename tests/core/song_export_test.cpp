/*
 * Checks the names and the contents of exported files. The first test runs song names through the
 * naming rule for both kinds of export. The second sets up a program with a song, a tempo and a
 * name, and compares its export bytes with direct calls of the two exporters, before and after the
 * song counts as titled.
 */
#include "core/song_export.h"

#include <gtest/gtest.h>

#include <string>

#include "console/memory_console.h"
#include "core/midi_file.h"
#include "core/musicxml.h"
#include "core/program.h"
#include "core/staff.h"

namespace fq::test {
namespace {

TEST(SongExport, FileNamesFollowTheTabFileRule) {
  struct Case {
    const char* Song;
    const char* Midi;
    const char* MusicXml;
  };
  // The name is cut at its first dot, then to eight characters, and an empty result becomes
  // NONAME. So A.B.C gives A, and ABCDEFGHIJ gives ABCDEFGH.
  const Case cases[] = {
      {"RIFF.FQS", "RIFF.MID", "RIFF.MUSICXML"},
      {"LONGNAME.FQS", "LONGNAME.MID", "LONGNAME.MUSICXML"},
      {"ABCDEFGHIJ", "ABCDEFGH.MID", "ABCDEFGH.MUSICXML"},
      {"A.B.C", "A.MID", "A.MUSICXML"},
      {"SONG", "SONG.MID", "SONG.MUSICXML"},
      {".FQS", "NONAME.MID", "NONAME.MUSICXML"},
      {"", "NONAME.MID", "NONAME.MUSICXML"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExportFileName(c.Song, ExportKind::Midi), c.Midi) << c.Song;
    EXPECT_EQ(ExportFileName(c.Song, ExportKind::MusicXml), c.MusicXml) << c.Song;
  }
}

// The song's name is the title only once the song has one of its own, and the program's
// tempo is the files' tempo.
TEST(SongExport, TheBytesCarryTheProgramsTempoAndTheSongsTitle) {
  MemoryConsole con;
  auto p = std::make_unique<Program>(con);
  p->Song = *Guitar({"0--3--5--"});
  p->Tempo.Bpm = 90;
  p->SongNameItem() = NameItem("RIFF.FQS");
  p->Ed.UntitledFlag = 1;
  // Only the 90 was set above; the 3 is what the program starts with.
  EXPECT_EQ(ExportBytes(*p, ExportKind::Midi), ExportMidi(p->Song, {3, 90}));
  const std::vector<std::uint8_t> untitled = ExportBytes(*p, ExportKind::MusicXml);
  EXPECT_EQ(std::string(untitled.begin(), untitled.end()).find("<work-title>"), std::string::npos);

  p->Ed.UntitledFlag = 0;
  // Clearing the flag is the only change, and the title appears without its extension.
  EXPECT_EQ(ExportBytes(*p, ExportKind::Midi), ExportMidi(p->Song, {3, 90}, "RIFF"));
  const std::vector<std::uint8_t> xml = ExportBytes(*p, ExportKind::MusicXml);
  EXPECT_EQ(std::string(xml.begin(), xml.end()), ExportMusicXml(p->Song, {3, 90}, "RIFF"));
  EXPECT_NE(std::string(xml.begin(), xml.end()).find("<work-title>RIFF</work-title>"),
            std::string::npos);
}

}  // namespace
}  // namespace fq::test
