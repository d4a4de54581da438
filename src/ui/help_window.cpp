/*
 * Shows the key table in a scrolling box over the current screen and puts the screen back when it
 * closes. ShowKeyHelp keeps the index of the first visible line; each turn draws the rows, waits
 * for one event and moves the index. The frame is drawn once, and DrawRows repaints only the text
 * and the position shown on the bottom border.
 */
#include "ui/help_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/key_table.h"
#include "core/program.h"

namespace fq {
namespace {

// Menu colours: black on light grey, section titles red like the hot letters.
constexpr int Left = 3, Top = 2, Right = 78, Bottom = 23;
constexpr int TextLeft = Left + 2;
// 78 - 3 - 3 = 72 columns, 5 to 76, which leaves a blank one inside each border.
constexpr int TextWidth = Right - Left - 3;
constexpr int Rows = Bottom - Top - 1;
constexpr int Fg = 0, Bg = 7, TitleFg = 4;
constexpr std::string_view Title = " Keys ";
constexpr std::string_view Hint = " arrows PgUp PgDn Home End scroll, Esc closes ";
constexpr int WheelStep = 3;

void DrawFrame(Screen& s) {
  s.SetColours(Fg, Bg);
  s.ClearRect(Left, Top, Right, Bottom);
  const std::uint8_t attr = s.Attr();
  for (int col = Left + 1; col < Right; ++col) {
    s.SetCell(col, Top, {196, attr});
    s.SetCell(col, Bottom, {196, attr});
  }
  for (int row = Top + 1; row < Bottom; ++row) {
    s.SetCell(Left, row, {179, attr});
    s.SetCell(Right, row, {179, attr});
  }
  s.SetCell(Left, Top, {218, attr});
  s.SetCell(Right, Top, {191, attr});
  s.SetCell(Left, Bottom, {192, attr});
  s.SetCell(Right, Bottom, {217, attr});
  s.GotoXY(Left + (Right - Left + 1 - static_cast<int>(Title.size())) / 2, Top);
  s.Write(Title);
  s.GotoXY(Left + 2, Bottom);
  s.Write(Hint);
}

void DrawRows(Screen& s, const std::vector<std::string>& lines, int first) {
  const int count = static_cast<int>(lines.size());
  for (int i = 0; i < Rows; ++i) {
    const int n = first + i;
    std::string line = n < count ? lines[static_cast<std::size_t>(n)] : std::string();
    // Section titles start in the first column, entries are indented.
    const bool title = !line.empty() && line[0] != ' ';
    // Padding to the full width wipes what the row showed before; rows past the end of the table
    // come out blank.
    line.resize(static_cast<std::size_t>(TextWidth), ' ');
    s.SetColours(title ? TitleFg : Fg, Bg);
    s.GotoXY(TextLeft, Top + 1 + i);
    s.Write(line);
  }
  s.SetColours(Fg, Bg);
  const std::string where = " " + std::to_string(first + 1) + "-" +
                            std::to_string(std::min(first + Rows, count)) + " of " +
                            std::to_string(count) + " ";
  // Columns 58 to 76 become border again before the counter is written, or a shorter counter would
  // leave the start of a longer one standing.
  s.GotoXY(Right - 20, Bottom);
  for (int i = 0; i < 19; ++i) s.WriteChar(196);
  s.GotoXY(Right - 1 - static_cast<int>(where.size()), Bottom);
  s.Write(where);
  s.GotoXY(1, 1);
}

}  // namespace

void ShowKeyHelp(Program& p) {
  Screen& s = p.Scr();
  // A copy, not a reference, so drawing the box does not change it.
  const auto saved = s.Cells();
  const std::uint8_t attr = s.Attr();
  const int col = s.WhereX();
  const int row = s.WhereY();

  const std::vector<std::string> lines = KeyTableLines(TextWidth);
  const int last = std::max(0, static_cast<int>(lines.size()) - Rows);
  int first = 0;
  DrawFrame(s);
  for (;;) {
    DrawRows(s, lines, first);
    const InputEvent in = p.Con.ReadInput();
    if (in.Kind == InputEvent::Type::Mouse) {
      const MouseEvent& m = in.Mouse;
      if (m.Button == MouseButton::WheelUp) first -= WheelStep;
      if (m.Button == MouseButton::WheelDown) first += WheelStep;
      const bool inside = m.Col >= Left && m.Col <= Right && m.Row >= Top && m.Row <= Bottom;
      if (m.Button == MouseButton::Left && m.Press && !m.Motion && !inside) break;
    } else if (in.IsKey()) {
      const KeyPress k = in.Key;
      if (k.Is(Key::Esc)) break;
      if (k.IsCode(Key::Up)) --first;
      if (k.IsCode(Key::Down)) ++first;
      if (k.IsCode(Key::PgUp)) first -= Rows;
      if (k.IsCode(Key::PgDn)) first += Rows;
      if (k.IsCode(Key::Home)) first = 0;
      if (k.IsCode(Key::End)) first = last;
    }
    // The moves above need no limits of their own: PgUp at 2 gives 2 - 20 = -18, which becomes 0
    // here.
    first = std::clamp(first, 0, last);
  }

  s.Cells() = saved;
  // Splits the saved attribute into its two colours: 0x1E gives foreground 14 and background 1.
  s.SetColours(attr & 0x0F, (attr >> 4) & 0x07);
  s.GotoXY(col, row);
}

}  // namespace fq
