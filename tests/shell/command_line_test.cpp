/*
 * Checks the way from command line arguments to an opened song or an exported file.
 * ParseCommandLine turns arguments into a CommandLine or a one-line fault; ReadStartFile turns a
 * path into a StartFile, which RunProgram then opens in the editor; ExportSong does its work from
 * a CommandLine without the editor. The inputs are built in memory by SongBytes and SettingsFile,
 * or taken from the Riff text, and written to a temporary folder. Expected exports come from a
 * second route, either the editor's own Create or the core writers, so the tests compare two paths
 * and hold no stored output.
 */
#include "shell/command_line.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/midi_file.h"
#include "core/musicxml.h"
#include "core/settings.h"
#include "core/song_file.h"
#include "core/timing.h"
#include "support/fixture.h"

namespace fq::test {
namespace {

using Args = std::vector<std::string_view>;
using Bytes = std::vector<std::uint8_t>;
using Action = CommandLine::Action;

// Long options may be shortened, as --tem, --no, --exp and --he show, and options may stand before
// or after FILE. After a bare -- a dashed word is a FILE, so "-- --help" edits a song called
// --help.
TEST(CommandLineParse, TakesTheFormsOfTheUsage) {
  struct Case {
    Args In;
    Action Do;
    std::string File;
    ExportFormat Format;
    std::string Output;
    bool Mouse;
    // Beats per minute, 0 when --tempo is not given; the export then uses its default tempo.
    int Tempo;
  };
  // Both ends of the tempo range, 20 and 400, are accepted. Help and version end the parse early:
  // "--he --version" gives Help, and "--version a b" gives Version although two FILEs alone are a
  // fault.
  const Case cases[] = {
      {{}, Action::Edit, "", ExportFormat::Tab, "", true, 0},
      {{"song.fqs"}, Action::Edit, "song.fqs", ExportFormat::Tab, "", true, 0},
      {{"--no-mouse", "S"}, Action::Edit, "S", ExportFormat::Tab, "", false, 0},
      {{"--tempo=120"}, Action::Edit, "", ExportFormat::Tab, "", true, 120},
      {{"--tempo=20"}, Action::Edit, "", ExportFormat::Tab, "", true, 20},
      {{"--tempo=400"}, Action::Edit, "", ExportFormat::Tab, "", true, 400},
      {{"--tempo", "90", "S"}, Action::Edit, "S", ExportFormat::Tab, "", true, 90},
      {{"--tem=80", "--no"}, Action::Edit, "", ExportFormat::Tab, "", false, 80},
      {{"--export=tab", "-o", "-", "S"}, Action::Export, "S", ExportFormat::Tab, "-", true, 0},
      {{"--export", "midi", "S"}, Action::Export, "S", ExportFormat::Midi, "", true, 0},
      {{"S", "--export=musicxml", "-oX.XML"},
       Action::Export,
       "S",
       ExportFormat::MusicXml,
       "X.XML",
       true,
       0},
      {{"--output=o.tab", "--exp=tab", "S"},
       Action::Export,
       "S",
       ExportFormat::Tab,
       "o.tab",
       true,
       0},
      {{"--", "--help"}, Action::Edit, "--help", ExportFormat::Tab, "", true, 0},
      {{"--"}, Action::Edit, "", ExportFormat::Tab, "", true, 0},
      {{"--help"}, Action::Help, "", ExportFormat::Tab, "", true, 0},
      {{"S", "-h"}, Action::Help, "", ExportFormat::Tab, "", true, 0},
      {{"--he", "--version"}, Action::Help, "", ExportFormat::Tab, "", true, 0},
      {{"--version", "a", "b"}, Action::Version, "", ExportFormat::Tab, "", true, 0},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (auto a : c.In) shown += std::string(a) + " ";
    SCOPED_TRACE(shown);
    std::string error;
    const auto line = ParseCommandLine(c.In, &error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->Do, c.Do);
    // Help and Version rows are compared by action alone. The row "S -h" therefore lists an empty
    // File without claiming what the parser leaves there.
    if (c.Do != Action::Edit && c.Do != Action::Export) continue;
    EXPECT_EQ(line->File, c.File);
    EXPECT_EQ(line->Format, c.Format);
    EXPECT_EQ(line->Output, c.Output);
    EXPECT_EQ(line->Mouse, c.Mouse);
    EXPECT_EQ(line->Tempo, c.Tempo);
  }
}

// A failed parse gives an empty result and the whole fault text, compared to the letter, so a
// change of wording has to be made here too.
TEST(CommandLineParse, SaysWhatIsWrongInOneLine) {
  struct Case {
    Args In;
    std::string Error;
  };
  // The tempo rows sit just outside the range at 19 and 401, and add a number too large for an
  // int, a word and an empty value, which share one message. "--=x" has an empty name before the
  // equals sign, hence '--' in its fault. The escape byte's literal is split in two because a hex
  // escape would otherwise swallow the "ab" after it. The doubled backslashes in the expected
  // texts stand for a visible \x0a, not for a line feed.
  const Case cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"--=x"}, "unrecognized option '--'"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"-o"}, "option '-o' needs a value"},
      {{"--export"}, "option '--export' needs a value"},
      {{"--help=yes"}, "option '--help' takes no value"},
      {{"--export=wav", "S"}, "unknown export format 'wav' (tab, midi or musicxml)"},
      {{"--export=tab"}, "--export needs a FILE"},
      {{"-o", "x", "S"}, "-o goes with --export"},
      {{"--export=tab", "-o", "", "S"}, "-o needs a file name (- for standard output)"},
      {{"a", "b"}, "one FILE at most"},
      {{"--tempo=19"}, "--tempo '19': beats per minute, a whole number from 20 to 400"},
      {{"--tempo=401"}, "--tempo '401': beats per minute, a whole number from 20 to 400"},
      {{"--tempo=99999999999"},
       "--tempo '99999999999': beats per minute, a whole number from 20 to 400"},
      {{"--tempo=fast"}, "--tempo 'fast': beats per minute, a whole number from 20 to 400"},
      {{"--tempo="}, "--tempo '': beats per minute, a whole number from 20 to 400"},
      // What was typed shows in the fault, its control bytes escaped, so the fault stays
      // one line.
      {{"--he\nlp"}, "unrecognized option '--he\\x0alp'"},
      {{"--export=t\x1b"
        "ab",
        "S"},
       "unknown export format 't\\x1bab' (tab, midi or musicxml)"},
      {{"-\t"}, "invalid option -- '\\x09'"},
      // A fault goes before a help asked for after it.
      {{"--bogus", "--help"}, "unrecognized option '--bogus'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Error);
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.In, &error));
    EXPECT_EQ(error, c.Error);
  }
}

