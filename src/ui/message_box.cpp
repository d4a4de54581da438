#include "ui/message_box.h"

#include "core/program.h"
#include "ui/window_stack.h"

namespace fq {

void OpenMessageBox(Program& p, std::uint8_t b) {
  const BoxDef& d = p.Win.BoxDefs[b];
  p.Win.MenuState = MenuStateStay;
  if (!PushWindow(p, d)) return;
  if (d.Kind == KindAlert)
    DrawWindowFrame(p, Colour::White, Colour::Red);
  else
    DrawWindowFrame(p, Colour::Black, Colour::LightGrey);
  Screen& s = p.Scr();
  for (int i = 1; i <= d.Count; ++i) {
    s.GotoXY(d.Left + 2, d.Top + i);
    s.Write(d.Items[i]);
  }
  s.GotoXY(1, 1);
  // The screen otherwise goes out only when the program waits for a key; a box that stands
  // while the program works must be seen now.
  p.Con.Show();
}

void CloseMessageBox(Program& p) {
  PopWindow(p);
}

void ShowMessageBoxUntilKey(Program& p, std::uint8_t b, bool consume) {
  OpenMessageBox(p, b);
  p.Con.WaitForKey();
  if (consume) {
    // An extended key comes as two bytes; both belong to the key that closed the box.
    if (p.Con.ReadKey() == 0 && p.Con.KeyPressed()) p.Con.ReadKey();
  }
  CloseMessageBox(p);
}

}  // namespace fq
