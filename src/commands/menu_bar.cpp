/*
 * Runs one menu after another until MenuState is MenuStateExit; a state other than left or right
 * opens the same menu again.
 */
#include "commands/commands.h"
#include "commands/preference_items.h"
#include "editor/editor.h"
#include "core/program.h"

namespace fq {

void RunMenuBar(Program& p, std::uint8_t menu) {
  RebuildPreferenceItems(p);
  const int count = p.Win.MenuBarCount;
  int b = menu;
  Screen& s = p.Scr();
  do {
    const MenuDef& d = p.Win.MenuDefs[b];
    s.SetColours(15, 0);
    s.GotoXY(d.Left + 1, 1);
    s.Write(d.Title);
    RunWindow(p, static_cast<std::uint8_t>(b));
    DrawMenuBar(p);
    if (p.Win.MenuState == MenuStateLeft) --b;
    if (p.Win.MenuState == MenuStateRight) ++b;
    // Menus count from 1: of three, left from 1 wraps to 3.
    if (b < 1) b = count;
    if (b > count) b = 1;
  } while (p.Win.MenuState != MenuStateExit);
}

}  // namespace fq
