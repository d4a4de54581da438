/*
 * Checks how TAB text is read into a staff and how that staff is put into a song. Text goes
 * through ImportTab, which gives an ImportedTab or an ImportError; Tab unwraps the result and
 * Shown turns the staff into strings that compare with literals. The OwnText tests and the random
 * round trip start from a song instead: BuildTabText writes it under the current preferences, and
 * the import has to give the same cells back. The last part takes an imported tab through
 * PutIntoSong, or through FitToStaff and then InsertColumns. Song lines, song columns and
 * LineTuning count from 1, while Lines and Rows count from 0.
 */
#include "core/tab_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/memory_console.h"
#include "core/program.h"
#include "core/tab_text.h"
#include "shell/main_sequence.h"

namespace fq {
namespace {

// Each staff line as the editor shows it: its three-character label, then its cells; a
// text line without its trailing blanks (its filler).
std::vector<std::string> Shown(const ImportedTab& tab) {
  std::vector<std::string> lines;
  for (int line = 1; line <= tab.LineCount; ++line) {
    // LineTuning is indexed by the staff line, counted from 1, and Lines by the line less 1.
    // Tuning 0 marks a text line.
    const std::uint8_t tuning = tab.LineTuning[static_cast<std::size_t>(line)];
    const auto& row = tab.Lines[static_cast<std::size_t>(line - 1)];
    std::string s(LabelOf(tuning));
    s.append(row.begin(), row.end());
    // The label of a text line is blank too, so a text line without words has no last non-blank:
    // npos + 1 wraps to 0 and the whole string is erased. Such a line is therefore compared as "".
    if (tuning == 0) s.erase(s.find_last_not_of(' ') + 1);
    lines.push_back(s);
  }
  return lines;
}

// An import error is a non-fatal failure here, and the caller goes on with an empty tab.
// ADD_FAILURE puts the error's text in the log, which says more than the mismatches that follow
// from the empty tab. The result is a copy, so it may outlive r; callers bind it to a const
// reference, which keeps the temporary alive to the end of their scope.
ImportedTab Tab(const ImportResult& r) {
  if (const auto* e = std::get_if<ImportError>(&r)) ADD_FAILURE() << e->Text();
  const auto* t = std::get_if<ImportedTab>(&r);
  return t ? *t : ImportedTab{};
}

// One text and the staff it must give. Expected is in the form of Shown, top line first, with a
// label of three characters before the cells: " e:" for a plain letter, "Eb:" or "D#:" for one
// with a sign. Name becomes the last part of the test's name, so it must be unique and hold
// letters, digits and underscores alone.
struct Fixture {
  const char* Name;
  std::string Text;
  std::vector<std::string> Expected;
};

// Lets gtest print a failing parameter by its name instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Fixture& f) {
  return os << f.Name;
}

// Takes n of 0 or more; a negative n would become a huge size in the cast.
std::string Spaces(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

// Columns of a text line are counted from where the cells of its system begin. In
// TextBetweenBlocksWithNoEmptyLine the cells begin at index 2, so the D at index 3 is cell 1 of
// the second system and, after the 6 cells of the first, cell 7 of the staff. The A lands on cell
// 12, which makes the staff 13 long: 6 + 6 + 1, and the strings get one more dash. A remark on a
// string line widens its neighbours with blanks instead, as in RepeatCountAfterTheLastBar.
const Fixture Fixtures[] = {
    {"GuitarWithChordsAboveAndLyricsBelow",
     "Intro riff\n"
     "\n"
     "   Am        G\n"
     "e|-----0-----3---|\n"
     "B|---1---1-----0-|\n"
     "G|-2-------0-----|\n"
     "D|---------------|\n"
     "A|-0-------------|\n"
     "E|---------3-----|\n"
     "   Hey there\n",
     {"    Am        G", " e:-----0-----3---|", " B:---1---1-----0-|", " G:-2-------0-----|",
      " D:---------------|", " A:-0-------------|", " E:---------3-----|", "    Hey there"}},
    {"ColonLabelsOfABass",
     "G:--------------|\n"
     "D:-----2---4----|\n"
     "A:--3-----------|\n"
     "E:------------0-|\n",
     {" G:--------------|", " D:-----2---4----|", " A:--3-----------|", " E:------------0-|"}},
    {"FlatsOfAGuitarTunedDown",
     "Eb|---3---|\nBb|---3---|\nGb|---0---|\nDb|---0---|\nAb|---2---|\nEb|---3---|\n",
     {"eb:---3---|", "Bb:---3---|", "Gb:---0---|", "Db:---0---|", "Ab:---2---|", "Eb:---3---|"}},
    {"SharpsAndAnOctave",
     "D#4|--1--|\nA#3|--1--|\nF#3|--2--|\nC#3|--3--|\n",
     {"D#:--1--|", "A#:--1--|", "F#:--2--|", "C#:--3--|"}},
    {"DoubleBarSeparatorAfterABlank",
     "e ||---0---||\nB ||---1---||\nG ||---0---||\nD ||---2---||\nA ||---3---||\nE ||-------||\n",
     {" e:---0---||", " B:---1---||", " G:---0---||", " D:---2---||", " A:---3---||",
      " E:-------||"}},
    {"SemicolonBeforeTheLabel",
     ";e |--5--7--|\n;B |--5--7--|\n;G |--6--7--|\n",
     {" e:--5--7--|", " B:--5--7--|", " G:--6--7--|"}},
    {"DashRightAfterTheLabel",
     "e-----0---\nB---1---1-\nG-2-------\n",
     {" e:-----0---", " B:---1---1-", " G:-2-------"}},
    {"NoLabelsFourStringsAreABass",
     "|-----------|\n|---2---4---|\n|-3---------|\n|-----------|\n",
     {" G:-----------|", " D:---2---4---|", " A:-3---------|", " E:-----------|"}},
    {"NoLabelsFiveStringsAreAFiveStringBass",
     "-------\n--2----\n---3---\n-0-----\n-------\n",
     {" G:-------", " D:--2----", " A:---3---", " E:-0-----", " b:-------"}},
    {"NoLabelsSixStringsNoBars",
     "-----0-----\n---1---1---\n-2-------2-\n-----------\n-0---------\n-----------\n",
     {" e:-----0-----", " B:---1---1---", " G:-2-------2-", " D:-----------", " A:-0---------",
      " E:-----------"}},
    {"NoLabelsSevenStrings",
     "--0--\n--0--\n--0--\n--2--\n--2--\n--0--\n-----\n",
     {" e:--0--", " B:--0--", " G:--0--", " D:--2--", " A:--2--", " E:--0--", " b:-----"}},
    {"StringNumbersAsLabels",
     "1|--0--|\n2|--1--|\n3|--0--|\n4|--2--|\n5|--3--|\n6|-----|\n",
     {" e:--0--|", " B:--1--|", " G:--0--|", " D:--2--|", " A:--3--|", " E:-----|"}},
    {"HiAndLoBesideTheLetter",
     "hi E|--0--|\n   B|--1--|\n   G|--0--|\n   D|--2--|\n   A|--3--|\nlo E|-----|\n",
     {" e:--0--|", " B:--1--|", " G:--0--|", " D:--2--|", " A:--3--|", " E:-----|"}},
    {"HiInBracketsAndAlone",
     "E(hi)|--0--|\nhi|--1--|\nB|--0--|\n",
     {" D:--0--|", " A:--1--|", " E:--0--|"}},
    {"UpperCaseOnlyGuitar",
     "E|--0--|\nB|--1--|\nG|--0--|\nD|--2--|\nA|--3--|\nE|-----|\n",
     {" e:--0--|", " B:--1--|", " G:--0--|", " D:--2--|", " A:--3--|", " E:-----|"}},
    {"LowerCaseOnlyGuitar",
     "e|--0--|\nb|--1--|\ng|--0--|\nd|--2--|\na|--3--|\ne|-----|\n",
     {" e:--0--|", " B:--1--|", " G:--0--|", " D:--2--|", " A:--3--|", " E:-----|"}},
    {"SevenStringsOfOneCase",
     "E|--0--|\nB|--0--|\nG|--0--|\nD|--0--|\nA|--0--|\nE|--0--|\nB|--0--|\n",
     {" e:--0--|", " B:--0--|", " G:--0--|", " D:--0--|", " A:--0--|", " E:--0--|", " b:--0--|"}},
    {"DropDGuitar",
     "e|-----|\nB|-----|\nG|-----|\nD|--0--|\nA|--0--|\nD|--0--|\n",
     {" e:-----|", " B:-----|", " G:-----|", " D:--0--|", " A:--0--|", " D:--0--|"}},
    {"DrawnWithEquals",
     "G|=======|\nD|===2===|\nA|=3=====|\nE|=======|\n",
     {" G:-------|", " D:---2---|", " A:-3-----|", " E:-------|"}},
    {"UnicodeDashes",
     "e|\u2014\u20140\u2014\u2014|\nB|\u2013\u20131\u2013\u2013|\nG|\u2012\u20120\u2012\u2012|\n",
     {" e:--0--|", " B:--1--|", " G:--0--|"}},
    {"BoxDrawnLines",
     "e\u2502\u2500\u25000\u2500\u2500\u2502\nB\u2502\u2500\u25001\u2500\u2500\u2502\n"
     "G\u2502\u2500\u25000\u2500\u2500\u2502\n",
     {" e:--0--|", " B:--1--|", " G:--0--|"}},
    {"TabsExpandedToEights",
     "\t  Am      G\n\te|---0---3---|\n\tB|---1---0---|\n\tG|---2---0---|\n",
     {"   Am      G", " e:---0---3---|", " B:---1---0---|", " G:---2---0---|"}},
    {"CrLfAndLatin1",
     "  \xC7"
     "a ira\r\ne|--0--|\r\nB|--1--|\r\nG|--2--|\r\n",
     {"   \x80"
      "a ira",
      " e:--0--|", " B:--1--|", " G:--2--|"}},
    {"Windows1252Dashes",
     "e|\x96\x96"
     "0\x97\x97|\nB|--1--|\nG|--2--|\n",
     {" e:--0--|", " B:--1--|", " G:--2--|"}},
    {"Utf8LyricsAndABom",
     "\xEF\xBB\xBF"
     "e|--0--|\nB|--1--|\nG|--2--|\n  caf\xC3\xA9 \xE2\x99\xAA\n",
     {" e:--0--|", " B:--1--|", " G:--2--|", "   caf\x82 \x0D"}},
    {"RepeatCountAfterTheLastBar",
     "e|--0--|\nB|--1--|\nG|--0--|  x3\nD|--2--|\n",
     {" e:--0--|    ", " B:--1--|    ", " G:--0--|  x3", " D:--2--|    "}},
    {"RepeatCountRightAfterTheBar",
     "e|--0--|\nB|--1--|x2\nG|--0--|\n",
     {" e:--0--|  ", " B:--1--|x2", " G:--0--|  "}},
    {"RemarkAfterTheLastBar",
     "e|--0--|\nB|--1--|\nG|--0--|  <- let ring\n",
     {" e:--0--|" + Spaces(13), " B:--1--|" + Spaces(13), " G:--0--|  <- let ring"}},
    {"LabelsAtBothEnds",
     "e|--0--|e\nB|--1--|B\nG|--2--| G\n",
     {" e:--0--|", " B:--1--|", " G:--2--|"}},
    {"RepeatCountOnTheLineAfter",
     "e|--0--|\nB|--1--|\nG|--0--|\n         (x4)\n",
     {" e:--0--|-----", " B:--1--|-----", " G:--0--|-----", "          (x4)"}},
    {"SystemsJoinedInTime",
     "   C       G\n"
     "e|---0---|---3---|\n"
     "B|---1---|---0---|\n"
     "G|---0---|---0---|\n"
     "\n"
     "e|---1---|\n"
     "B|---1---|\n"
     "G|---2---|\n"
     "  la la\n",
     {"    C       G", " e:---0---|---3---|---1---|", " B:---1---|---0---|---1---|",
      " G:---0---|---0---|---2---|", "   " + Spaces(16) + "la la"}},
    {"LabelsOnlyOnTheFirstSystem",
     "e|--0--|\nB|--1--|\nG|--2--|\n\n|--3--|\n|--4--|\n|--5--|\n",
     {" e:--0--|--3--|", " B:--1--|--4--|", " G:--2--|--5--|"}},
    {"TitleProseAndRulesSkipped",
     "Smoke Signals - Main Riff\n"
     "Tabbed by someone\n"
     "Tuning: standard (E A D G B E)\n"
     "\n"
     "---------------------------------\n"
     "e|-------------|\n"
     "B|-------------|\n"
     "G|-------7-----|\n"
     "D|---5-7---7-5-|\n"
     "A|-------------|\n"
     "E|-------------|\n"
     "---------------------------------\n"
     "\n"
     "Play it twice, then go to the chorus.\n",
     {" e:-------------|", " B:-------------|", " G:-------7-----|", " D:---5-7---7-5-|",
      " A:-------------|", " E:-------------|"}},
    {"OneLineShortByItsLastBar",
     "e|---0---|\nB|---1---\nG|---0---|\n",
     {" e:---0---|", " B:---1---|", " G:---0---|"}},
    {"OneLineShortByAFiller",
     "e|---0----\nB|---1---\nG|---0----\n",
     {" e:---0----", " B:---1----", " G:---0----"}},
    {"RhythmAboveAndPalmMutingBelow",
     " Q   E E Q\n"
     "e|---------|\n"
     "B|---------|\n"
     "G|---------|\n"
     "D|-------7-|\n"
     "A|-5-5-5---|\n"
     "E|-3-3-3---|\n"
     " PM----|\n",
     {"   Q   E E Q", " e:---------|", " B:---------|", " G:---------|", " D:-------7-|",
      " A:-5-5-5---|", " E:-3-3-3---|", "   PM----|"}},
    {"MarksKeptAsTheyAre",
     "e|--5h7p5--7b9r7--5/7\\5--7~~--x--(7)--<12>--[5]-----|\n"
     "B|--------------------------------------------------|\n"
     "G|--5b(7)--!5!--'5'--l(5)--r(5)--p(12/14)--{5}--*---|\n",
     {" e:--5h7p5--7b9r7--5/7\\5--7~~--x--(7)--<12>--[5]-----|",
      " B:--------------------------------------------------|",
      " G:--5b(7)--!5!--'5'--l(5)--r(5)--p(12/14)--{5}--*---|"}},
    {"RepeatSignsAndBarForms",
     "e|:--0--:|*|--||\nB|:--1--:|*|--||\nG|:--2--:|*|--||\n",
     {" e::--0--:|*|--||", " B::--1--:|*|--||", " G::--2--:|*|--||"}},
    {"TextBetweenBlocksWithNoEmptyLine",
     "e|--0--|\nB|--1--|\nG|--2--|\n words here\n   D    A\ne|--3--|\nB|--4--|\nG|--5--|\n",
     {"   " + Spaces(6) + " D    A", " e:--0--|--3--|-", " B:--1--|--4--|-", " G:--2--|--5--|-",
      "   words here"}},
    {"DoubleSpacedFromAWebPage",
     "Intro\n\n   Am\n\ne|--0--|\n\nB|--1--|\n\nG|--2--|\n\n\n\ne|--3--|\n\nB|--3--|\n\nG|--3--|\n",
     {"   Intro", "    Am", " e:--0--|--3--|", " B:--1--|--3--|", " G:--2--|--3--|"}},
    {"ProgramTextPastedWithoutItsHeader",
     "   Am\n"
     "e:---0---|\n"
     "B:---1---|\n"
     "G:---2---|\n"
     "D:---2---|\n"
     "A:---0---|\n"
     "E:-------|\n",
     {"    Am", " e:---0---|", " B:---1---|", " G:---2---|", " D:---2---|", " A:---0---|",
      " E:-------|"}},
};

class WildTab : public ::testing::TestWithParam<Fixture> {};

// The fixtures must come in without a note, since a note tells of something cut or left out. A
// text that is meant to lose lines or columns belongs with the TabImportCuts tests.
TEST_P(WildTab, ReadsLinesLabelsAndCells) {
  const ImportResult r = ImportTab(GetParam().Text);
  const ImportedTab& tab = Tab(r);
  EXPECT_EQ(Shown(tab), GetParam().Expected);
  EXPECT_TRUE(tab.Notes.empty());
  // Shown strips the blanks of text lines, so a row that is too short would not be seen in the
  // comparison above. This checks that the staff is a full rectangle, filler included.
  for (const auto& row : tab.Lines) EXPECT_EQ(static_cast<int>(row.size()), tab.Length);
}

// The lambda gives the suffix of the test name. Without it gtest would number the cases, and
// adding one in the middle would rename those after it.
INSTANTIATE_TEST_SUITE_P(Conventions, WildTab, ::testing::ValuesIn(Fixtures),
                         [](const auto& f) { return std::string(f.param.Name); });

struct ErrorCase {
  const char* Name;
  std::string Text;
  std::string Expected;  // ImportError::Text()
};

std::ostream& operator<<(std::ostream& os, const ErrorCase& c) {
  return os << c.Name;
}

// Six string lines from high e to low E, with the same cells on each. No empty line follows the
// block, so a caller that joins blocks adds its own "\n" between them.
std::string GuitarBlock(std::string_view cells) {
  std::string s;
  for (const char* l : {"e|", "B|", "G|", "D|", "A|", "E|"}) s.append(l).append(cells).append("\n");
  return s;
}

const ErrorCase ErrorCases[] = {
    {"EmptyText", "", "no tab found"},
    {"ProseOnly", "Verse 1\nAm  G  C\nWe were young - and so on - and on\n", "no tab found"},
    {"TwoStringsAreNoBlock", "e|--0--|\nB|--1--|\n", "no tab found"},
    {"RulesAreNoBlock", "-------\n-------\n-------\n", "no tab found"},
    {"ChordSheetWithoutTab",
     "[Verse]\nC        G\nWords of the song\n\n[Chorus]\nF   C\nMore words\n", "no tab found"},
    {"MisalignedString", "Title\n\ne|-----0-----|\nB|---1---|\nG|-----0-----|\n",
     "line 4: strings of different lengths"},
    {"MisalignedInTheThirdSystem",
     GuitarBlock("--0--|") + "\n" + GuitarBlock("--1--|") + "\n" +
         "e|--2--|\nB|--2--|\nG|--2------|\nD|--2--|\nA|--2--|\nE|--2--|\n",
     "line 17: strings of different lengths"},
    {"FirstLineIsTheOddOne", "e|--|\nB|--1--1--|\nG|--1--1--|\nD|--1--1--|\n",
     "line 1: strings of different lengths"},
    {"BlocksOfDifferentStringCounts",
     GuitarBlock("--0--|") + "\nG|--0--|\nD|--2--|\nA|--3--|\nE|-----|\n",
     "line 8: block of 4 strings, not 6"},
};

class BadTab : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(BadTab, SaysWhatAndWhere) {
  const ImportResult r = ImportTab(GetParam().Text);
  const auto* e = std::get_if<ImportError>(&r);
  // Has to be an ASSERT: the next line dereferences e, which is null when the import succeeded.
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Text(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Errors, BadTab, ::testing::ValuesIn(ErrorCases),
                         [](const auto& c) { return std::string(c.param.Name); });

// Fifty systems of 80 cells, 79 dashes and a bar, make 4000 columns. The cut at 3000 falls inside
// the 38th system, of which the first 40 cells come in.
TEST(TabImportCuts, ColumnsPast3000ComeInUpTo3000AndTheNoteSaysSo) {
  std::string text;
  const std::string cells(79, '-');
  for (int s = 0; s < 50; ++s) text += GuitarBlock(cells + "|") + "\n";
  const ImportedTab& tab = Tab(ImportTab(text));
  EXPECT_EQ(tab.Length, MaxColumns);
  // An ASSERT, so that a missing note ends the test before Notes[0] is read.
  ASSERT_EQ(tab.Notes.size(), 1u);
  EXPECT_EQ(tab.Notes[0], "columns after 3000 cut (the tab has 4000)");
  EXPECT_EQ(tab.Lines[0][79], '|');
  // The last bar before the cut: 37 whole systems end at column 2960, which is index 2959.
  EXPECT_EQ(tab.Lines[0][2959], '|');
}

// The line's own number, modulo 10, is the fret in its third cell, which shows which lines were
// kept. Sixteen strings fill the staff, so the chord line is left out as well and both notes
// appear, the one on strings first.
TEST(TabImportCuts, StringLinesPast16AreCut) {
  std::string text = "  Am\n";
  for (int i = 0; i < 18; ++i) text += "|--" + std::to_string(i % 10) + "--|\n";
  const ImportedTab& tab = Tab(ImportTab(text));
  EXPECT_EQ(tab.LineCount, 16);
  EXPECT_EQ(tab.LineTuning[1], 5);  // no room for the chord line: the strings come first
  // Row 15 is the 16th string, made with i = 15, so its fret is 15 % 10 = 5.
  EXPECT_EQ(tab.Lines[15][2], '5');
  ASSERT_EQ(tab.Notes.size(), 2u);
  EXPECT_EQ(tab.Notes[0], "string lines after the 16th cut (the tab has 18)");
  EXPECT_EQ(tab.Notes[1], "1 text line left out: the staff holds 16 lines");
}

// 4 + 10 + 4 lines are two more than the staff holds. A1 and B4 both stand four lines from the
// nearest string and are the ones to go. What is left is A2 to A4, the ten strings and B1 to B3,
// sixteen in all, with the first string at shown[3].
TEST(TabImportCuts, TextLinesFarthestFromTheStringsGoFirst) {
  std::string text = "  A1\n  A2\n  A3\n  A4\n";
  for (int i = 0; i < 10; ++i) text += "|--" + std::to_string(i) + "--|\n";
  text += "  B1\n  B2\n  B3\n  B4\n";
  const ImportedTab& tab = Tab(ImportTab(text));
  const auto shown = Shown(tab);
  ASSERT_EQ(shown.size(), 16u);
  EXPECT_EQ(shown.front(), "    A2");
  EXPECT_EQ(shown[3], " e:--0--|");
  EXPECT_EQ(shown.back(), "    B3");
  ASSERT_EQ(tab.Notes.size(), 1u);
  EXPECT_EQ(tab.Notes[0], "2 text lines left out: the staff holds 16 lines");
}

// Each "-\t" fills one tab stop of eight columns, so a line of some 200,000 characters would
// expand to about 800,000 columns. The staff must still come out at MaxColumns, with the cut as
// its single note.
TEST(TabImportCuts, AVeryLongLineTakesBoundedMemory) {
  std::string text;
  std::string body;
  for (int i = 0; i < 100000; ++i) body += "-\t";
  for (int i = 0; i < 3; ++i) text += "e|" + body + "|\n";
  const ImportedTab& tab = Tab(ImportTab(text));
  EXPECT_EQ(tab.Length, MaxColumns);
  EXPECT_EQ(tab.Notes.size(), 1u);
}

// ---------------------------------------------------------------------------------------
// The program's own TAB text

// The TAB text of a song as Create writes it (UTF-8), and the same text as code page 437
// bytes, as older TAB files hold it.
std::string BytesOf(const std::string& text) {
  // NextUtf8 moves at past the character it returns, which is why the loop has no step of its own.
  // Line ends and form feeds are copied as they are, since they lay out the text and are no cells.
  // Other characters become their code page 437 byte, or '?' when they have none. The note glyph ♪
  // has the byte 0x0D (see Utf8LyricsAndABom), so as a byte it looks like a carriage return; the
  // staffs used here do not hold it.
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const char32_t cp = NextUtf8(text, at);
    if (cp == U'\r' || cp == U'\n' || cp == U'\f')
      out += static_cast<char>(cp);
    else
      out += static_cast<char>(UnicodeToCp437(cp).value_or('?'));
  }
  return out;
}

// Gives each test a started program with a fresh song in the editor. Tests change p->Prefs and the
// staff first and then call BuildTabText, which takes both from the program.
class OwnText : public ::testing::Test {
 public:
  OwnText() : p(std::make_unique<Program>(con)) {
    StartUp(*p);
    SetUpEditor(*p);
  }

  // Replaces the top of the staff with the given lines, as pairs of tuning and cells. A '!' in the
  // cells stands for a system-break mark, so a harmonic's '!' cannot be written this way. Columns
  // after the last given cell keep the line's filler.
  void SetStaff(std::initializer_list<std::pair<std::uint8_t, std::string_view>> lines) {
    Song& s = p->Song;
    s.LineCount = static_cast<std::int16_t>(lines.size());
    int line = 0;
    for (auto [tuning, cells] : lines) {
      ++line;
      s.LineTuning[static_cast<std::size_t>(line)] = tuning;
      // After the tuning is set, because the filler depends on it: dashes on a string line, blanks
      // on a text line.
      s.FillLine(line);
      for (std::size_t i = 0; i < cells.size(); ++i)
        s.At(line, static_cast<int>(i) + 1) =
            cells[i] == '!' ? SystemBreakChar : static_cast<std::uint8_t>(cells[i]);
      // The first line sets the length outright, which drops that of the song before; later lines
      // can only raise it. The song thus ends up as long as its longest line.
      if (line == 1 || s.SongLength < static_cast<int>(cells.size()))
        s.SongLength = static_cast<std::int16_t>(cells.size());
    }
  }

  // The song's lines as Shown gives them.
  std::vector<std::string> Staff(int lineCount) const {
    // Built in the same way as in Shown, trailing blanks of text lines dropped, so that the two
    // can be compared directly. The caller passes the line count because blank text lines at the
    // bottom of the song do not come back.
    std::vector<std::string> lines;
    const Song& s = p->Song;
    for (int line = 1; line <= lineCount; ++line) {
      std::string l(LabelOf(s.LineTuning[static_cast<std::size_t>(line)]));
      l.append(reinterpret_cast<const char*>(s.Line(line)), static_cast<std::size_t>(s.SongLength));
      if (!s.IsStringLine(line)) l.erase(l.find_last_not_of(' ') + 1);
      lines.push_back(l);
    }
    return lines;
  }

  // Must stay above p: members are built in the order of their declaration, and p's initializer
  // already uses con.
  MemoryConsole con;
  std::unique_ptr<Program> p;
};

// The new song has ten lines, three of text, six strings and a last text line. The blank lines
// above the strings come back, while the one below cannot be told from the space between systems,
// which leaves nine.
TEST_F(OwnText, NewSongComesBackWithoutItsLastBlankLine) {
  const std::string text = BuildTabText(*p);
  const ImportedTab& tab = Tab(ImportTab(text));
  EXPECT_EQ(Shown(tab), Staff(9));
  EXPECT_EQ(tab.Length, 10);
  EXPECT_EQ(Shown(Tab(ImportTab(BytesOf(text)))), Staff(9));
}

// A width of 13 leaves ten cells beside the three-character label, so these 20 cells need more
// than one system. Both strings have bars at columns 3, 8, 12, 17 and 20. Where such a bar ends a
// system it belongs to the song, and dropping it as if the writer had added it would shorten the
// staff.
TEST_F(OwnText, BarsAtTheEndsOfSystemsStayCells) {
  p->Prefs.LineWidth = 13;
  SetStaff(
      {{0, "Am      G   C       "}, {5, "0-|1---|--3|--0-|--|"}, {12, "1-|1---|--0|--1-|--|"}});
  const ImportedTab& tab = Tab(ImportTab(BuildTabText(*p)));
  EXPECT_EQ(Shown(tab), Staff(3));
}

// The counterpart of the test above: here the bar at the end of a system is not a cell of the song
// and would lengthen the staff if it were kept. String lines are compared with their full length,
// so one cell too many shows up.
TEST_F(OwnText, TheBarTheWriterAddsIsDropped) {
  p->Prefs.LineWidth = 13;
  // No bars: each system ends in the bar the writer adds.
  SetStaff({{5, "0--1----3---0-----"}, {12, "1--1----0-----1---"}, {0, "  la la la   la la"}});
  EXPECT_EQ(Shown(Tab(ImportTab(BuildTabText(*p)))), Staff(3));
  // A bar on one string only: the other string's line is the longer by the bar added.
  SetStaff({{5, "0-|1----3-|-0-----"}, {12, "1--1----0-----1---"}, {0, "  la la la   la la"}});
  EXPECT_EQ(Shown(Tab(ImportTab(BuildTabText(*p)))), Staff(3));
}

// The second string is blank in columns 10 and 20, the last cells of two systems of ten, where the
// first string has a 3 and a dash. One line of each system therefore still shows the full width,
// and the blanks of the other can be restored from it. Blanks at the end of both strings at once
// would leave no trace.
TEST_F(OwnText, WithoutTheEndBarTrailingBlanksOfStringLinesComeBack) {
  p->Prefs.LineWidth = 13;
  p->Prefs.EndWithBar = 0;
  SetStaff({{5, "0- 1---- 3---0  ----"}, {12, "1- 1----0  --1  --- "}});
  const ImportedTab& tab = Tab(ImportTab(BuildTabText(*p)));
  EXPECT_EQ(Shown(tab), Staff(2));
}

// The mark in column 3 comes back as '|' on the strings and as a blank on the text line: "Am!  G"
// gives "Am   G". The columns stay where they were, so nothing after the mark moves.
TEST_F(OwnText, SystemBreaksComeBackAsBarsWithTheEndBar) {
  p->Prefs.LineWidth = 20;
  SetStaff({{0, "Am!  G"}, {5, "0-!1----------"}, {12, "1-!0----------"}});
  const ImportedTab& tab = Tab(ImportTab(BuildTabText(*p)));
  EXPECT_EQ(Shown(tab),
            (std::vector<std::string>{"   Am   G", " e:0-|1----------", " B:1-|0----------"}));
}

// With no end bar in the text the mark itself is restored, here in columns 3 and 16 of both
// strings. The check on the single cell names the expected byte on its own, apart from the
// comparison of whole lines.
TEST_F(OwnText, SystemBreaksComeBackAsMarksWithoutTheEndBar) {
  p->Prefs.LineWidth = 13;
  p->Prefs.EndWithBar = 0;
  SetStaff({{5, "0-!1---------3-!-"}, {12, "1-!0---------1-!-"}});
  const ImportedTab& tab = Tab(ImportTab(BuildTabText(*p)));
  EXPECT_EQ(Shown(tab), Staff(2));
  EXPECT_EQ(tab.Lines[0][2], SystemBreakChar);
}

TEST_F(OwnText, TwoGuitarsStayOneAboveTheOther) {
  p->Prefs.LineWidth = 30;
  Song& s = p->Song;
  s.LineCount = 16;
  const std::uint8_t guitar[] = {5, 12, 18, 25, 15, 22};
  for (int i = 0; i < 6; ++i) s.LineTuning[static_cast<std::size_t>(4 + i)] = guitar[i];
  for (int i = 0; i < 6; ++i) s.LineTuning[static_cast<std::size_t>(11 + i)] = guitar[i];
  s.FillLines(MaxLines);
  s.SongLength = 100;
  for (int col = 1; col <= 100; ++col) {
    s.At(4, col) = static_cast<std::uint8_t>('0' + col % 10);
    s.At(16, col) = static_cast<std::uint8_t>('0' + col / 10 % 10);
  }
  s.At(1, 50) = 'X';
  const ImportedTab& tab = Tab(ImportTab(BuildTabText(*p)));
  EXPECT_EQ(Shown(tab), Staff(16));
}

TEST_F(OwnText, CellsOfCodePage437ComeBackFromTheBytesAndFromUtf8) {
  // The literal is split after \x9C because a hex escape takes in as many hex digits as follow,
  // and "\x9C5" would be read as one character.
  SetStaff({{0,
             "caf\x82 \x9C"
             "5 \xE1"},
            {5, "0-\x01-3-\x7F-"}});
  // The writer puts the cells out as UTF-8, control glyphs included.
  const std::string text = BuildTabText(*p);
  EXPECT_EQ(Shown(Tab(ImportTab(text))), Staff(2));
  EXPECT_EQ(Shown(Tab(ImportTab(BytesOf(text)))), Staff(2));
}

// One changed word in the header is enough for the text to be read by the general rules. The blank
// text lines are then dropped, the writer's end bar stays as an 11th cell after the ten dashes,
// and the words below the tab are skipped. If the header ever loses "This TAB", find gives npos
// and replace throws.
TEST_F(OwnText, AnEditedHeaderReadsAsAnyTab) {
  std::string text = BuildTabText(*p);
  text.replace(text.find("This TAB"), 4, "That");
  text += "\r\nextra words\r\n";
  const ImportedTab& tab = Tab(ImportTab(text));
  EXPECT_EQ(Shown(tab),
            (std::vector<std::string>{" e:----------|", " B:----------|", " G:----------|",
                                      " D:----------|", " A:----------|", " E:----------|"}));
}

// Songs as the program's users make them, laid out with random preferences: the layouts of
// the New menu's groups, string lines of frets, marks and filler, text lines of words.
// Barred songs put a bar column at least every third of a system, two at least, and end
// on one; the others have no bar. What the TAB text cannot give back is left out of them:
// blank text lines at the bottom of the staff (they read as the space between systems),
// blanks at the end of a string line without the end bar, system-break marks, and a group
// of strings twice over (with the right gap it reads as one group in twice the systems).
struct RandomSong {
  // The order of the calls to Pick decides what a seed makes, so a call added in the middle
  // changes the songs of the existing seeds. The generator's numbers are fixed by the standard but
  // the distribution's are not: another standard library may make another song from the same seed.
  std::mt19937 Rng;
  explicit RandomSong(unsigned seed) : Rng(seed) {}

  // Both ends are included, and lo must not be greater than hi.
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng); }