TEST(CommandLineText, HelpHasTheUsageAndEveryKeyWithinEightyColumns) {
  const std::string help = HelpText();
  EXPECT_TRUE(help.starts_with(UsageText()));
  EXPECT_TRUE(help.starts_with("Usage: fretquill "));
  for (const char* text : {"--export=FORMAT", "--no-mouse", "--tempo=BPM", "--version", "-o OUT",
                           "In the editor", "In the help (F1)", "Alt-X", "Shift-Ins"})
    EXPECT_NE(help.find(text), std::string::npos) << text;
  // Walks the help line by line: end is the next line feed and start moves to the byte after it. A
  // length below 80 allows 79 bytes at most, the line feed not counted.
  std::size_t start = 0;
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LT(end - start, 80u) << help.substr(start, end - start);
  EXPECT_EQ(VersionText(), "fretquill 1.0\n");
}

// A song of a few systems with notes, bars and a lyric, in the song file format.
Bytes SongBytes() {
  // The console is declared before the Program built on it, so it is destroyed after it.
  MemoryConsole con;
  auto p = std::make_unique<Program>(con);
  Song& s = p->Song;
  s.LineCount = 8;
  s.SongLength = 230;
  const std::uint8_t tunings[] = {0, 0, 5, 12, 18, 25, 15, 22};
  for (int line = 1; line <= 8; ++line) s.LineTuning[line] = tunings[line - 1];
  s.FillLines(8);
  for (int col = 3; col < 230; col += 7) s.At(3 + col % 6, col) = '0' + col % 10;
  for (int col = 20; col < 230; col += 24)
    for (int line = 3; line <= 8; ++line) s.At(line, col) = BarLineChar;
  for (int i = 0; i < 5; ++i) s.At(2, 4 + i) = static_cast<std::uint8_t>("Amaj7"[i]);
  // Cursor and view travel in the song file; the opening test expects 150 and 120 back.
  p->Ed.CursorCol = 150;
  p->Ed.ViewLeft = 120;
  return SongFileBytes(*p);
}

