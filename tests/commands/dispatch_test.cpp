/*
 * Sends key strokes to a simulated session and checks what the menu commands leave behind:
 * preferences, item texts, open windows, the menu state, screen rows and the quit flag. A test
 * sets any flag it depends on before sending its keys, because the keys run through the menus and
 * the editor straight away. Tables of cases get a new Session per case, so no case sees the
 * changes of another. The last test skips the keys and calls the dispatcher itself with window and
 * item numbers that name no command.
 */
#include "commands/dispatch.h"

#include <vector>

#include "commands/settings_file.h"
#include "core/settings.h"
#include "support/session.h"

namespace fq::test {
namespace {

// Bright white on black marks the selected item, so finding it at an item's first column proves
// the menu stands on that item.
constexpr std::uint8_t Bar = MakeAttr(15, 0);

// Widens the fields to int, so that a failed comparison prints numbers. A preference missing from
// this list would escape the check that nothing else moved.
std::vector<int> Values(const Preferences& pr) {
  return {pr.LineWidth,  pr.PageLength, pr.StaffSpace,   pr.EndWithBar, pr.BreakOnBar,
          pr.PageBreaks, pr.AutoSpace,  pr.AutoBrackets, pr.AddSpace,   pr.FastNumbers};
}

TEST(Dispatch, NumberEntriesTakeValuesInRangeAndReopenTheCreateMenu) {
  struct Case {
    const char* Name;
    char Box;  // hot letter in the Create menu
    // An empty list means Enter alone, which accepts the text the box already shows.
    std::vector<Stroke> Typed;
    std::uint8_t Preferences::*Field;
    int Value;
    int CreateItem;
    const char* CreateText;  // shown in the reopened Create menu
    // One character longer than the 16 that show on screen: the stored item ends in a further
    // character that the row check leaves out.
    const char* BoxItem;     // the box's definition afterwards
  };
  const auto lw = &Preferences::LineWidth, pl = &Preferences::PageLength,
             ss = &Preferences::StaffSpace;
  // The entries sit on both sides of the limits: line width takes 10 but refuses 9 and 256, page
  // length takes 20 and 255 but refuses 19 and 300, staff space takes 0 and 9 but refuses 10. A
  // refused entry leaves the default of 78, 64 or 1 in the preference and in both texts. An
  // accepted one keeps its typed form in the menu, so "+99" stores 99 but still shows its sign.
  const Case cases[] = {
      {"line width 100", 'l', {"100"}, lw, 100, 4, "Line Width:  100", "Line Width:  100?"},
      {"line width 10", 'l', {"10"}, lw, 10, 4, "Line Width:  10 ", "Line Width:  10 ?"},
      {"line width 9", 'l', {"9"}, lw, 78, 4, "Line Width:  78 ", "Line Width:  78 ?"},
      {"line width 256", 'l', {"256"}, lw, 78, 4, "Line Width:  78 ", "Line Width:  78 ?"},
      {"line width with a gap", 'l', {"1 0"}, lw, 78, 4, "Line Width:  78 ", "Line Width:  78 ?"},
      {"line width signed", 'l', {"+99"}, lw, 99, 4, "Line Width:  +99", "Line Width:  +99?"},
      {"line width as shown", 'l', {}, lw, 78, 4, "Line Width:  78 ", "Line Width:  78 ?"},
      {"page length 300", 'a', {"300"}, pl, 64, 5, "Page Length: 64 ", "Page Length: 64 ?"},
      {"page length 20", 'a', {"20"}, pl, 20, 5, "Page Length: 20 ", "Page Length: 20 ?"},
      {"page length 19", 'a', {"19"}, pl, 64, 5, "Page Length: 64 ", "Page Length: 64 ?"},
      {"page length 255", 'a', {"255"}, pl, 255, 5, "Page Length: 255", "Page Length: 255?"},
      {"staff space 0", 's', {"0"}, ss, 0, 9, "Staff Space: 0  ", "Staff Space: 0  ?"},
      {"staff space 9", 's', {"9"}, ss, 9, 9, "Staff Space: 9  ", "Staff Space: 9  ?"},
      {"staff space 10", 's', {"10"}, ss, 1, 9, "Staff Space: 1  ", "Staff Space: 1  ?"},
      {"staff space after a blank", 's', {" 5"}, ss, 5, 9, "Staff Space:  5 ", "Staff Space:  5 ?"},
      {"staff space all blank", 's', {" "}, ss, 1, 9, "Staff Space: 1  ", "Staff Space: 1  ?"},
      {"staff space letters", 's', {"x"}, ss, 1, 9, "Staff Space: 1  ", "Staff Space: 1  ?"},
  };
  // Indexes of the three boxes in MenuDefs, in the order line width, page length, staff space that
  // the lookup below relies on.
  const std::uint8_t boxes[] = {9, 5, 8};
  for (const auto& c : cases) {
    Session s;
    std::vector<Stroke> keys{X(Key::AltC), c.Box};
    keys.insert(keys.end(), c.Typed.begin(), c.Typed.end());
    keys.push_back('\r');
    s.Send(keys);
    Program& p = s.p();
    EXPECT_EQ(p.Prefs.*c.Field, c.Value) << c.Name;
    // The box has closed and the Create menu is open again, on the item of the box.
    ASSERT_EQ(p.Win.WindowDepth, 1) << c.Name;
    EXPECT_EQ(p.Win.Top().Left, 23) << c.Name;
    // Items count from 1 and the menu's top is row 2, so item 4 is on row 6. Row takes the row
    // first, while AttrAt takes the column first.
    EXPECT_EQ(s.Row(2 + c.CreateItem, 25, 40), c.CreateText) << c.Name;
    EXPECT_EQ(s.AttrAt(25, 2 + c.CreateItem), Bar) << c.Name;
    const std::uint8_t box = boxes[c.Field == lw ? 0 : c.Field == pl ? 1 : 2];
    EXPECT_EQ(p.Win.MenuDefs[box].Items[1].Str(), c.BoxItem) << c.Name;
    // Only the entered preference moved.
    Preferences expected;
    // Starts from default preferences, as the session did. For a refused entry the value is the
    // default itself, so the comparison then demands that nothing changed.
    expected.*c.Field = static_cast<std::uint8_t>(c.Value);
    EXPECT_EQ(Values(p.Prefs), Values(expected)) << c.Name;
  }
}

TEST(Dispatch, TheNextBoxShowsTheAcceptedEntry) {
  Session s;
  // The second 'l' needs no Alt-C before it, because Enter has already brought the Create menu
  // back; the depth of 2 is that menu with the box on top.
  s.Send({X(Key::AltC), 'l', "100\r", 'l'});
  EXPECT_EQ(s.p().Win.WindowDepth, 2);
  EXPECT_EQ(s.Row(7, 37, 52), "Line Width:  100");
}

TEST(Dispatch, SwitchesToggleAndKeepTheMenuOpen) {
  struct Case {
    std::uint8_t Menu;
    char Letter;
    std::uint8_t Preferences::*Field;
    int Item;
    // "On " carries a trailing blank to match the width of "Off", so a toggle leaves no old letter
    // behind.
    const char* Shown;  // the item's text after the toggle of the default
  };
  const Case cases[] = {
      {Key::AltO, 's', &Preferences::AutoSpace, 1, "Auto Space    Off"},
      {Key::AltO, 'b', &Preferences::AutoBrackets, 2, "Auto Brackets Off"},
      {Key::AltO, 'p', &Preferences::AddSpace, 3, "Add Space     On "},
      {Key::AltO, 'n', &Preferences::FastNumbers, 4, "Fast Numbers  Off"},
      {Key::AltC, 'e', &Preferences::EndWithBar, 6, "End with Bar Off"},
      {Key::AltC, 'b', &Preferences::BreakOnBar, 7, "Break on Bar Off"},
      {Key::AltC, 'g', &Preferences::PageBreaks, 8, "Page Breaks  Off"},
  };
  for (const auto& c : cases) {
    Session s;
    const std::uint8_t before = s.p().Prefs.*c.Field;
    s.Send({X(c.Menu), c.Letter});
    Program& p = s.p();
    const std::uint8_t window = c.Menu == Key::AltO ? 2 : 3;
    const MenuDef& d = p.Win.MenuDefs[window];
    const std::string shown = c.Shown;
    EXPECT_EQ(p.Prefs.*c.Field, before ? 0 : 1) << shown;
    ASSERT_EQ(p.Win.WindowDepth, 1) << shown;
    EXPECT_EQ(p.Win.MenuState, MenuStateStay) << shown;
    // Text starts two columns inside the window's left edge: with the edge at 23, a 16-character
    // item fills columns 25 to 40.
    EXPECT_EQ(s.Row(d.Top + c.Item, d.Left + 2, d.Left + 1 + static_cast<int>(shown.size())),
              shown);
    EXPECT_EQ(d.Items[c.Item].View().substr(0, shown.size()), shown);
    // The open window and the stored definition must carry the same text after a toggle.
    EXPECT_EQ(p.Win.Top().Items[c.Item].View(), d.Items[c.Item].View()) << shown;
  }
}

TEST(Dispatch, AToggleTwiceComesBackAndTheHotLetterStays) {
  Session s;
  // The capital letter works too, and the second press only finds the item if the first toggle
  // kept its hot letter.
  s.Send({X(Key::AltC), 'g', 'G'});
  EXPECT_EQ(s.p().Prefs.PageBreaks, 1);
  EXPECT_EQ(s.Row(10, 25, 40), "Page Breaks  On ");
  EXPECT_EQ(s.p().Win.WindowDepth, 1);
}

TEST(Dispatch, EveryMenuBarEntryShowsTheCurrentPreferences) {
  Session s;
  // Ctrl-F on a string line flips Fast Numbers in the editor.
  s.Send({X(Key::Down), "\x06"});
  // Writing the field directly bypasses the commands that update item texts, so the new width can
  // only appear if opening the menu refreshes them.
  s.p().Prefs.LineWidth = 120;
  s.Send({X(Key::AltO), Key::Esc, X(Key::AltC)});
  EXPECT_EQ(s.p().Win.MenuDefs[2].Items[4].Str(), "Fast Numbers  OffB");
  EXPECT_EQ(s.Row(6, 25, 40), "Line Width:  120");
}

TEST(Dispatch, SaveSettingsWritesTheFileAndLeavesTheMenus) {
  Session s;
  // After the box closes, Left moves from Create to the neighbouring menu, where 'v' saves. The
  // final Right is there to show who receives the next key.
  s.Send({X(Key::AltC), 'l', "100\r", X(Key::Left), 'v', X(Key::Right)});
  EXPECT_EQ(s.p().Win.WindowDepth, 0);
  const auto bytes = s.dir.Read(SettingsFileName);
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(SettingsFileSize));
  EXPECT_EQ(bytes[0], 100);
  // The key after the menus went to the editor.
  EXPECT_EQ(s.p().Ed.CursorCol, 2);
}

TEST(Dispatch, AltXQuestionOnAChangedSong) {
  struct Case {
    const char* Name;
    std::vector<Stroke> Answer;
    int QuitFlag;
  };
  // Enter alone answers No and Up is needed to reach Yes, so No is the preselected answer.
  const Case cases[] = {
      {"Yes by its letter", {"y"}, 1},
      {"Yes by Enter", {X(Key::Up), "\r"}, 1},
      {"No by its letter", {"N"}, 0},
      {"No by Enter", {"\r"}, 0},
      {"Esc", {"\x1B"}, 0},
  };
  for (const auto& c : cases) {
    Session s;
    Program& p = s.p();
    p.Ed.SavedFlag = 0;
    // The first Right puts the cursor in column 2; the one after the answer either moves it to 3
    // or stays unread.
    std::vector<Stroke> keys{X(Key::Right), X(Key::AltX)};
    keys.insert(keys.end(), c.Answer.begin(), c.Answer.end());
    keys.push_back(X(Key::Right));
    s.Send(keys);
    EXPECT_EQ(p.Ed.QuitFlag, c.QuitFlag) << c.Name;
    EXPECT_EQ(p.Win.WindowDepth, 0) << c.Name;
    // Yes leaves without saving, so the song still counts as changed.
    EXPECT_EQ(p.Ed.SavedFlag, 0) << c.Name;
    if (c.QuitFlag == 1) {
      // An extended key takes two places in the queue, so 2 means the last Right was never read
      // once the editor had quit.
      EXPECT_EQ(s.con.QueuedKeys(), 2u) << c.Name;
    } else {
      // Editing goes on where it was: the Right after the answer moved the cursor on.
      EXPECT_EQ(p.Ed.CursorCol, 3) << c.Name;
      EXPECT_EQ(s.Row(4, 20, 54), std::string(35, ' ')) << c.Name;
    }
  }
}

TEST(Dispatch, FileExit) {
  {
    Session s;
    // Up from the first item wraps round to Exit. The song is unchanged here, so no question comes
    // up.
    s.Send({X(Key::AltF), X(Key::Up), "\r", X(Key::Right)});
    EXPECT_EQ(s.p().Ed.QuitFlag, 1);
    EXPECT_EQ(s.p().Win.WindowDepth, 0);
  }
  struct Case {
    const char* Name;
    Stroke Answer;
    int QuitFlag;
    int Depth;  // the File menu reopens after No
  };
  // No and Esc both keep the program running, but No returns to the File menu while Esc leaves the
  // menus altogether.
  const Case cases[] = {{"Yes", 'y', 1, 0}, {"No", 'n', 0, 1}, {"Esc", '\x1B', 0, 0}};
  for (const auto& c : cases) {
    Session s;
    s.p().Ed.SavedFlag = 0;
    s.Send({X(Key::AltF), 'x', c.Answer});
    EXPECT_EQ(s.p().Ed.QuitFlag, c.QuitFlag) << c.Name;
    ASSERT_EQ(s.p().Win.WindowDepth, c.Depth) << c.Name;
    if (c.Depth) {
      EXPECT_EQ(s.p().Win.Top().Left, 4) << c.Name;
      EXPECT_EQ(s.AttrAt(6, 7), Bar) << "the menu reopens on Exit";
    }
  }
}

TEST(Dispatch, NewAndLoadAskAboutUnsavedChangesFirst) {
  struct Case {
    const char* Name;
    int Saved;
    std::vector<Stroke> Keys;
    // 2 is the File menu with a window over it, 1 the File menu alone, 0 the editor. The window's
    // corner tells which one opened; at depth 0 the corner values are not read.
    int Depth;
    int TopLeft;
    int TopTop;
  };
  const Case cases[] = {
      {"New, nothing unsaved", 1, {X(Key::AltF), 'n'}, 2, 6, 4},
      {"New, Yes", 0, {X(Key::AltF), 'n', 'y'}, 2, 6, 4},
      {"New, No", 0, {X(Key::AltF), 'n', 'n'}, 1, 4, 2},
      {"New, Esc", 0, {X(Key::AltF), 'n', '\x1B'}, 0, 0, 0},
      {"Load, nothing unsaved", 1, {X(Key::AltF), 'l'}, 2, 8, 5},
      {"Load, Yes", 0, {X(Key::AltF), 'l', 'y'}, 2, 8, 5},
      {"Load, No", 0, {X(Key::AltF), 'l', 'n'}, 1, 4, 2},
      {"Save, untitled", 1, {X(Key::AltF), 's'}, 2, 8, 6},
      {"Save As", 1, {X(Key::AltF), 'a'}, 2, 8, 6},
  };
  for (const auto& c : cases) {
    Session s;
    s.p().Ed.SavedFlag = static_cast<std::uint8_t>(c.Saved);
    s.Send(c.Keys);
    Program& p = s.p();
    // Yes to this question means carrying on with the command, unlike the Yes that ends the
    // program.
    EXPECT_EQ(p.Ed.QuitFlag, 0) << c.Name;
    ASSERT_EQ(p.Win.WindowDepth, c.Depth) << c.Name;
    if (c.Depth > 0) {
      EXPECT_EQ(p.Win.Top().Left, c.TopLeft) << c.Name;
      EXPECT_EQ(p.Win.Top().Top, c.TopTop) << c.Name;
    }
  }
}

TEST(Dispatch, SaveOfANamedSongGoesBackToTheEditor) {
  Session s;
  // A song with a name is written at once; an untitled one would get the Save File box instead.
  s.p().Ed.UntitledFlag = 0;
  s.Send({X(Key::AltF), 's'});
  EXPECT_EQ(s.p().Win.WindowDepth, 0);
  EXPECT_EQ(s.p().Win.MenuState, MenuStateExit);
}

TEST(Dispatch, OutputCommandsGoBackToTheEditor) {
  for (char letter : {'c', 'v', 'p'}) {
    Session s;
    // Esc leaves the viewer; after Create and Print it reaches the editor.
    s.Send({X(Key::AltC), letter, '\x1B'});
    EXPECT_EQ(s.p().Win.WindowDepth, 0) << letter;
    EXPECT_EQ(s.p().Win.MenuState, MenuStateExit) << letter;
  }
}

TEST(Dispatch, PairsOutsideTheTableDoNothing) {
  Session s;
  Program& p = s.p();
  const auto settings = SettingsBytes(p);
  const auto defs = p.Win.MenuDefs;
  // Item 0 and numbers past a menu's end are included: Staff Space is item 9 of window 3, so 10
  // lies just beyond it.
  const std::pair<int, int> pairs[] = {{1, 0}, {1, 6},  {2, 6},  {3, 10}, {4, 1},
                                       {5, 2}, {10, 7}, {11, 3}, {13, 1}, {15, 1}};
  for (auto [window, item] : pairs) {
    // Reset before each call, so that the Stay checked afterwards must come from this dispatch and
    // not the previous one.
    p.Win.MenuState = MenuStateExit;
    // A digit that staff space would accept, so a pair wrongly treated as a number entry would
    // have something to store.
    InputText input("5  ");
    DispatchCommand(p, static_cast<std::uint8_t>(window), static_cast<std::uint8_t>(item), input);
    EXPECT_EQ(p.Win.MenuState, MenuStateStay) << window << "," << item;
  }
  EXPECT_EQ(SettingsBytes(p), settings);
  for (int n = 1; n <= 20; ++n)
    for (int i = 1; i <= 9; ++i)
      EXPECT_EQ(p.Win.MenuDefs[n].Items[i].View(), defs[n].Items[i].View());
  EXPECT_EQ(p.Win.WindowDepth, 0);
  EXPECT_EQ(p.Ed.QuitFlag, 0);
}

}  // namespace
}  // namespace fq::test