  // Gives the tunings of the lines, top first: up to three text lines, then one or two string
  // groups, each followed by up to two text lines. The result has at most MaxLines entries.
  std::vector<std::uint8_t> Layout(bool oneGroup) {
    static const std::vector<std::vector<std::uint8_t>> strings = {
        {18, 25, 15, 22},        {18, 25, 15, 22, 11},         {12, 18, 25, 15, 22, 11},
        {5, 12, 18, 25, 15, 22}, {15, 22, 12, 18, 25, 15, 22}, {6, 13, 19, 26, 16, 23}};
    std::vector<std::uint8_t> layout;
    layout.resize(static_cast<std::size_t>(Pick(0, 3)), 0);
    const int groups = oneGroup ? 1 : Pick(1, 2);
    const int first = Pick(0, static_cast<int>(strings.size()) - 1);
    // A step of 1 to 5 around the six groups cannot come back to the first one, so a song never
    // has the same group twice. With first = 4 and a step of 3 it is 7 % 6 = 1.
    const int other =
        (first + Pick(1, static_cast<int>(strings.size()) - 1)) % static_cast<int>(strings.size());
    for (int g = 0; g < groups; ++g) {
      const auto& s = strings[static_cast<std::size_t>(g == 0 ? first : other)];
      // The second group is dropped when it does not fit: 3 text lines, 7 strings and 2 blanks are
      // 12, and 6 more would make 18. The first always fits, as 3 + 7 is 10.
      if (layout.size() + s.size() > MaxLines) break;
      layout.insert(layout.end(), s.begin(), s.end());
      const int blanks = std::min<int>(Pick(0, 2), MaxLines - static_cast<int>(layout.size()));
      layout.resize(layout.size() + static_cast<std::size_t>(blanks), 0);
    }
    return layout;
  }

