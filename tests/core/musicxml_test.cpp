/*
 * Builds small tab songs, exports them to MusicXML and checks what comes out. A table of songs
 * drives one parameterized test, which looks for exact text in the file, matches the first notes
 * of measure 1 against patterns, then hands the file to outside checkers when they are installed.
 * A further test counts the parts and tunings of a program layout. The last tests have a notation
 * program convert the export and look at the staves and notes it read; without that program they
 * are skipped. The expected durations take one tab column as one division, three to a quarter.
 */
#include "core/musicxml.h"

#include <gmock/gmock.h>

#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "commands/new_song.h"
#include "core/outside.h"
#include "core/staff.h"
#include "support/fixture.h"

namespace fq::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace Label;

// Resumes one character after each hit, so overlapping matches count too.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The note elements of a part's measure, one string each.
std::vector<std::string> NotesOf(const std::string& xml, int measure, int part = 1) {
  const std::string partStart = "<part id=\"P" + std::to_string(part) + "\">";
  std::size_t at = xml.find(partStart);
  const std::string tag = "<measure number=\"" + std::to_string(measure) + "\">";
  // Measure numbers recur in each part, so the search starts at the part's own tag. A missing part
  // leaves at as npos, and a search from npos finds nothing, so one test below covers both misses.
  at = xml.find(tag, at);
  const std::size_t end = xml.find("</measure>", at);
  std::vector<std::string> out;
  // Must come before substr, which throws when its start is npos.
  if (at == std::string::npos) return out;
  const std::string body = xml.substr(at, end - at);
  // The lazy match stops at the first closing tag, so neighbouring notes stay apart. The dot does
  // not match a line end, so a note is found only if it is written on one line.
  std::regex note("<note>.*?</note>");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), note); it != std::sregex_iterator();
       ++it)
    out.push_back(it->str());
  return out;
}

// Builds a regular expression, not XML: any number of tie elements may follow the duration, and
// anything may stand between the type and the string number. With alter 0 the octave must follow
// the step at once, so a note with an unexpected sharp or flat fails to match. Note("E", 2, 3,
// "quarter", 6, 0) asks for an E2 of three divisions on string 6, fret 0.
std::string Note(const char* step, int octave, int duration, const char* type, int string, int fret,
                 int alter = 0) {
  return std::string("<pitch><step>") + step + "</step>" +
         (alter != 0 ? "<alter>" + std::to_string(alter) + "</alter>" : "") + "<octave>" +
         std::to_string(octave) + "</octave></pitch><duration>" + std::to_string(duration) +
         "</duration>(<tie type=\"st[a-z]+\"/>)*<voice>1</voice><type>" + type +
         "</type>.*<string>" + std::to_string(string) + "</string><fret>" + std::to_string(fret) +
         "</fret>";
}

::testing::Matcher<std::string> Matches(const std::string& pattern) {
  return ::testing::ContainsRegex(pattern);
}

// One row of the table. Has and Lacks are plain text sought in the whole file, while First holds
// regular expressions matched by position, where a rest takes up a position like any other note.
struct XmlCase {
  const char* Name;
  // A function rather than a finished song, so that each song is built only when its test runs.
  std::function<std::unique_ptr<Song>()> Make;
  std::vector<std::string> Has;    // text the file holds
  std::vector<std::string> Lacks;  // text it must not hold
  std::vector<std::string> First;  // patterns of the first notes of measure 1, in order
};

// GoogleTest prints a parameter through this operator; otherwise a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const XmlCase& c) {
  return os << c.Name;
}

// The strings carry the same labels as the guitar's G, D, A and E, yet the Bass case expects the
// open E in octave 1, where the guitar cases expect octave 2. The octave thus depends on the set
// of strings, not on the label alone.
std::unique_ptr<Song> BassStaff(std::string_view e1) {
  return Staff({{Text, ""}, {G, ""}, {D, ""}, {A, ""}, {E, e1}});
}