// Preferences far from the defaults: line width 40, page length 30, staff space 2.
Bytes SettingsFile() {
  MemoryConsole con;
  auto p = std::make_unique<Program>(con);
  // Defaults first, as the assignments below are meant to replace some of them.
  SetDefaults(*p);
  p->Prefs.LineWidth = 40;
  p->Prefs.PageLength = 30;
  p->Prefs.StaffSpace = 2;
  p->Prefs.EndWithBar = 0;
  const std::uint8_t guitar[] = {5, 12, 18, 25, 15, 22};
  for (int i = 0; i < 6; ++i) p->Song.LineTuning[4 + i] = guitar[i];
  const auto b = SettingsBytes(*p);
  return Bytes(b.begin(), b.end());
}

class StartFileTest : public ProgramTest {
 protected:
  // Reads FILE as the command line does, then runs the program until its first wait.
  int Open(const std::string& file, StartFile* f, std::string* error = nullptr) {
    std::string e;
    // With false a missing file is no fault: the status is 0 and Contents stays empty. The
    // caller's error may be null, so a local string takes the text then.
    const int status = ReadStartFile(file, false, f, error ? error : &e);
    // A refused file never reaches RunProgram, so p is as the fixture left it.
    if (status != 0) return status;
    try {
      // No keys are queued, so the first wait throws KeysExhausted. That is the normal end here,
      // and it leaves p and the screen as the user would first see them.
      RunProgram(p, f);
    } catch (const KeysExhausted&) {
    }
    return 0;
  }
};

TEST_F(StartFileTest, ASongFileOpensWithItsNameCursorAndView) {
  dir.Write("SONG.FQS", SongBytes());
  StartFile f;
  ASSERT_EQ(Open(dir.File("SONG.FQS"), &f), 0);
  EXPECT_EQ(f.Dir, dir.Path());
  // Offset 62 is screen column 63, just after the cell that holds '*' for an unsaved song. The
  // saved state is checked by SavedFlag below.
  EXPECT_EQ(Row(1).substr(62), "File: SONG.FQS    ");
  EXPECT_EQ(p.Song.LineCount, 8);
  EXPECT_EQ(p.Song.SongLength, 230);
  EXPECT_EQ(p.Ed.CursorCol, 150);
  EXPECT_EQ(p.Ed.ViewLeft, 120);
  EXPECT_EQ(Row(5, 1, 3), " e:");
  // Song column 120 is the leftmost in view and stands at screen column 4. Columns 4 to 79 are 76
  // cells, which begin at offset 119 of the line.
  EXPECT_EQ(Row(4, 4, 79), std::string(reinterpret_cast<const char*>(p.Song.Line(2)) + 119, 76));
  EXPECT_EQ(p.Ed.SavedFlag, 1);
  EXPECT_EQ(p.LoadNameItem().View(), p.SongNameItem().View());
}

// Names become upper case, lose their spaces, get .FQS when they have no extension, and have the
// part before it cut to 8 characters: LONGERNAME becomes LONGERNA.FQS. The file is found whatever
// its case, as "riff" finds RIFF.FQS.
TEST_F(StartFileTest, NamesAreFormedAsTheLoadBoxFormsThem) {
  struct Case {
    const char* OnDisk;  // nullptr: nothing there
    const char* Given;
    const char* Name;
    bool Read;
  };
  const Case cases[] = {
      {"song.fqs", "song.fqs", "SONG.FQS", true},
      {"RIFF.FQS", "riff", "RIFF.FQS", true},
      {nullptr, "new", "NEW.FQS", false},
      {nullptr, "LONGERNAME", "LONGERNA.FQS", false},
      {nullptr, "My Song.fqs", "MYSONG.FQS", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Given);
    // A folder for each row, so that no row finds a file written by an earlier one.
    TempDir d;
    if (c.OnDisk) d.Write(c.OnDisk, SongBytes());
    StartFile f;
    std::string error;
    ASSERT_EQ(ReadStartFile(d.File(c.Given), false, &f, &error), 0) << error;
    EXPECT_EQ(f.Name, c.Name);
    // Status 0 covers both a file read and a name still free; Contents tells them apart.
    EXPECT_EQ(f.Contents.has_value(), c.Read);
    EXPECT_EQ(f.Dir, d.Path());
  }
}