  // Sets the preferences first and then the song, since the bar spacing follows from the line
  // width and the number of groups from StaffSpace.
  void Make(Program& p) {
    Preferences& pr = p.Prefs;
    pr.LineWidth = static_cast<std::uint8_t>(Pick(0, 3) == 0 ? Pick(10, 20) : Pick(21, 120));
    pr.PageLength = static_cast<std::uint8_t>(Pick(0, 4) == 0 ? 0 : Pick(20, 80));
    pr.StaffSpace = static_cast<std::uint8_t>(Pick(0, 9));
    pr.EndWithBar = static_cast<std::uint8_t>(Pick(0, 1));
    pr.PageBreaks = static_cast<std::uint8_t>(Pick(0, 1));
    const bool barred = Pick(0, 1) == 1;
    pr.BreakOnBar = static_cast<std::uint8_t>(barred ? 1 : Pick(0, 1));

    Song& s = p.Song;
    // Without space between staffs a single group is used, so that two groups need not be told
    // from two systems.
    const auto layout = Layout(pr.StaffSpace == 0);
    s.LineCount = static_cast<std::int16_t>(layout.size());
    // Clears the tunings of the song before, so that lines below the new layout count as text.
    // FillLines has to come after the copy because it fills by tuning.
    s.LineTuning.fill(0);
    std::copy(layout.begin(), layout.end(), s.LineTuning.begin() + 1);
    s.FillLines(MaxLines);
    const int systemWidth = pr.LineWidth - 3;
    // At most a third of the system, so that a bar falls well inside each one. The outer max
    // covers narrow lines, where a third could drop below 2; for a width of 10 it is 7 / 3 = 2.
    const int spacing = Pick(2, std::max(2, systemWidth / 3));
    int length = Pick(0, 5) == 0 ? Pick(300, MaxColumns) : Pick(1, 300);
    // Rounds down to a whole number of bars and keeps at least two, which puts a bar in the last
    // column. With a spacing of 5, a length of 13 becomes 10, and so does a length of 3.
    if (barred) length = std::max(2 * spacing, length / spacing * spacing);
    s.SongLength = static_cast<std::int16_t>(length);

    // Holds no '|' and no blank. A bar on a string therefore comes from the barred branch below,
    // and string lines cannot end in blanks that the text would lose.
    const std::string_view notes = "0123456789hpb/\\~()!'{}xrwl";
    const std::string_view words[] = {"Am",
                                      "G",
                                      "C7",
                                      "la",
                                      "oh",
                                      "caf\x82",
                                      "\x9C"
                                      "5",
                                      "na\xA4",
                                      "\xB0\xB0",
                                      "x2",
                                      "PM----",
                                      "|"};
    for (int line = 1; line <= s.LineCount; ++line) {
      if (s.IsStringLine(line)) {
        for (int col = 1; col <= length; ++col)
          if (Pick(0, 3) == 0)
            s.At(line, col) = static_cast<std::uint8_t>(
                notes[static_cast<std::size_t>(Pick(0, static_cast<int>(notes.size()) - 1))]);
      } else if (Pick(0, 2) != 0) {
        // Steps can be shorter than a word, so words may overwrite each other, and the last may
        // run past the song's length. The check on MaxColumns keeps it inside the row; cells
        // beyond SongLength are not compared.
        for (int col = 1; col <= length; col += Pick(1, 12)) {
          const auto w =
              words[static_cast<std::size_t>(Pick(0, static_cast<int>(std::size(words)) - 1))];
          for (std::size_t i = 0; i < w.size() && col + static_cast<int>(i) <= MaxColumns; ++i)
            s.At(line, col + static_cast<int>(i)) = static_cast<std::uint8_t>(w[i]);
        }
      }
    }
    // Runs last, over frets already written, so that a bar column is unbroken across the strings.
    // Text lines are left alone.
    if (barred)
      for (int col = spacing; col <= length; col += spacing)
        for (int line = 1; line <= s.LineCount; ++line)
          if (s.IsStringLine(line)) s.At(line, col) = BarLineChar;
  }
};