const XmlCase XmlCases[] = {
    {"PlainFrets",
     [] {
       // Twelve columns with a fret every third one: four quarters of three divisions, a full 4/4
       // measure.
       return Guitar({"", "", "", "", "", "0--3--5--7--"});
     },
     {"<fifths>0</fifths>", "<time><beats>4</beats><beat-type>4</beat-type></time>",
      "<clef><sign>TAB</sign><line>5</line></clef>", "<staff-lines>6</staff-lines>",
      "<divisions>3</divisions>", "<part-name>Guitar</part-name>",
      "<midi-program>26</midi-program>", "<per-minute>120</per-minute>"},
     {"<rest", "<chord/>", "<tie "},
     {Note("E", 2, 3, "quarter", 6, 0), Note("G", 2, 3, "quarter", 6, 3),
      Note("A", 2, 3, "quarter", 6, 5), Note("B", 2, 3, "quarter", 6, 7)}},
    {"TwoDigitFretAndHighString",
     [] {
       // The two digits of 12 fill columns 1 and 2 but make one note. The next fret is in column
       // 4, so the first still lasts three divisions, a quarter.
       return Guitar({"12-0--", "", "", "", "", ""});
     },
     {},
     {},
     {Note("E", 5, 3, "quarter", 1, 12), Note("E", 4, 3, "quarter", 1, 0)}},
    {"ChordAcrossStrings",
     [] {
       // Five frets in column 1 sound together. The highest string is written first without a
       // chord mark, and each lower one carries it.
       return Guitar({"0--", "1--", "0--", "2--", "3--", ""});
     },
     {},
     {},
     {Note("E", 4, 3, "quarter", 1, 0), "<chord/>" + Note("C", 4, 3, "quarter", 2, 1),
      "<chord/>" + Note("G", 3, 3, "quarter", 3, 0), "<chord/>" + Note("E", 3, 3, "quarter", 4, 2),
      "<chord/>" + Note("C", 3, 3, "quarter", 5, 3)}},
    {"RestBeforeTheFirstNote",
     [] {
       // The fret is in column 5, so four columns of silence come first. They split at the beat
       // into a quarter rest of 3 and a rest of 1, and the note fills the other 2 divisions of
       // that beat. Those two are triplet values: an eighth of 1.5 and a quarter of 3, each times
       // 2/3, give 1 and 2.
       return Guitar({"", "", "", "", "", "----0--"});
     },
     {"<rest/>", "<tuplet type=\"stop\"/><technical><string>6</string><fret>0</fret>"},
     {},
     {"<rest/><duration>3</duration><voice>1</voice><type>quarter</type>",
      "<rest/><duration>1</duration><voice>1</voice><type>eighth</type><time-modification>"
      "<actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification><notations>"
      "<tuplet type=\"start\"",
      Note("E", 2, 2, "quarter", 6, 0) + ".*</note>"}},
    {"BarSplitsARingingNote",
     [] {
       // The bar takes no time: the 12 columns before it make 4/4. Fret 5 rings for five columns,
       // 7 to 11, and is split at the beat into 3 and 2. Fret 7 has only column 12 before the bar,
       // so it is tied on into measure 2.
       return Staff({{E, "0--3--5----7|--0--"}});
     },
     {"<measure number=\"2\">", "<tie type=\"start\"/>", "<tie type=\"stop\"/>",
      "<time><beats>4</beats><beat-type>4</beat-type></time>"},
     {},
     {Note("E", 2, 3, "quarter", 1, 0), Note("G", 2, 3, "quarter", 1, 3),
      Note("A", 2, 3, "quarter", 1, 5), Note("A", 2, 2, "quarter", 1, 5),
      "<tie type=\"start\"/>.*" + std::string("<fret>7</fret>")}},
    {"Bass",
     [] { return BassStaff("0--3--"); },
     {"<part-name>Bass</part-name>", "<midi-program>34</midi-program>",
      "<staff-lines>4</staff-lines>",
      "<staff-tuning line=\"1\"><tuning-step>E</tuning-step><tuning-octave>1</tuning-octave>",
      "<staff-tuning line=\"4\"><tuning-step>G</tuning-step><tuning-octave>2</tuning-octave>"},
     {},
     {Note("E", 1, 3, "quarter", 4, 0), Note("G", 1, 3, "quarter", 4, 3)}},
    {"CustomTuningHalfStepDown",
     [] {
       return Staff({{eb, ""}, {Bb, ""}, {Gb, ""}, {Db, ""}, {Ab, ""}, {Eb, "0--1--"}});
     },
     {"<staff-tuning line=\"1\"><tuning-step>E</tuning-step><tuning-alter>-1</tuning-alter>"
      "<tuning-octave>2</tuning-octave>",
      "<staff-tuning line=\"6\"><tuning-step>E</tuning-step><tuning-alter>-1</tuning-alter>"
      "<tuning-octave>4</tuning-octave>"},
     {},
     {Note("E", 2, 3, "quarter", 6, 0, -1), Note("E", 2, 3, "quarter", 6, 1)}},
    {"WordsAboveLyricsBelow",
     [] {
       // The notes start in columns 1, 4 and 7. G stands in column 5, one past the second note,
       // hence the offset of 1. The syllables begin in the notes' own columns, and the last one
       // shows that markup characters are escaped.
       return Guitar({"", "", "", "", "", "0--3--5--"}, "Am  G", "la lo <&");
     },
     {"<direction placement=\"above\"><direction-type><words>Am</words></direction-type>"
      "</direction>",
      "<words>G</words></direction-type><offset>1</offset>"},
     {},
     {Note("E", 2, 3, "quarter", 6, 0) +
          ".*<lyric number=\"1\"><syllabic>single</syllabic><text>la</text></lyric>",
      "<text>lo</text>", "<text>&lt;&amp;</text>"}},
    {"TwoGuitarsAreTwoParts",
     [] {
       // The text line between the two groups of strings splits them into two parts, whose equal
       // names are then numbered.
       return Staff({{e, "0--"}, {B, ""}, {Text, ""}, {e, "3--"}, {B, ""}});
     },
     {"<score-part id=\"P1\"><part-name>Guitar 1</part-name>",
      "<score-part id=\"P2\"><part-name>Guitar 2</part-name>", "<part id=\"P2\">",
      "<midi-channel>3</midi-channel>"},
     {},
     {}},
    {"Slides",
     [] {
       // A slide mark with a fret on one side only becomes a scoop or a falloff; between two frets
       // it becomes a start and stop pair. The first fret is in column 3, so after the rest only
       // one division of the beat is left for it.
       return Guitar({"", "", "", "", "-/5--5/7--7\\5--5\\-", ""});
     },
     {"<scoop/>", "<falloff/>", "<slide type=\"start\" number=\"1\" line-type=\"solid\"/>",
      "<slide type=\"stop\" number=\"1\"/><technical><string>5</string><fret>7</fret>",
      "<slide type=\"stop\" number=\"2\"/><technical><string>5</string><fret>5</fret>"},
     {"<doit/>", "<plop/>"},
     {"<rest/>", Note("D", 3, 1, "eighth", 5, 5) + ".*<scoop/>"}},
    {"HammerOnPullOff",
     [] {
       // The middle fret ends the hammer-on and begins the pull-off, so it needs both a stop and a
       // start.
       return Guitar({"", "", "5h7p5-", "", "", ""});
     },
     {"<hammer-on type=\"start\" number=\"1\">H</hammer-on>",
      "<hammer-on type=\"stop\" number=\"1\"/>",
      "<pull-off type=\"start\" number=\"1\">P</pull-off>",
      "<pull-off type=\"stop\" number=\"1\"/>"},
     {},
     {}},
    {"BendReleaseWhammy",
     [] {
       // The bend amount is the target fret less the played one: 7 - 5 = 2 for the bend and 3 - 5
       // = -2 for the bar. The pre-bend starts 12 - 10 = 2 up and its release takes the same 2
       // back.
       return Guitar({"5b(7)--", "b(12)10-", "5w(3)--", "", "", ""});
     },
     {"<fret>5</fret><bend><bend-alter>2</bend-alter></bend>",
      "<fret>10</fret><bend><bend-alter>2</bend-alter><pre-bend/></bend><bend><bend-alter>-2"
      "</bend-alter><release/></bend>",
      "<bend><bend-alter>-2</bend-alter><with-bar/></bend>"},
     {},
     {}},
    {"VibratoTremoloHarmonics",
     [] {
       return Guitar({"5~-----", "{5}---", "!12!--", "'5'---", "", ""});
     },
     {"<wavy-line type=\"start\" number=\"1\"/>", "<wavy-line type=\"stop\" number=\"1\"/>",
      "<tremolo type=\"single\">2</tremolo>", "<harmonic><natural/><touching-pitch/></harmonic>",
      "<harmonic><artificial/><base-pitch/></harmonic>"},
     {},
     {}},
    {"MutesAndDeadNotes",
     [] {
       // Both digits stand in column 3, so they form a chord after a rest of two columns. One
       // division ends the beat, and the chord is held through columns 4 to 6 as a quarter. The x
       // in column 7 names no fret and is written as fret 0.
       return Guitar({"", "", "", "", "l(5)----", "r(0)--x--"});
     },
     {"<words>P.M.</words></direction-type><sound><play><mute>palm</mute></play></sound>"},
     {},
     {"<rest/>", "<type>eighth</type>.*<notehead>x</notehead>.*<fret>5</fret>",
      "<chord/>" + Note("E", 2, 1, "eighth", 6, 0), Note("D", 3, 3, "quarter", 5, 5),
      "<chord/>" + Note("E", 2, 3, "quarter", 6, 0), "<notehead>x</notehead>.*<fret>0</fret>"}},
    {"TimeFromTheFirstBar",
     [] {
       // Nine columns before the first bar make three quarters, so 3/4. The bar that closes the
       // song must not open an empty third measure.
       return Staff({{E, "0--3--5--|7--8--0--|"}});
     },
     {"<time><beats>3</beats><beat-type>4</beat-type></time>", "<measure number=\"2\">"},
     {"<measure number=\"3\">"},
     {}},
    {"EmptySong",
     [] { return Guitar({}); },
     {"<rest measure=\"yes\"/><duration>1</duration>"},
     {"<pitch>"},
     {}},
};

