/*
 * Fills the tables that menus, input boxes, questions, lists and message boxes are opened from.
 * Lay builds one definition from its geometry, title and item texts, and LayWindowTables calls it
 * for each window laid here. The tables must be laid before a window is opened, because PushWindow
 * copies from them. Preference values in these texts are only starting texts, which
 * RebuildPreferenceItems replaces with the current ones.
 */
#include "ui/window_tables.h"

#include <initializer_list>

#include "core/program.h"

namespace fq {
namespace {

struct Geometry {
  // Filled by position in LayWindowTables, so the order here must match the braces there.
  std::uint8_t Kind, Left, Top, Width, Height, Selected;
};

void Lay(WindowDef& d, Geometry g, std::string_view title,
         std::initializer_list<std::string_view> items) {
  // Starts from an empty definition, so laying a window again leaves no old items behind.
  d = WindowDef{};
  d.Kind = g.Kind;
  d.Left = g.Left;
  d.Top = g.Top;
  d.Width = g.Width;
  d.Height = g.Height;
  d.Selected = g.Selected;
  d.Title = title;
  std::uint8_t i = 0;
  // Items count from 1 and slot 0 stays empty. The list must not hold more texts than the
  // definition has slots.
  for (auto item : items) d.Items[++i] = item;
  d.Count = i;
}

}  // namespace

void LayWindowTables(Program& p) {
  auto& m = p.Win.MenuDefs;
  // In menu items the last character is a code, not text: '>' in "Exit   >" makes the second
  // letter hot. Height is the item count plus two border rows, here 5 + 2.
  Lay(m[1], {KindMenu, 4, 2, 11, 7, 1}, "File",
      {"New    =", "Load   =", "Save   =", "Save AsB", "Exit   >"});
  Lay(m[2], {KindMenu, 12, 2, 21, 7, 1}, "Options",
      {"Auto Space    On B", "Auto Brackets On B", "Add Space     OffB", "Fast Numbers  On B",
       "Save Settings    ?"});
  // The order of items 4 to 9 must agree with the table in preference_items.cpp, which finds them
  // by number.
  Lay(m[3], {KindMenu, 23, 2, 20, 11, 1}, "Create",
      {"Create          =", "View            =", "Print output    =", "Line Width:  78 =",
       "Page Length: 64 >", "End with Bar On =", "Break on Bar On =", "Page Breaks  On ?",
       "Staff Space: 1  ="});
  // In an input box the last character gives the field width: '?' is three characters, here "64 ".
  Lay(m[5], {KindInput, 35, 7, 20, 3, 1}, "Page Length", {"Page Length: 64 ?"});
  Lay(m[6], {KindInput, 8, 6, 22, 3, 1}, "Save File", {NameItem("NONAME.FQS")});
  Lay(m[7], {KindInput, 8, 5, 22, 3, 1}, "Load File", {NameItem("NONAME.FQS")});
  Lay(m[8], {KindInput, 35, 10, 20, 3, 1}, "Staff Space", {"Staff Space: 1  ?"});
  Lay(m[9], {KindInput, 35, 6, 20, 3, 1}, "Line Width", {"Line Width:  78 ?"});
  Lay(m[10], {KindMenu, 6, 4, 17, 8, 1}, "New",
      {"Guitar       =", "Two Guitars  =", "Bass         =", "Guitar & BassD",
       "5 fret Bass  =", "Custom made  ="});
  // Selected 2 puts the first highlight on No.
  Lay(m[11], {KindQuestion, 20, 4, 35, 4, 2}, "File not saved! Are you sure?", {"Yes=", "No ="});
  // Each slot's text is also one of the LineLayoutChoices below.
  Lay(m[12], {KindList, 8, 11, 19, 7, 1}, "Custom Lines",
      {"Blank Lines:  3=", "Guitar Lines: 6=", "Blank Line:   1=", "Bass Lines:   4=",
       "Blank Lines:  2="});
  Lay(m[14], {KindQuestion, 20, 4, 35, 4, 2}, "File exist. Overwrite?", {"Yes=", "No ="});

  auto& b = p.Win.BoxDefs;
  // Message box lines carry no code at the end; OpenMessageBox writes them whole.
  Lay(b[1], {KindAlert, 20, 4, 22, 5, 1}, "Error!",
      {"      Error!      ", "  File not found  ", "  or disk failure "});
  Lay(b[2], {KindAlert, 50, 8, 22, 4, 1}, "Create Wait message",
      {"  Creating TAB...  ", "   Please Wait!    "});
  Lay(b[3], {KindAlert, 45, 10, 22, 4, 1}, "Print Wait message",
      {"  Printing TAB...  ", "   Please Wait!    "});
  Lay(b[4], {KindAlert, 20, 4, 24, 5, 1}, "Error!",
      {"        Error!      ", "Device Fault, Please", "   Check Hardware!  "});
  Lay(b[5], {KindAlert, 50, 10, 24, 5, 1}, "Error!",
      {"Not enough memory to", "    perform this    ", "     Operation!     "});
  Lay(b[6], {KindAlert, 20, 4, 24, 5, 1}, "Error!",
      {"  Cannot paste here ", " it would push notes", " past column 3000!  "});
  // An empty text still counts as a line, so the box keeps a row for SetBoxLine to fill. Lines set
  // that way are 20 characters long and need width 24.
  Lay(b[7], {KindAlert, 20, 4, 24, 5, 1}, "Error!",
      {"        Error!      ", "  Cannot play song: ", ""});
  Lay(b[8], {KindAlert, 20, 4, 24, 4, 1}, "Export message", {"    Song written as ", ""});
  Lay(b[9], {KindAlert, 20, 4, 24, 6, 1}, "Error!",
      {"        Error!      ", "    Cannot write    ", "", ""});
  // SetBoxLines changes Count and Height along with the text: three lines give height 5.
  Lay(b[10], {KindAlert, 20, 4, 24, 3, 1}, "Import message", {""});

  auto& c = p.Win.LineLayoutChoices;
  const std::string_view choices[] = {
      "Blank Line:   1=", "Blank Lines:  2=", "Blank Lines:  3=", "Blank Lines:  4=",
      "Bass Lines:   4=", "Bass Lines:   5=", "Bass Lines:   6=", "Guitar Lines: 6=",
      "Guitar Lines: 7=", "None           ="};
  // Moves the texts to places counted from 1; the bound must equal the number of strings above.
  for (int k = 1; k <= 10; ++k) c[k] = choices[k - 1];
}

}  // namespace fq