TEST_F(StartFileTest, ANameThatDoesNotExistIsAnEmptySongUnderThatName) {
  // The settings lie beside the song that does not exist yet, which shows that its folder is taken
  // from the path and not from a file found.
  dir.Write(SettingsFileName, SettingsFile());
  StartFile f;
  ASSERT_EQ(Open(dir.File("NEW.FQS"), &f), 0);
  EXPECT_EQ(Row(1).substr(62), "File: NEW.FQS     ");
  EXPECT_EQ(p.Prefs.LineWidth, 40) << "the settings of the song's folder are read";
  EXPECT_EQ(p.Song.SongLength, 10);
  EXPECT_EQ(Row(6, 1, 6), " e:---");
  EXPECT_FALSE(dir.Exists("NEW.FQS")) << "nothing is written until the song is saved";
}

// Status 1 means the file was read but is no song or tab; status 2 means it could not be read or
// its name cannot be a song name.
TEST_F(StartFileTest, FilesThatCannotBeOpenedAreRefused) {
  dir.WriteText("NOTES.TXT", "not a song at all\n");
  dir.WriteText("SKEW.TXT", "e|--0--|\nB|--1--|\nG|--0-------|\n");
  dir.WriteText("LONGER-NOTES.TXT", "not a song at all\n");
  dir.Write("SHORT.FQS", Bytes{6, 10});
  ::mkdir(dir.File("FOLDER.FQS").c_str(), 0755);
  struct Case {
    std::string File;
    int Status;
    std::string Error;
  };
  // ABCDEFGHIJ.FQS has 14 characters with its extension and is refused, while LONGERNAME, typed
  // without one, is cut to fit in the test above.
  const Case cases[] = {
      {dir.File("NOTES.TXT"), 1,
       "'" + dir.File("NOTES.TXT") + "' is neither a song file nor a text tab"},
      {dir.File("SHORT.FQS"), 1,
       "'" + dir.File("SHORT.FQS") + "' is neither a song file nor a text tab"},
      {dir.File("FOLDER.FQS"), 2,
       "cannot read '" + dir.File("FOLDER.FQS") + "': not a regular file"},
      {dir.Path() + "/", 2, "cannot read '" + dir.Path() + "/': not a regular file"},
      {dir.File("ABCDEFGHIJ.FQS"), 2,
       "'" + dir.File("ABCDEFGHIJ.FQS") +
           "': a song name has at most 12 characters (NAME.FQS, NAME at most 8)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    StartFile f;
    std::string error;
    EXPECT_EQ(ReadStartFile(c.File, false, &f, &error), c.Status);
    EXPECT_EQ(error, c.Error);
  }
  StartFile f;
  std::string error;
  // With true the file has to exist, so the missing name that gives an empty song elsewhere is a
  // fault here.
  EXPECT_EQ(ReadStartFile(dir.File("GONE.FQS"), true, &f, &error), 2);
  EXPECT_EQ(error, "cannot read '" + dir.File("GONE.FQS") + "': No such file or directory");
}

// The TAB text of --export=tab is the one Create > Create writes for the same song and
// settings: the editor opens the song from the command line and creates it, then the
// export writes it again, to a file, beside the song and to standard output.
TEST_F(StartFileTest, ExportWritesTheBytesCreateWrites) {
  // Both routes must read the same song and settings, since line width, page length and staff
  // space shape the text.
  dir.Write("SONG.FQS", SongBytes());
  dir.Write(SettingsFileName, SettingsFile());
  StartFile f;
  ASSERT_EQ(Open(dir.File("SONG.FQS"), &f), 0);
  // A zero byte and then a key code make an extended key, here Alt-C for the menu; the "c" picks
  // Create. The braces build the string from two characters, so the zero byte is kept.
  Keys(std::string{'\0', static_cast<char>(Key::AltC)} + "c");
  const Bytes created = dir.Read("SONG.TAB");
  // Guards against two empty results passing as equal.
  ASSERT_GT(created.size(), 1000u);
  // Without this the later read of SONG.TAB could find the editor's file in place of the export's.
  ASSERT_TRUE(std::filesystem::remove(dir.File("SONG.TAB")));

  CommandLine line;
  line.Do = Action::Export;
  line.File = dir.File("SONG.FQS");
  std::string out, error;
  line.Output = dir.File("OUT.TAB");
  ASSERT_EQ(ExportSong(line, &out, &error), 0) << error;
  EXPECT_EQ(dir.Read("OUT.TAB"), created);
  // An empty Output means beside the song, under its name with the extension of the format; "-"
  // below fills out and names no file.
  line.Output = "";
  ASSERT_EQ(ExportSong(line, &out, &error), 0) << error;
  EXPECT_EQ(dir.Read("SONG.TAB"), created);
  line.Output = "-";
  ASSERT_EQ(ExportSong(line, &out, &error), 0) << error;
  EXPECT_EQ(Bytes(out.begin(), out.end()), created);
}

TEST_F(StartFileTest, ExportFaultsGiveTheirStatus) {
  dir.Write("SONG.FQS", SongBytes());
  dir.WriteText("NOTES.TXT", "not a song\n");
  struct Case {
    ExportFormat Format;
    std::string File;
    std::string Output;
    int Status;
    std::string Error;
  };
  const Case cases[] = {
      {ExportFormat::Midi, dir.File("GONE.FQS"), "-", 2,
       "cannot read '" + dir.File("GONE.FQS") + "': No such file or directory"},
      {ExportFormat::MusicXml, dir.File("NOTES.TXT"), "", 1,
       "'" + dir.File("NOTES.TXT") + "' is neither a song file nor a text tab"},
      {ExportFormat::Tab, dir.File("GONE.FQS"), "", 2,
       "cannot read '" + dir.File("GONE.FQS") + "': No such file or directory"},
      {ExportFormat::Tab, dir.File("NOTES.TXT"), "", 1,
       "'" + dir.File("NOTES.TXT") + "' is neither a song file nor a text tab"},
      {ExportFormat::Tab, dir.File("SONG.FQS"), dir.File("NO/SUCH.TAB"), 1,
       "cannot write '" + dir.File("NO/SUCH.TAB") + "': No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Error);
    CommandLine line;
    line.Do = Action::Export;
    line.Format = c.Format;
    line.File = c.File;
    line.Output = c.Output;
    std::string out, error;
    EXPECT_EQ(ExportSong(line, &out, &error), c.Status);
    EXPECT_EQ(error, c.Error);
    // A failed export hands nothing to standard output, even when "-" was asked for.
    EXPECT_TRUE(out.empty());
  }
  // The row with an output folder that does not exist must not fall back to the name beside the
  // song.
  EXPECT_FALSE(dir.Exists("SONG.TAB"));
}

// MIDI and MusicXML: the core's writers on the song of the file, at the tempo of --tempo,
// beside the song under the TAB file's name rule or where -o says.
TEST_F(StartFileTest, ExportWritesMidiAndMusicXmlAtTheTempoGiven) {
  dir.Write("SONG.FQS", SongBytes());
  MemoryConsole mc;
  auto song = std::make_unique<Program>(mc);
  // A separate Program takes the same bytes, so the wanted output comes straight from the core
  // writers and owes nothing to ExportSong.
  ASSERT_TRUE(TakeSongFile(*song, SongBytes()));
  struct Case {
    ExportFormat Format;
    int Tempo;
    std::string Name;
    std::string Want;
  };
  const auto midi = [&](double bpm) {
    const auto b = ExportMidi(song->Song, Tempo{DefaultStepsPerBeat, bpm}, "SONG");
    return std::string(b.begin(), b.end());
  };
  const Case cases[] = {
      {ExportFormat::Midi, 0, "SONG.MID", midi(DefaultBpm)},
      {ExportFormat::Midi, 90, "SONG.MID", midi(90)},
      {ExportFormat::MusicXml, 0, "SONG.MUSICXML", ExportMusicXml(song->Song, Tempo{}, "SONG")},
      {ExportFormat::MusicXml, 200, "SONG.MUSICXML",
       ExportMusicXml(song->Song, Tempo{DefaultStepsPerBeat, 200}, "SONG")},
  };
  // Shows that the tempo changes the bytes at all; otherwise the rows at 90 would pass with
  // --tempo ignored.
  EXPECT_NE(midi(90), midi(DefaultBpm));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name + " " + std::to_string(c.Tempo));
    CommandLine line;
    line.Do = Action::Export;
    line.Format = c.Format;
    line.File = dir.File("SONG.FQS");
    line.Tempo = c.Tempo;
    std::string out, error;
    ASSERT_EQ(ExportSong(line, &out, &error), 0) << error;
    // Two rows share each file name, so the second also shows that an earlier export is replaced.
    EXPECT_EQ(dir.Read(c.Name), Bytes(c.Want.begin(), c.Want.end()));
    line.Output = "-";
    ASSERT_EQ(ExportSong(line, &out, &error), 0) << error;
    EXPECT_EQ(out, c.Want);
  }
  const Bytes written = dir.Read("SONG.MID");
  // An assertion, as begin() + 4 below is valid only with four bytes or more. MThd opens a
  // standard MIDI file.
  ASSERT_GE(written.size(), 4u);
  EXPECT_EQ(std::string(written.begin(), written.begin() + 4), "MThd");
}