class MusicXmlCases : public ::testing::TestWithParam<XmlCase> {};

TEST_P(MusicXmlCases, HoldTheirElements) {
  const XmlCase& c = GetParam();
  auto song = c.Make();
  const std::string xml = ExportMusicXml(*song, {}, "Case");
  // With a start position of 0, rfind can match only at the very beginning, so this tests a prefix
  // without searching the whole file.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                      "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 "
                      "Partwise//EN\" \"http://www.musicxml.org/dtds/partwise.dtd\">\n"
                      "<score-partwise version=\"4.0\">\n",
                      0),
            0u);
  for (const auto& s : c.Has) EXPECT_THAT(xml, HasSubstr(s));
  for (const auto& s : c.Lacks) EXPECT_THAT(xml, Not(HasSubstr(s)));
  const std::vector<std::string> notes = NotesOf(xml, 1);
  // Stops the test before the loop could index past the notes. More notes than patterns are fine,
  // as the patterns cover only the beginning.
  ASSERT_GE(notes.size(), c.First.size()) << xml;
  for (std::size_t i = 0; i < c.First.size(); ++i)
    EXPECT_THAT(notes[i], Matches(c.First[i])) << "note " << i + 1;

  // Outside checks: well-formed for xmllint, and every pitch is its string's tuning plus
  // its fret, every full measure as long as its time signature.
  TempDir dir;
  const std::string path = dir.File("song.musicxml");
  WriteBytes(path, std::vector<std::uint8_t>(xml.begin(), xml.end()));
  std::string out;
  // Without the tool the check is left out and the text checks above stand alone.
  if (Installed("xmllint")) {
    EXPECT_EQ(RunCommand("xmllint --noout " + path, &out), 0) << out;
  }
  if (Installed("python3")) {
    ASSERT_EQ(RunCommand("python3 " FQ_TESTS_DIR "/core/check_musicxml.py " + path, &out), 0)
        << out;
    EXPECT_THAT(out, HasSubstr("\nok\n")) << out;
    std::istringstream lines(out);
    std::vector<std::string> measures;
    for (std::string l; std::getline(lines, l);)
      if (l.rfind("measure ", 0) == 0) measures.push_back(l);
    // Stops one short because each measure is judged by the line after it. The last line has no
    // successor and ends its part anyway. Writing i + 1 on the left keeps an empty list from
    // wrapping below zero.
    for (std::size_t i = 0; i + 1 < measures.size(); ++i) {
      std::istringstream w(measures[i]);
      std::string word, part, number;
      int sum = 0, length = 0;
      // A line reads as the word measure, the part, its number, the summed durations and the
      // length due. The part is sought below with a space on each side, so that P1 does not match
      // P10.
      w >> word >> part >> number >> sum >> length;
      // The last measure of each part may be short.
      const bool lastOfPart = measures[i + 1].find(" " + part + " ") == std::string::npos;
      if (!lastOfPart) {
        EXPECT_EQ(sum, length) << measures[i];
      }
    }
  }
}