// The staff as it must come back: without the blank text lines at the bottom.
int LinesThatComeBack(const Song& s) {
  int last = s.LineCount;
  while (last > 1 && !s.IsStringLine(last) &&
         std::all_of(s.Line(last), s.Line(last) + s.SongLength,
                     [](std::uint8_t c) { return c == ' '; }))
    --last;
  return last;
}

TEST(OwnTextRoundTrip, RandomSongsAndSettingsComeBack) {
  for (unsigned seed = 1; seed <= 500; ++seed) {
    // Adds the seed to each failure in the loop. The same seed makes the song again, so a failing
    // one can be run alone.
    SCOPED_TRACE("seed " + std::to_string(seed));
    MemoryConsole con;
    auto p = std::make_unique<Program>(con);
    StartUp(*p);
    SetUpEditor(*p);
    RandomSong(seed).Make(*p);
    const Song& s = p->Song;
    const std::string text = BuildTabText(*p);
    for (const std::string& form : {text, BytesOf(text)}) {
      const ImportResult r = ImportTab(form);
      const ImportedTab& tab = Tab(r);
      // These ASSERTs come before the cells are read: std::equal takes as many cells from the song
      // as the row has, so lines and length must agree first. The first mismatch ends the test,
      // and later seeds are not tried.
      ASSERT_EQ(tab.LineCount, LinesThatComeBack(s));
      ASSERT_EQ(tab.Length, s.SongLength);
      EXPECT_TRUE(tab.Notes.empty());
      for (int line = 1; line <= tab.LineCount; ++line) {
        ASSERT_EQ(tab.LineTuning[static_cast<std::size_t>(line)],
                  s.LineTuning[static_cast<std::size_t>(line)])
            << "line " << line;
        const auto& row = tab.Lines[static_cast<std::size_t>(line - 1)];
        ASSERT_TRUE(std::equal(row.begin(), row.end(), s.Line(line)))
            << "line " << line << "\n"
            << std::string(row.begin(), row.end()) << "\n"
            << std::string(reinterpret_cast<const char*>(s.Line(line)),
                           static_cast<std::size_t>(s.SongLength));
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// Into the song

TEST(PutIntoSong, ReplacesLayoutCellsAndLength) {
  Song song;
  song.FillLines(MaxLines);
  // Leaves old cells on a line far below the four that the tab brings, for the last check of this
  // test.
  std::fill_n(song.Line(12), MaxColumns, 'x');
  const ImportedTab& tab = Tab(ImportTab("  Am\ne|--0--|\nB|--1--|\nG|--2--|\n"));
  PutIntoSong(tab, song);
  EXPECT_EQ(song.LineCount, 4);
  EXPECT_EQ(song.SongLength, 6);
  EXPECT_EQ(song.LineTuning[1], 0);
  EXPECT_EQ(song.LineTuning[2], 5);
  EXPECT_EQ(song.LineTuning[5], 0);
  // Eight cells are read although the tab is 6 long: the last two show that the rest of the row
  // has the filler of its new tuning, blanks here and dashes on the string line below.
  EXPECT_EQ(std::string(song.Line(1), song.Line(1) + 8), "Am      ");
  EXPECT_EQ(std::string(song.Line(2), song.Line(2) + 8), "--0--|--");
  EXPECT_EQ(song.At(12, 1), ' ');  // an old line below the tab is filled, not left over
}

// The default guitar staff: three text lines, six strings, one text line.
Song GuitarSong(std::string_view riff = "") {
  // The riff goes on all six strings alike, so a test can follow any of them. The song is at least
  // one column long, even for an empty riff.
  Song song;
  song.LineCount = 10;
  const std::uint8_t guitar[] = {5, 12, 18, 25, 15, 22};
  for (int i = 0; i < 6; ++i) song.LineTuning[static_cast<std::size_t>(4 + i)] = guitar[i];
  song.FillLines(MaxLines);
  for (int line = 4; line <= 9; ++line)
    for (std::size_t i = 0; i < riff.size(); ++i)
      song.At(line, static_cast<int>(i) + 1) = static_cast<std::uint8_t>(riff[i]);
  song.SongLength = static_cast<std::int16_t>(std::max<std::size_t>(riff.size(), 1));
  return song;
}

std::string RowText(const std::vector<std::uint8_t>& r) {
  return {r.begin(), r.end()};
}

TEST(FitToStaff, StringsToStringsAndTextAtItsDistance) {
  const ImportedTab& tab = Tab(ImportTab("  Am\ne|--0--|\nB|--1--|\nG|--2--|\n  la\n"));
  const StaffBlock block = FitToStaff(tab, GuitarSong());
  ASSERT_EQ(block.Rows.size(), 10u);
  EXPECT_EQ(RowText(block.Rows[2]), "Am    ");
  EXPECT_EQ(RowText(block.Rows[3]), "--0--|");
  EXPECT_EQ(RowText(block.Rows[5]), "--2--|");
  EXPECT_EQ(RowText(block.Rows[6]), "------");  // D: nothing from the tab
  EXPECT_EQ(RowText(block.Rows[0]), "      ");
  ASSERT_EQ(block.Notes.size(), 1u);  // the lyric line would land on the D string
  EXPECT_EQ(block.Notes[0], "1 text line had no place on the staff");
}

TEST(FitToStaff, ABassRiffFindsTheBassLines) {
  Song song = GuitarSong();
  song.LineCount = 16;
  const std::uint8_t bass[] = {18, 25, 15, 22};
  for (int i = 0; i < 4; ++i) song.LineTuning[static_cast<std::size_t>(11 + i)] = bass[i];
  const ImportedTab& tab = Tab(ImportTab("G|--0--|\nD|--2--|\nA|--3--|\nE|-----|\n"));
  const StaffBlock block = FitToStaff(tab, song);
  EXPECT_EQ(RowText(block.Rows[10]), "--0--|");
  EXPECT_EQ(RowText(block.Rows[12]), "--3--|");
  EXPECT_EQ(RowText(block.Rows[5]), "------");  // the guitar's G string keeps its filler
  EXPECT_TRUE(block.Notes.empty());
  // With the cursor on the guitar's D string, the riff goes to the guitar's lower strings.
  const StaffBlock onGuitar = FitToStaff(tab, song, 7);
  EXPECT_EQ(RowText(onGuitar.Rows[5]), "--0--|");
  EXPECT_EQ(RowText(onGuitar.Rows[10]), "------");
}

TEST(FitToStaff, MoreStringsThanTheStaffHas) {
  Song song = GuitarSong();
  const ImportedTab& tab = Tab(ImportTab("--0--\n--0--\n--0--\n--2--\n--2--\n--0--\n--x--\n"));
  const StaffBlock block = FitToStaff(tab, song);
  EXPECT_EQ(RowText(block.Rows[8]), "--0--");
  ASSERT_EQ(block.Notes.size(), 1u);
  EXPECT_EQ(block.Notes[0], "1 string line had no place on the staff");
}

// Three columns go in before column 3: "01" stays, "-0|" follows and "23456789" moves right, 13 in
// all. Strings without notes from the tab get dashes and text lines blanks, so the columns stay
// aligned over the whole staff.
TEST(InsertColumns, MovesLaterCellsRightAndLengthensTheSong) {
  Song song = GuitarSong("0123456789");
  const ImportedTab& tab = Tab(ImportTab("e|-0|\nB|-1|\nG|-2|\n"));
  const InsertOutcome out = InsertColumns(song, 3, FitToStaff(tab, song).Rows);
  EXPECT_EQ(out.Inserted, 3);
  EXPECT_EQ(out.Lost, 0);
  EXPECT_EQ(song.SongLength, 13);
  EXPECT_EQ(std::string(song.Line(4), song.Line(4) + 13), "01-0|23456789");
  EXPECT_EQ(std::string(song.Line(7), song.Line(7) + 13), "01---23456789");
  EXPECT_EQ(std::string(song.Line(1), song.Line(1) + 13), std::string(13, ' '));
}

// Column 20 lies past the ten columns of the song, so nothing has to move and the length becomes
// 20 + 3 - 1 = 22. The gap from 11 to 19 becomes part of the song.
TEST(InsertColumns, PastTheSongAndAtTheEndOfTheStaff) {
  Song song = GuitarSong("0123456789");
  const ImportedTab& tab = Tab(ImportTab("e|-0|\nB|-1|\nG|-2|\n"));
  const auto rows = FitToStaff(tab, song).Rows;
  EXPECT_EQ(InsertColumns(song, 20, rows).Lost, 0);
  EXPECT_EQ(song.SongLength, 22);
  EXPECT_EQ(song.At(4, 21), '0');

  song.SongLength = 2999;
  // From column 2999 there is room for two of the three columns. The second cell of the riff, the
  // 0, lands on column 3000, the last of the staff.
  const InsertOutcome out = InsertColumns(song, 2999, rows);
  EXPECT_EQ(out.Inserted, 2);
  EXPECT_EQ(out.Lost, 1);
  EXPECT_EQ(song.SongLength, MaxColumns);
  EXPECT_EQ(song.At(4, 3000), '0');
}

}  // namespace
}  // namespace fq