constexpr std::string_view Riff =
    "Intro\n\n   Am\ne|-----0-----|\nB|---1---1---|\nG|-2-------2-|\nD|-----------|\n"
    "A|-0---------|\nE|-----------|\n";

// A text tab opens imported, unsaved, named after the file with .FQS whatever the length
// of its name; a cut one says what was cut over the tab.
TEST_F(StartFileTest, ATextTabOpensImportedUnderItsNameWithFQS) {
  dir.WriteText("my-long-riff-name.txt", Riff);
  StartFile f;
  std::string error;
  // The name before .txt has 17 characters and is cut to 8, where a song file's name of that
  // length would be refused.
  ASSERT_EQ(ReadStartFile(dir.File("my-long-riff-name.txt"), false, &f, &error), 0) << error;
  EXPECT_EQ(f.Name, "MY-LONG-.FQS");

  dir.WriteText("riff.txt", Riff);
  ASSERT_EQ(Open(dir.File("riff.txt"), &f), 0);
  // Column 62 shows '*' because an imported tab is not saved yet, in line with SavedFlag 0 below.
  EXPECT_EQ(Row(1, 62, 80), "*File: RIFF.FQS    ");
  // "Am" keeps its place over the strings: it stood over the second cell after the opening bar,
  // and the first cell is at screen column 4, so it lands on column 5.
  EXPECT_EQ(Row(3, 1, 8), "    Am  ");
  EXPECT_EQ(Row(4, 1, 16), " e:-----0-----|-");
  EXPECT_EQ(Row(9, 1, 16), " E:-----------|-");
  EXPECT_EQ(p.Ed.SavedFlag, 0);
  EXPECT_EQ(p.Ed.CursorCol, 1);
  EXPECT_EQ(p.LoadNameItem().View(), p.SongNameItem().View());
  EXPECT_FALSE(dir.Exists("RIFF.FQS")) << "nothing is written until the song is saved";
}