// GoogleTest makes the row's name part of the test's name, so names must be unique and hold no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Songs, MusicXmlCases, ::testing::ValuesIn(XmlCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.Name); });

// The part list names each layout's instruments, and the staff of each says its tuning.
class MusicXmlLayouts : public ProgramTest {};

TEST_F(MusicXmlLayouts, GuitarAndBass) {
  Start();
  NewSong(p, 4);
  const std::string xml = ExportMusicXml(p.Song);
  // The space after the tag name keeps the root element, score-partwise, out of the count.
  EXPECT_EQ(Count(xml, "<score-part "), 2);
  EXPECT_THAT(xml, HasSubstr("<part-name>Guitar</part-name>"));
  EXPECT_THAT(xml, HasSubstr("<part-name>Bass</part-name>"));
  // Six guitar strings and four bass strings.
  EXPECT_EQ(Count(xml, "<staff-tuning "), 10);
  EXPECT_EQ(Count(xml, "<clef><sign>TAB</sign>"), 2);
}

// A real notation program reads the file as a tab staff with the song's tuning.
class NotationProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running.
    if (!Installed("mscore3")) GTEST_SKIP() << "mscore3 (Debian musescore3) is not installed";
  }

  // The score mscore3 makes of the song.
  std::string Convert(const Song& song) {
    const std::string in = Dir.File("song.musicxml"), out = Dir.File("song.mscx");
    const std::string xml = ExportMusicXml(song, {}, "Riff");
    WriteBytes(in, std::vector<std::uint8_t>(xml.begin(), xml.end()));
    std::string log;
    // The home and runtime directories point into the temporary one, so the user's settings play
    // no part, and the offscreen platform needs no display. A run past 120 seconds is ended by
    // timeout, whose nonzero status fails the check below.
    const int rc = RunCommand(
        "cd " + Dir.Path() + " && QT_QPA_PLATFORM=offscreen HOME=" + Dir.Path() +
            " XDG_RUNTIME_DIR=" + Dir.Path() + " timeout 120 mscore3 -o " + out + " " + in,
        &log);
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_EQ(rc, 0) << log;
    EXPECT_THAT(log, Not(HasSubstr("Error"))) << log;
    EXPECT_THAT(log, Not(HasSubstr("not a valid MusicXML file"))) << log;
    // A file that was not written reads as empty text.
    return ReadText(out);
  }

  TempDir Dir;
};

