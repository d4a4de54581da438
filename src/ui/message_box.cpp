#include "ui/message_box.h"

#include <algorithm>
#include <string>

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

namespace {

// The lines of a box of width 24 hold 20 characters between its border's blanks.
constexpr std::size_t LineWidth = 20;

}  // namespace

void SetBoxLine(Program& p, std::uint8_t b, int item, std::string_view text) {
  text = text.substr(0, LineWidth);
  std::string line((LineWidth - text.size()) / 2, ' ');
  line += text;
  line.resize(LineWidth, ' ');
  p.Win.BoxDefs[b].Items[item] = line;
}

void SetBoxLines(Program& p, std::uint8_t b, const std::vector<std::string>& paragraphs) {
  BoxDef& d = p.Win.BoxDefs[b];
  int item = 0;
  for (std::string_view rest : paragraphs) {
    while (item < MaxItems) {
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      if (rest.empty()) break;
      std::size_t take = std::min(rest.size(), LineWidth);
      if (take < rest.size()) {
        const std::size_t blank = rest.substr(0, LineWidth + 1).rfind(' ');
        if (blank != std::string_view::npos && blank > 0) take = blank;
      }
      std::string_view line = rest.substr(0, take);
      while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
      SetBoxLine(p, b, ++item, line);
      rest.remove_prefix(take);
    }
  }
  d.Count = static_cast<std::uint8_t>(item);
  d.Height = static_cast<std::uint8_t>(item + 2);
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
