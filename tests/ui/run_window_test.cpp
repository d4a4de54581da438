/*
 * Drives the menus, questions, lists and input boxes with key scripts and checks the screen, the
 * window stack and the program state they leave. Most tests use a Session, which sends keys
 * through the editor as a user would; a script that ends without closing its window leaves it
 * open, and that is how its contents can be examined. DirectWindow instead calls RunWindow
 * straight over a scrambled screen, to show what a window restores. Where just the choice matters,
 * the program's dispatcher is replaced by one that records it.
 */
#include "ui/run_window.h"

#include <random>
#include <vector>

#include "support/session.h"
#include "ui/window_stack.h"

namespace fq::test {
namespace {

// MakeAttr takes the foreground first, then the background. Field doubles as the colour expected
// on the screen once the last window has closed.
constexpr std::uint8_t Normal = MakeAttr(0, 7), Hot = MakeAttr(4, 7), Bar = MakeAttr(15, 0),
                       Field = MakeAttr(7, 0), QuestionText = MakeAttr(7, 4),
                       QuestionHot = MakeAttr(14, 4), QuestionFrame = MakeAttr(15, 4);

// The attributes of n cells from col on row.
std::vector<std::uint8_t> Attrs(const Session& s, int col, int row, int n) {
  std::vector<std::uint8_t> a;
  for (int i = 0; i < n; ++i) a.push_back(s.AttrAt(col + i, row));
  return a;
}

TEST(WindowEngine, FileMenuDrawsItsItemsHotLettersAndHighlight) {
  Session s;
  s.Send({X(Key::AltF)});
  ASSERT_EQ(s.p().Win.WindowDepth, 1);
  EXPECT_EQ(s.Row(2, 4, 14), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
  // Names are padded to the longest, Save As with 7 characters. With a blank and a frame column on
  // either side that makes the 11 columns from 4 to 14.
  const char* shown[] = {"New    ", "Load   ", "Save   ", "Save As", "Exit   "};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(s.Row(3 + i, 4, 14), std::string("\xB3 ") + shown[i] + " \xB3");
  EXPECT_EQ(s.Row(8, 4, 14), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
  // New is highlighted over the width of the item, without a hot-letter colour.
  EXPECT_EQ(Attrs(s, 6, 3, 8),
            (std::vector<std::uint8_t>{Bar, Bar, Bar, Bar, Bar, Bar, Bar, Normal}));
  // Hot letters in red wherever they stand: Save As's A is 6th, Exit's x 2nd.
  EXPECT_EQ(Attrs(s, 6, 6, 7),
            (std::vector<std::uint8_t>{Normal, Normal, Normal, Normal, Normal, Hot, Normal}));
  // Exit is the fifth item, on row 2 + 5 = 7, and its text starts in column 6, so the x stands in
  // column 7.
  EXPECT_EQ(Attrs(s, 6, 7, 3), (std::vector<std::uint8_t>{Normal, Hot, Normal}));
  EXPECT_EQ(s.CharAt(7, 7), 'x');
  // The title on the bar stands out; the cursor waits in the corner.
  EXPECT_EQ(s.Row(1, 5, 8), "File");
  EXPECT_EQ(Attrs(s, 5, 1, 4), (std::vector<std::uint8_t>{Bar, Bar, Bar, Bar}));
  EXPECT_EQ(s.con.Scr.WhereX(), 1);
  EXPECT_EQ(s.con.Scr.WhereY(), 1);
}

// The engine hands a choice to whatever dispatcher the program holds; this one only
// records it, so the menus are seen apart from the commands behind them.
struct Choice {
  // The defaulted comparison lets whole lists of choices be compared with EXPECT_EQ.
  std::uint8_t Window, Item;
  bool operator==(const Choice&) const = default;
};
// Record receives nothing that belongs to the test, so the choices go into one static list. It
// outlives each case and has to be cleared before the next.
std::vector<Choice>& Chosen() {
  static std::vector<Choice> chosen;
  return chosen;
}
void Record(Program& /*p*/, std::uint8_t window, std::uint8_t item, InputText& /*input*/) {
  Chosen().push_back({window, item});
}

TEST(WindowEngine, HandsTheChosenWindowAndItemToTheDispatcher) {
  struct Case {
    const char* Name;
    std::vector<Stroke> Keys;
    std::vector<Choice> Chosen;
  };
  // Menus in a fresh session open on item 1. Two Downs therefore give 3, and Up wraps to 5, the
  // last item of the File menu. An empty list means that the dispatcher was not called at all.
  const Case cases[] = {
      {"Enter on the first item", {X(Key::AltF), '\r'}, {{FileMenu, 1}}},
      {"a hot letter", {X(Key::AltF), 's'}, {{FileMenu, 3}}},
      {"Up wraps to the last", {X(Key::AltF), X(Key::Up), '\r'}, {{FileMenu, 5}}},
      {"another menu", {X(Key::AltO), X(Key::Down), X(Key::Down), '\r'}, {{OptionsMenu, 3}}},
      {"Right to the next menu", {X(Key::AltF), X(Key::Right), '\r'}, {{OptionsMenu, 1}}},
      {"Esc chooses nothing", {X(Key::AltC), '\x1b'}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Session s;
    // Must be in place before the first key is sent, or the real command behind the item would
    // run.
    s.p().Dispatch = &Record;
    Chosen().clear();
    s.Send(c.Keys);
    EXPECT_EQ(Chosen(), c.Chosen);
  }
}

TEST(WindowEngine, UpAndDownWrapAroundTheItems) {
  struct Case {
    const char* Name;
    std::uint8_t Menu;
    std::vector<std::uint8_t> Moves;
    int Selected;
  };
  // Five Downs in the five-item File menu go 2, 3, 4, 5 and back to 1. In the last case the Down
  // moves to 2 and the other three codes leave it there.
  const Case cases[] = {
      {"Up on New", Key::AltF, {Key::Up}, 5},
      {"Down on Exit", Key::AltF, {Key::Up, Key::Down}, 1},
      {"five Downs", Key::AltF, {Key::Down, Key::Down, Key::Down, Key::Down, Key::Down}, 1},
      {"Up on Create", Key::AltC, {Key::Up}, 9},
      {"other codes", Key::AltF, {Key::Down, Key::Home, Key::Del, Key::PgDn}, 2},
  };
  for (const auto& c : cases) {
    Session s;
    std::vector<Stroke> keys{X(c.Menu)};
    for (auto m : c.Moves) keys.push_back(X(m));
    s.Send(keys);
    ASSERT_EQ(s.p().Win.WindowDepth, 1) << c.Name;
    const OpenWindow& w = s.p().Win.Top();
    EXPECT_EQ(w.Selected, c.Selected) << c.Name;
    // Looks at the first text column of each item, so a highlight left behind on the old item
    // fails as well as a missing one on the new.
    for (int i = 1; i <= w.Count; ++i)
      EXPECT_EQ(s.AttrAt(w.Left + 2, w.Top + i) == Bar, i == c.Selected) << c.Name << " item " << i;
  }
}

TEST(WindowEngine, HotLettersChooseInEitherCaseWithoutEnter) {
  struct Case {
    const char* Name;
    std::uint8_t Menu;
    char Letter;
    int Depth;     // windows open afterwards
    int TopLeft;   // Left of the top window, when one is open
    int Selected;  // the item of the menu chosen or highlighted
  };
  // Depth 2 is the menu with a box over it, 1 the menu alone, and 0 means that the command closed
  // the menu. The same letter can mean different items: a is item 4 in File but item 5 in Create.
  const Case cases[] = {
      {"s: Save of an untitled song opens the Save File box", Key::AltF, 's', 2, 8, 3},
      {"S likewise", Key::AltF, 'S', 2, 8, 3},
      {"a: Save As", Key::AltF, 'a', 2, 8, 4},
      {"a in Create: Page Length", Key::AltC, 'a', 2, 35, 5},
      {"l in Create: Line Width", Key::AltC, 'l', 2, 35, 4},
      {"g in Create: Page Breaks, the menu stays", Key::AltC, 'g', 1, 23, 8},
      {"G likewise", Key::AltC, 'G', 1, 23, 8},
      {"v in Options: Save Settings leaves the bar", Key::AltO, 'v', 0, 0, 5},
      {"a letter that is no hot letter", Key::AltC, 'z', 1, 23, 1},
  };
  for (const auto& c : cases) {
    Session s;
    s.Send({X(c.Menu), c.Letter});
    Program& p = s.p();
    ASSERT_EQ(p.Win.WindowDepth, c.Depth) << c.Name;
    if (c.Depth > 0) {
      EXPECT_EQ(p.Win.Top().Left, c.TopLeft) << c.Name;
    }
    // Position of the menu's definition in MenuDefs; a code that is neither Alt-F nor Alt-O counts
    // as Alt-C.
    const std::uint8_t menu = c.Menu == Key::AltF ? 1 : c.Menu == Key::AltO ? 2 : 3;
    const MenuDef& d = p.Win.MenuDefs[menu];
    // With no window left there is no highlight to look at, so the remembered selection is read
    // instead. Otherwise the menu is still on screen, and the boxes, starting at columns 8 and 35,
    // leave the probed columns 6 and 25 uncovered.
    if (c.Depth == 0)
      EXPECT_EQ(d.Selected, c.Selected) << c.Name;
    else
      EXPECT_EQ(s.AttrAt(d.Left + 2, d.Top + c.Selected), Bar) << c.Name;
  }
}

TEST(WindowEngine, XChoosesExitByItsSecondLetter) {
  for (char letter : {'x', 'X'}) {
    Session s;
    // The Right after the letter is a sentinel. Quitting must stop the editor before it is read,
    // so both of its bytes stay in the queue.
    s.Send({X(Key::AltF), letter, X(Key::Right)});
    EXPECT_EQ(s.p().Ed.QuitFlag, 1) << letter;
    EXPECT_EQ(s.p().Win.WindowDepth, 0) << letter;
    EXPECT_EQ(s.con.QueuedKeys(), 2u) << "the editor pass ends before the next key";
  }
}

// Print is item 3 and Page Breaks item 8. Had p reached Page Breaks, the menu would have stayed
// open, as it does for g.
TEST(WindowEngine, PrintKeepsItsLetterWhateverPageBreaksShows) {
  for (std::uint8_t breaks : {0, 1}) {
    Session s;
    s.p().Prefs.PageBreaks = breaks;
    s.Send({X(Key::AltC), 'p'});
    EXPECT_EQ(s.p().Win.WindowDepth, 0) << int(breaks);
    EXPECT_EQ(s.p().Prefs.PageBreaks, breaks);
    EXPECT_EQ(s.p().Win.MenuDefs[3].Selected, 3);
  }
}

TEST(WindowEngine, LeftAndRightOpenTheNeighbouringMenu) {
  struct Case {
    const char* Name;
    std::vector<Stroke> Keys;
    int Left;  // of the menu that is open afterwards
  };
  // The bar runs File (column 4), Options (12), Create (23) and wraps at both ends. Three Rights
  // from Options pass Create and File and come back to Options.
  const Case cases[] = {
      {"Left in File", {X(Key::AltF), X(Key::Left)}, 23},
      {"Right in File", {X(Key::AltF), X(Key::Right)}, 12},
      {"Right in Create", {X(Key::AltC), X(Key::Right)}, 4},
      {"Left in Options", {X(Key::AltO), X(Key::Left)}, 4},
      {"round the bar", {X(Key::AltO), X(Key::Right), X(Key::Right), X(Key::Right)}, 12},
  };
  for (const auto& c : cases) {
    Session s;
    s.Send(c.Keys);
    ASSERT_EQ(s.p().Win.WindowDepth, 1) << c.Name;
    const OpenWindow& w = s.p().Win.Top();
    EXPECT_EQ(w.Left, c.Left) << c.Name;
    // Only the open menu's title stands out on the bar.
    for (int col : {5, 13, 24})
      EXPECT_EQ(s.AttrAt(col, 1), col == c.Left + 1 ? Bar : Hot) << c.Name << " col " << col;
    // The titles' text has to survive the switching; just their colours may change.
    EXPECT_EQ(s.Row(1, 1, 29), "    File    Options    Create") << c.Name;
  }
}

TEST(WindowEngine, LeftAndRightInAQuestionEndItTheSameWay) {
  // Exit with unsaved changes asks; Left or Right there close the question and the File
  // menu, and the bar opens the neighbour of the File menu.
  for (auto [code, left] : {std::pair{Key::Left, 23}, std::pair{Key::Right, 12}}) {
    Session s;
    // Zero marks the song as changed, without which Exit would quit with no question. It is set
    // before the keys are sent.
    s.p().Ed.SavedFlag = 0;
    s.Send({X(Key::AltF), 'x', X(code)});
    ASSERT_EQ(s.p().Win.WindowDepth, 1);
    EXPECT_EQ(s.p().Win.Top().Left, left);
    EXPECT_EQ(s.p().Ed.QuitFlag, 0);
  }
}

// The three kinds end differently. Esc in a menu or question leaves the menus altogether, while
// Esc in an input box drops what was typed and returns to the menu it came from.
TEST(WindowEngine, EscEndsMenusQuestionsAndListsAndReopensAfterAnInputBox) {
  {
    Session s;
    s.Send({X(Key::AltC), Key::Esc});
    EXPECT_EQ(s.p().Win.WindowDepth, 0);
    EXPECT_EQ(s.p().Win.MenuState, MenuStateExit);
  }
  {
    Session s;
    s.p().Ed.SavedFlag = 0;
    s.Send({X(Key::AltF), 'x', Key::Esc});
    EXPECT_EQ(s.p().Win.WindowDepth, 0);
    EXPECT_EQ(s.p().Win.MenuState, MenuStateExit);
    EXPECT_EQ(s.p().Ed.QuitFlag, 0);
  }
  {
    Session s;
    // The 5 has already replaced the shown value in the field when Esc arrives; both the setting
    // and the menu text must still say 78.
    s.Send({X(Key::AltC), 'l', '5', Key::Esc});
    ASSERT_EQ(s.p().Win.WindowDepth, 1);
    EXPECT_EQ(s.p().Win.Top().Left, 23);
    EXPECT_EQ(s.p().Prefs.LineWidth, 78);
    EXPECT_EQ(s.Row(6, 25, 40), "Line Width:  78 ");
  }
}

// The field has three positions, columns 50 to 52, and opens showing 78 with the cursor on the
// first. A character typed as the first key blanks the old value, while moving the cursor first
// turns typing into overwriting.
TEST(WindowEngine, InputBoxEditing) {
  struct Case {
    const char* Name;
    std::vector<Stroke> Keys;
    const char* Field;
    int CursorCol;
  };
  // In "1234" the cursor stops at column 52, so the 4 replaces the 3 and gives 124. After "123"
  // Left moves to column 51, and Backspace removes the 1 before it, giving "23 ". A Backspace on
  // the first position changes nothing, and the 5 that follows still counts as the first key.
  const Case cases[] = {
      {"shown value", {}, "78 ", 50},
      {"first key blanks the field", {"9"}, "9  ", 51},
      {"three digits", {"100"}, "100", 52},
      {"typing past the end replaces the last", {"1234"}, "124", 52},
      {"a special key keeps the value", {X(Key::Right), "5"}, "75 ", 52},
      {"Backspace on the first position", {"\b"}, "78 ", 50},
      {"Backspace keeps the first-key flag", {"\b5"}, "5  ", 51},
      {"Backspace after two digits", {"12\b"}, "1  ", 51},
      {"Backspace in the middle", {"123", X(Key::Left), "\b"}, "23 ", 50},
      {"Del on the first position", {X(Key::Del)}, "8  ", 50},
      {"Left stops at the first position", {X(Key::Left), X(Key::Left)}, "78 ", 50},
      {"Right stops at the last", {X(Key::Right), X(Key::Right), X(Key::Right)}, "78 ", 52},
      {"other control codes change nothing", {"\x01\t", "4"}, "4  ", 51},
      {"any printable byte", {"\xFF"}, "\xFF  ", 51},
  };
  for (const auto& c : cases) {
    Session s;
    std::vector<Stroke> keys{X(Key::AltC), 'L'};
    keys.insert(keys.end(), c.Keys.begin(), c.Keys.end());
    s.Send(keys);
    ASSERT_EQ(s.p().Win.WindowDepth, 2) << c.Name;
    EXPECT_EQ(s.Row(7, 37, 49), "Line Width:  ") << c.Name;
    EXPECT_EQ(s.Row(7, 50, 52), c.Field) << c.Name;
    // Reads one cell beyond the field on either side, to show that its colour covers exactly
    // three.
    EXPECT_EQ(Attrs(s, 49, 7, 5), (std::vector<std::uint8_t>{Normal, Field, Field, Field, Normal}))
        << c.Name;
    EXPECT_EQ(s.con.Scr.WhereX(), c.CursorCol) << c.Name;
    EXPECT_EQ(s.con.Scr.WhereY(), 7) << c.Name;
  }
}

TEST(WindowEngine, SaveFileBoxFieldIsTheTwelveNameCharacters) {
  Session shown;
  shown.Send({X(Key::AltF), 'a'});
  // The 10-character name is padded to the full 12, columns 16 to 27.
  EXPECT_EQ(shown.Row(7, 10, 27), "Name: NONAME.FQS  ");
  EXPECT_EQ(shown.AttrAt(15, 7), Normal);
  EXPECT_EQ(shown.AttrAt(16, 7), Field);
  EXPECT_EQ(shown.AttrAt(27, 7), Field);
  EXPECT_EQ(shown.AttrAt(28, 7), Normal);
  Session typed;
  // One typed character must clear the rest of the old name, not merely overwrite its first
  // letter.
  typed.Send({X(Key::AltF), 'a', "s"});
  EXPECT_EQ(typed.Row(7, 16, 27), "s           ");
}

TEST(WindowEngine, QuestionShowsItsTitleInTheBorder) {
  Session s;
  s.p().Ed.SavedFlag = 0;
  s.Send({X(Key::AltX)});
  ASSERT_EQ(s.p().Win.WindowDepth, 1);
  EXPECT_EQ(s.Row(4, 20, 54), "\xDA\xC4 File not saved! Are you sure? \xC4\xBF");
  // The title interrupts the line but keeps the frame's colour: 29 characters of text, two blanks,
  // two line pieces and two corners fill the 35 columns.
  for (int col = 20; col <= 54; ++col) EXPECT_EQ(s.AttrAt(col, 4), QuestionFrame) << col;
  EXPECT_EQ(s.Row(5, 22, 24), "Yes");
  EXPECT_EQ(Attrs(s, 22, 5, 3),
            (std::vector<std::uint8_t>{QuestionHot, QuestionText, QuestionText}));
  // No is the item it opens on.
  EXPECT_EQ(s.Row(6, 22, 24), "No ");
  // The bar is as wide as the longest item, so it covers the blank after No as well.
  EXPECT_EQ(Attrs(s, 22, 6, 3), (std::vector<std::uint8_t>{Bar, Bar, Bar}));
}

TEST(WindowEngine, TheHighlightedItemIsRememberedForTheNextOpening) {
  {
    Session s;
    // Three Downs lead from item 1 to 4. Esc closes the menu without choosing, and the position is
    // kept all the same.
    s.Send({X(Key::AltF), X(Key::Down), X(Key::Down), X(Key::Down), Key::Esc, X(Key::AltF)});
    EXPECT_EQ(s.p().Win.Top().Selected, 4);
    EXPECT_EQ(s.AttrAt(6, 6), Bar);
  }
  {
    // Fast Numbers toggled: the menu stays with the new text, and reopens on it.
    Session s;
    // The toggle leaves the menu open, so an Esc is needed before Alt-O can open it again.
    s.Send({X(Key::AltO), 'n', Key::Esc, X(Key::AltO)});
    EXPECT_EQ(s.p().Win.Top().Selected, 4);
    EXPECT_EQ(s.AttrAt(14, 6), Bar);
    EXPECT_EQ(s.Row(6, 14, 30), "Fast Numbers  Off");
  }
  {
    // Yes in the question: it opens on Yes next time.
    Session s;
    s.p().Ed.SavedFlag = 0;
    s.Send({X(Key::AltX), 'y'});
    EXPECT_EQ(s.p().Ed.QuitFlag, 1);
    EXPECT_EQ(s.p().Win.MenuDefs[11].Selected, 1);
  }
}

// Runs window n straight over a scrambled screen with keys queued, as a command would.
class DirectWindow : public ProgramTest {
 protected:
  // A fixed seed gives the same random characters and colours on each run, so a cell restored
  // wrongly is likely to show and a failure can be repeated.
  void SetUp() override {
    Start();
    std::mt19937 rng(11);
    for (auto& cell : con.Scr.Cells())
      cell = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng())};
  }
  // Running out of keys is a normal end here: the window stays open for the test to examine. If
  // the queued keys close the window, RunWindow simply returns.
  void Run(std::uint8_t n) {
    try {
      RunWindow(p, n);
    } catch (const KeysExhausted&) {
    }
  }
};

TEST_F(DirectWindow, EveryWindowGivesBackTheScreenUnderIt) {
  for (std::uint8_t n : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 14}) {
    const auto before = con.Scr.Cells();
    // Cleared for each window, so that the 1 expected below comes from this window and not from
    // the one before.
    p.Ed.RedrawFlag = 0;
    con.Push(Key::Esc);
    Run(n);
    EXPECT_EQ(p.Win.WindowDepth, 0) << int(n);
    // An input box asks for its menu to be opened again; the other kinds end the menus.
    EXPECT_EQ(p.Win.MenuState,
              p.Win.MenuDefs[n].Kind == KindInput ? MenuStateReopen : MenuStateExit)
        << int(n);
    EXPECT_TRUE(con.Scr.Cells() == before) << int(n);
    EXPECT_EQ(p.Ed.RedrawFlag, 1) << int(n);
    EXPECT_EQ(con.Scr.Attr(), Field) << int(n);
  }
}

TEST_F(DirectWindow, ListMovesWithUpAndDownOnlyAndEndsWithEsc) {
  // Letters, Left and Right must all be ignored. The one Up then wraps from slot 1 to 5, and
  // without an Esc the list stays open to be examined.
  con.Type("gGx");  // a list takes no hot letters
  con.PushExtended(Key::Left);
  con.PushExtended(Key::Right);
  con.PushExtended(Key::Up);
  Run(12);
  ASSERT_EQ(p.Win.WindowDepth, 1);
  EXPECT_EQ(p.Win.Top().Selected, 5);
  const char* slots[] = {"Blank Lines:  3", "Guitar Lines: 6", "Blank Line:   1", "Bass Lines:   4",
                         "Blank Lines:  2"};
  // The slots stand on rows 12 to 16. Their first character is in the hot colour except on the
  // highlighted slot, although letters choose nothing here.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Row(12 + i, 10, 24), slots[i]);
    EXPECT_EQ(AttrAt(10, 12 + i), i == 4 ? Bar : Hot);
  }
}

TEST_F(DirectWindow, ListEscGivesExitAndRemembersTheSlot) {
  const auto before = con.Scr.Cells();
  con.PushExtended(Key::Down);
  con.PushExtended(Key::Down);
  con.Push(Key::Esc);
  // Two Downs lead from slot 1 to 3, which must be written back to the definition when the list
  // closes.
  Run(12);
  EXPECT_EQ(p.Win.WindowDepth, 0);
  EXPECT_EQ(p.Win.MenuState, MenuStateExit);
  EXPECT_EQ(p.Win.MenuDefs[12].Selected, 3);
  EXPECT_TRUE(con.Scr.Cells() == before);
}

TEST(WindowEngine, AQuestionOverAMenuGivesBackTheMenu) {
  // New with unsaved changes: after Yes the New menu opens where the question stood. The
  // screen is the same as when the New menu opens straight away, but for the changed mark.
  Session asked;
  asked.p().Ed.SavedFlag = 0;
  asked.Send({X(Key::AltF), 'n', 'y'});
  Session direct;
  direct.Send({X(Key::AltF), 'n'});
  ASSERT_EQ(asked.p().Win.WindowDepth, 2);
  ASSERT_EQ(direct.p().Win.WindowDepth, 2);
  // Column 6 belongs to the New menu; the question, which starts at column 20, is gone.
  EXPECT_EQ(asked.p().Win.Top().Left, 6);
  EXPECT_EQ(asked.p().Ed.QuitFlag, 0);
  for (int row = 1; row <= ScreenRows; ++row)
    for (int col = 1; col <= ScreenCols; ++col) {
      // The cell of the changed mark, which differs because just one of the two songs is marked as
      // changed.
      if (row == 1 && col == 62) continue;
      ASSERT_EQ(asked.con.Scr.GetCell(col, row), direct.con.Scr.GetCell(col, row))
          << col << "," << row;
    }
}

// Three windows fill the stack. They are pushed without being drawn, since it is their number that
// matters. The refused window must leave the depth and the screen alone and still set the state
// that ends the menus, although no key is queued.
TEST_F(DirectWindow, AFullStackRefusesTheWindowAndEndsTheMenus) {
  for (std::uint8_t n : {1, 2, 3}) {
    const MenuDef& d = p.Win.MenuDefs[n];
    ASSERT_TRUE(PushWindow(p, d));
  }
  const auto before = con.Scr.Cells();
  Run(11);
  EXPECT_EQ(p.Win.WindowDepth, 3);
  EXPECT_EQ(p.Win.MenuState, MenuStateExit);
  EXPECT_TRUE(con.Scr.Cells() == before);
}

}  // namespace
}  // namespace fq::test