// Returns what the first group of each match captured, so the pattern needs a group.
std::vector<std::string> All(const std::string& text, const std::string& pattern) {
  std::vector<std::string> out;
  std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
       ++it)
    out.push_back((*it)[1].str());
  return out;
}

TEST_F(NotationProgram, OpensATabStaffWithTheTuning) {
  // Drop D: the low string tuned down to D2.
  auto song = Staff({{Text, "D5"},
                     {e, "------------"},
                     {B, "------------"},
                     {G, "------2-----"},
                     {D, "------------"},
                     {A, "------------"},
                     {D, "0--2--3--5--"}});
  const std::string mscx = Convert(*song);
  // Has to stop here on empty text, or the substr below would throw.
  ASSERT_FALSE(mscx.empty());
  EXPECT_THAT(mscx, HasSubstr("<StaffType group=\"tablature\">"));
  EXPECT_THAT(All(mscx, "<lines>(\\d+)</lines>"), ::testing::Contains("6"));
  // String data from the lowest string up.
  const std::string strings = mscx.substr(mscx.find("<StringData>"),
                                          mscx.find("</StringData>") - mscx.find("<StringData>"));
  // MIDI notes: 38 is D2, two below the usual low E of 40; the other five strings keep the
  // standard tuning.
  EXPECT_THAT(All(strings, "<string>(\\d+)</string>"),
              ::testing::ElementsAre("38", "45", "50", "55", "59", "64"));
  // The first notes: pitch, fret and string (0 the highest) as the tab says.
  const std::vector<std::string> pitches = All(mscx, "<pitch>(\\d+)</pitch>");
  const std::vector<std::string> frets = All(mscx, "<fret>(\\d+)</fret>");
  // Starting at the Note tag passes over the string elements of the tuning data. The class [\s\S]
  // also crosses line ends, which a dot would not.
  const std::vector<std::string> lines = All(mscx, "<Note>[\\s\\S]*?<string>(\\d+)</string>");
  ASSERT_GE(pitches.size(), 5u);
  // Column 7 holds two frets, listed from the lower string up: 38 + 3 = 41, then 55 + 2 = 57 on
  // the G string. The last note is 38 + 5 = 43.
  EXPECT_THAT(std::vector<std::string>(pitches.begin(), pitches.begin() + 5),
              ::testing::ElementsAre("38", "40", "41", "57", "43"));
  EXPECT_THAT(std::vector<std::string>(frets.begin(), frets.begin() + 5),
              ::testing::ElementsAre("0", "2", "3", "2", "5"));
  EXPECT_THAT(std::vector<std::string>(lines.begin(), lines.begin() + 5),
              ::testing::ElementsAre("5", "5", "5", "2", "5"));
}

