/*
 * Draws the menu bar on row 1 and moves between its menus. RunMenuBar opens one window at a time
 * through RunWindow, and the MenuState left behind picks the next menu or ends the loop.
 */
#include "ui/menu_bar.h"

#include <string_view>

#include "core/program.h"
#include "ui/preference_items.h"
#include "ui/run_window.h"

namespace fq {

void RunMenuBar(Program& p, std::uint8_t menu) {
  RebuildPreferenceItems(p);
  const int count = p.Win.MenuBarCount;
  int b = menu;
  Screen& s = p.Scr();
  do {
    const MenuDef& d = p.Win.MenuDefs[b];
    s.SetColours(Colour::White, Colour::Black);
    // Left + 1 must be the column DrawMenuBar reaches: four blanks put the first title at column
    // 5, and that menu has Left 4.
    s.GotoXY(d.Left + 1, 1);
    s.Write(d.Title);
    RunWindow(p, static_cast<std::uint8_t>(b));
    DrawMenuBar(p);
    if (p.Win.MenuState == MenuStateLeft) --b;
    if (p.Win.MenuState == MenuStateRight) ++b;
    // The ends join: with three menus, Left from 1 gives 0 and then 3.
    if (b < 1) b = count;
    if (b > count) b = 1;
  } while (p.Win.MenuState != MenuStateExit);
}

int MenuTitleAt(const Program& p, int col) {
  for (int b = 1; b <= p.Win.MenuBarCount; ++b) {
    const MenuDef& d = p.Win.MenuDefs[b];
    const int first = d.Left + 1;
    if (col >= first && col < first + static_cast<int>(d.Title.size())) return b;
  }
  // The blanks between titles belong to no menu.
  return 0;
}

// Row 1: four blanks before each title, its first letter red and the rest black on grey.
void DrawMenuBar(Program& p) {
  Screen& s = p.Scr();
  s.GotoXY(1, 1);
  for (int m = 1; m <= p.Win.MenuBarCount; ++m) {
    std::string_view title = p.Win.MenuDefs[m].Title;
    s.SetColours(Colour::Black, Colour::LightGrey);
    s.Write("    ");
    if (title.empty()) continue;
    s.TextColour(Colour::Red);
    s.WriteChar(static_cast<std::uint8_t>(title[0]));
    s.TextColour(Colour::Black);
    s.Write(title.substr(1));
  }
}

}  // namespace fq
