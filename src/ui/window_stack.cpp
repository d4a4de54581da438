/*
 * Keeps the stack of open windows and the screen cells beneath them. PushWindow copies a
 * definition into a new top record and saves the cells, DrawWindowFrame paints over them, and
 * PopWindow puts them back. Windows must close in the reverse order of opening, since each saved
 * what the ones below had drawn.
 */
#include "ui/window_stack.h"

#include "core/program.h"

namespace fq {

bool PushWindow(Program& p, const WindowDef& d) {
  const int width = d.Width, height = d.Height, left = d.Left, top = d.Top, count = d.Count;
  // All limits are tested before the depth changes, so a refused window leaves the stack as it
  // was.
  if (p.Win.WindowDepth >= MaxWindowDepth || width * height > MaxSavedCells || left < 1 ||
      top < 1 || left + width - 1 > ScreenCols || top + height - 1 > ScreenRows || count > MaxItems)
    return false;
  ++p.Win.WindowDepth;
  OpenWindow& w = p.Win.Top();
  w.Kind = d.Kind;
  w.Selected = d.Selected;
  w.Width = d.Width;
  w.Height = d.Height;
  w.Left = d.Left;
  w.Top = d.Top;
  w.Count = d.Count;
  w.Title = d.Title;
  // Records are used again, so slots past count are emptied of an earlier window's texts.
  for (int i = 1; i <= MaxItems; ++i) w.Items[i] = i <= count ? d.Items[i] : ItemText();
  int n = 0;
  // Column by column; PopWindow must walk in the same order. At height 7, the second column's
  // second cell has index 8.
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
  // The edges leave out the corners, which are set last.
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
  // Lowered only after the cells are back, because w is the top record.
  --p.Win.WindowDepth;
  p.Scr().SetColours(Colour::LightGrey, Colour::Black);
  p.Ed.RequestStaffRedraw();
}

}  // namespace fq