TEST_F(NotationProgram, OpensTheBassOfGuitarAndBassAsItsOwnStaff) {
  auto song = Staff({{e, "0--"},
                     {B, ""},
                     {G, ""},
                     {D, ""},
                     {A, ""},
                     {E, ""},
                     {Text, ""},
                     {G, ""},
                     {D, ""},
                     {A, ""},
                     {E, "0--3--"}});
  const std::string mscx = Convert(*song);
  ASSERT_FALSE(mscx.empty());
  EXPECT_EQ(Count(mscx, "<StaffType group=\"tablature\">"), 2);
  // The second tuning block belongs to the bass. If there is no first block, npos + 1 wraps to 0
  // and the search fails again, which the next line catches.
  const std::size_t second = mscx.find("<StringData>", mscx.find("<StringData>") + 1);
  ASSERT_NE(second, std::string::npos);
  const std::string bass = mscx.substr(second, mscx.find("</StringData>", second) - second);
  EXPECT_THAT(All(bass, "<string>(\\d+)</string>"), ::testing::ElementsAre("28", "33", "38", "43"));
  // Fret 3 on the bass's low E: 28 + 3 = 31, an octave below the same fret on a guitar.
  EXPECT_THAT(mscx, HasSubstr("<pitch>31</pitch>"));
}

// Every technique, several at once on a seven-string guitar, passes the program's own
// check of the file against the MusicXML schema and reads without an error.
TEST_F(NotationProgram, ReadsEveryTechniqueWithoutComplaint) {
  auto song = Staff({{Text, "Am  G  C  la"},
                     {e, "5~-5~-5/7-5h7p5|5b(7)-b(12)10-|"},
                     {B, "5~-5~-7\\5-5h7--|!12!--'7'---|-"},
                     {G, "5/7-5/7-5~--5~-|l(5)-r(5)-x--|"},
                     {D, "5h7-5h7-5/7-5/7|{5}--5w(3)--|-"},
                     {A, "5~-5/7-5h7-5~--|p(5/7)-0----|"},
                     {E, "0--5~-5~-5/7-5|h7-5~-5~-5~-|"},
                     {B, "5/7-5/7-5~-5~--|5h7-5h7-5/7|-"},
                     {Text, "oh my oh my"}});
  // The main check is inside Convert, which fails on a nonzero status or an error in the log; the
  // lines below only confirm a tab staff with seven lines.
  const std::string mscx = Convert(*song);
  EXPECT_THAT(mscx, HasSubstr("<StaffType group=\"tablature\">"));
  EXPECT_THAT(All(mscx, "<lines>(\\d+)</lines>"), ::testing::Contains("7"));
}

}  // namespace
}  // namespace fq::test
