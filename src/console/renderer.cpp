#include "console/renderer.h"

#include <algorithm>
#include <string_view>

#include "console/cp437.h"

namespace fq {

namespace {

// DOS colour order (blue 1, red 4) to ANSI order (red 1, blue 4).
constexpr int AnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) {
  out += std::to_string(n);
}

}  // namespace

void Renderer::MoveTo(int col, int row, std::string& out) {
  if (row == Row_ && col == Col_) return;
  if (row == Row_) {
    if (col == 1) {
      out += '\r';
    } else {
      out += "\x1b[";
      AppendNumber(out, col);
      out += 'G';
    }
  } else if (row == Row_ + 1 && col == 1 && Row_ != 0) {
    // Never issued from row 25, so the line feed cannot scroll.
    out += "\r\n";
  } else {
    out += "\x1b[";
    AppendNumber(out, row);
    if (col != 1) {
      out += ';';
      AppendNumber(out, col);
    }
    out += 'H';
  }
  Col_ = col;
  Row_ = row;
}

void Renderer::SetAttr(int attr, std::string& out) {
  if (attr == Attr_) return;
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  bool fgChanged = Attr_ < 0 || fg != (Attr_ & 0x0F);
  bool bgChanged = Attr_ < 0 || bg != ((Attr_ >> 4) & 0x07);
  out += "\x1b[";
  if (fgChanged) AppendNumber(out, (fg < 8 ? 30 : 90) + AnsiOrder[fg & 7]);
  if (fgChanged && bgChanged) out += ';';
  if (bgChanged) AppendNumber(out, 40 + AnsiOrder[bg]);
  out += 'm';
  Attr_ = attr;
}

void Renderer::Render(const Cells& cells, int cursorCol, int cursorRow, std::string& out) {
  bool full = Full_;
  if (full) {
    // Black background, then erase: whatever lies beyond the screen stays black.
    out += "\x1b[0;37;40m\x1b[?25h\x1b[2J";
    Attr_ = 0x07;
    Col_ = Row_ = 0;
    Full_ = false;
  }
  for (int i = 0; i < ScreenCols * Rows_; ++i) {
    Cell c = cells[i];
    c.Attr &= 0x7F;
    if (!full && c == Last_[i]) continue;
    int row = i / ScreenCols + 1;
    int col = i % ScreenCols + 1;
    MoveTo(col, row, out);
    SetAttr(c.Attr, out);
    out += Cp437Utf8(c.Ch);
    Last_[i] = c;
    // The cursor stops at the last column when auto-wrap is off; some terminals still
    // keep a pending wrap there, so it is not relied on.
    Col_ = col < ScreenCols ? col + 1 : 0;
  }
  MoveTo(std::clamp(cursorCol, 1, ScreenCols), std::clamp(cursorRow, 1, std::max(Rows_, 1)), out);
}

void Renderer::SmallNotice(int cols, int rows, std::string& out) {
  std::string now = "This one is " + std::to_string(cols) + " x " + std::to_string(rows) + ".";
  const std::string_view lines[] = {"FRETQUILL needs a terminal", "of at least 80 x 24.", now};
  constexpr int Count = 3;
  out += "\x1b[0m\x1b[?25l\x1b[2J";
  int top = std::max(1, (rows - Count) / 2 + 1);
  for (int i = 0; i < Count && top + i <= rows; ++i) {
    std::string_view text = lines[i].substr(0, static_cast<std::size_t>(std::max(cols, 0)));
    int left = std::max(1, (cols - static_cast<int>(text.size())) / 2 + 1);
    out += "\x1b[";
    AppendNumber(out, top + i);
    out += ';';
    AppendNumber(out, left);
    out += 'H';
    out += text;
  }
  Invalidate();
}

}  // namespace fq