TEST_F(StartFileTest, ACutTabSaysSoOverTheTab) {
  // With the fret before it each string is 3101 columns long, 101 more than the song keeps.
  const std::string strings(3100, '-');
  dir.WriteText("LONG.TXT", "e|0" + strings + "\nB|1" + strings + "\nG|2" + strings + "\n");
  StartFile f;
  ASSERT_EQ(Open(dir.File("LONG.TXT"), &f), 0);
  // The box is still open, as the program stopped at its wait for a key.
  ASSERT_EQ(p.Win.WindowDepth, 1);
  EXPECT_EQ(Row(5, 22, 41), " Tab imported, but  ");
  EXPECT_EQ(Row(6, 22, 41), " columns after 3000 ");
  EXPECT_EQ(Row(3, 1, 6), " e:0--") << "the tab stands under the box";
  EXPECT_EQ(p.Song.SongLength, 3000);
}

// --export of a text tab imports it first: the headless path converts tabs. The TAB text
// is the one Create writes in the editor after opening the tab; a tab that is its own TAB
// file (riff.tab) is not written over.
// Arguments are UTF-8, as the shell hands them over, and so are the names on disk.
TEST_F(StartFileTest, NamesBeyondAsciiAreFoundAndWrittenAsTheyAreSpelt) {
  dir.WriteText("café.txt", Riff);
  StartFile f;
  std::string error;
  ASSERT_EQ(ReadStartFile(dir.File("café.txt"), true, &f, &error), 0) << error;
  ASSERT_TRUE(f.Contents.has_value());

  CommandLine line;
  line.Do = Action::Export;
  line.File = dir.File("café.txt");
  line.Output = dir.File("über.tab");
  std::string out;
  ASSERT_EQ(ExportSong(line, &out, &error), 0) << error;
  EXPECT_TRUE(dir.Exists("über.tab"));
  // The whole folder is compared, so an extra file under an upper-case or otherwise changed
  // spelling would fail here.
  EXPECT_EQ(DirEntries(dir.Path()), (std::vector<std::string>{"café.txt", "über.tab"}));

  // Code page 437 has é and ü but not 歌; this name is refused with status 1.
  line.Output = dir.File("歌.tab");
  EXPECT_EQ(ExportSong(line, &out, &error), 1);
  EXPECT_NE(error.find("cannot hold"), std::string::npos) << error;
}

