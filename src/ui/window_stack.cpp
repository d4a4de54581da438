#include "ui/window_stack.h"

#include "core/program.h"

namespace fq {

bool PushWindow(Program& p, std::uint8_t kind, std::uint8_t selected, std::uint8_t width,
                std::uint8_t height, std::uint8_t left, std::uint8_t top, std::uint8_t count,
                const ItemText* items, const TitleText& title) {
  if (p.Win.WindowDepth >= MaxWindowDepth || width * height > MaxSavedCells || left < 1 ||
      top < 1 || left + width - 1 > ScreenCols || top + height - 1 > ScreenRows || count > 9)
    return false;
  ++p.Win.WindowDepth;
  OpenWindow& w = p.Win.Top();
  w.Kind = kind;
  w.Selected = selected;
  w.Width = width;
  w.Height = height;
  w.Left = left;
  w.Top = top;
  w.Count = count;
  w.Title = title;
  for (int i = 1; i <= 9; ++i) w.Items[i] = i <= count ? items[i] : ItemText();
  int n = 0;
  for (int col = left; col < left + width; ++col)
    for (int row = top; row < top + height; ++row) w.SavedCells[n++] = p.Scr().GetCell(col, row);
  return true;
}

void DrawWindowFrame(Program& p, int fg, int bg) {
  const OpenWindow& w = p.Win.Top();
  Screen& s = p.Scr();
  s.SetColours(fg, bg);
  const int right = w.Left + w.Width - 1;
  const int bottom = w.Top + w.Height - 1;
  s.ClearRect(w.Left, w.Top, right, bottom);
  const std::uint8_t attr = s.Attr();
  for (int col = w.Left + 1; col < right; ++col) {
    s.SetCell(col, w.Top, {196, attr});
    s.SetCell(col, bottom, {196, attr});
  }
  for (int row = w.Top + 1; row < bottom; ++row) {
    s.SetCell(w.Left, row, {179, attr});
    s.SetCell(right, row, {179, attr});
  }
  s.SetCell(w.Left, w.Top, {218, attr});
  s.SetCell(right, w.Top, {191, attr});
  s.SetCell(w.Left, bottom, {192, attr});
  s.SetCell(right, bottom, {217, attr});
}

void PopWindow(Program& p) {
  if (p.Win.WindowDepth == 0) return;
  const OpenWindow& w = p.Win.Top();
  int n = 0;
  for (int col = w.Left; col < w.Left + w.Width; ++col)
    for (int row = w.Top; row < w.Top + w.Height; ++row)
      p.Scr().SetCell(col, row, w.SavedCells[n++]);
  --p.Win.WindowDepth;
  p.Scr().SetColours(7, 0);
  p.Ed.RequestStaffRedraw();
}

}  // namespace fq