TEST_F(StartFileTest, ExportOfATextTabImportsItFirst) {
  dir.WriteText("riff.txt", Riff);
  StartFile f;
  ASSERT_EQ(Open(dir.File("riff.txt"), &f), 0);
  Keys(std::string{'\0', static_cast<char>(Key::AltC)} + "c");
  const Bytes created = dir.Read("RIFF.TAB");
  ASSERT_GT(created.size(), 500u);
  // Removed so that the next read can find only what the export wrote.
  ASSERT_TRUE(std::filesystem::remove(dir.File("RIFF.TAB")));

  CommandLine line;
  line.Do = Action::Export;
  line.File = dir.File("riff.txt");
  std::string out, error;
  ASSERT_EQ(ExportSong(line, &out, &error), 0) << error;
  EXPECT_EQ(dir.Read("RIFF.TAB"), created);
  line.Format = ExportFormat::Midi;
  line.Output = "-";
  ASSERT_EQ(ExportSong(line, &out, &error), 0) << error;
  EXPECT_EQ(out.substr(0, 4), "MThd");

  // RIFF.TAB has to go before riff.tab is written, so that one file alone answers to the name in
  // either case.
  ASSERT_TRUE(std::filesystem::remove(dir.File("RIFF.TAB")));
  dir.WriteText("riff.tab", Riff);
  line.File = dir.File("riff.tab");
  line.Format = ExportFormat::Tab;
  // Both ways to the same file are refused: the empty output forms RIFF.TAB, which is riff.tab but
  // for case, and the second names it outright. The fault shows the name as formed or as given.
  for (const std::string& output : {std::string(), dir.File("riff.tab")}) {
    line.Output = output;
    EXPECT_EQ(ExportSong(line, &out, &error), 1);
    EXPECT_EQ(error, "cannot write '" + dir.File(output.empty() ? "RIFF.TAB" : "riff.tab") +
                         "': it is FILE itself (-o OUT writes elsewhere)");
    EXPECT_EQ(dir.Read("riff.tab"), Bytes(Riff.begin(), Riff.end()));
  }
}

}  // namespace
}  // namespace fq::test
