#include "console/renderer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/cp437.h"

namespace fq {

namespace {

// DOS colour order (blue 1, red 4) to ANSI order (red 1, blue 4).
constexpr int AnsiOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::uint8_t Grey = 0x07;
// What a clear, an erase or a shift sent in grey on black leaves in a cell.
constexpr Cell Blank{' ', Grey};

// A shift must leave at least this many fewer cells to send than the row has changed, and
// a row with fewer cells of new characters than ShiftWorthCells is not worth a look.
constexpr int ShiftGain = 3;
constexpr int ShiftWorthCells = 6;
// Cells turned blank from which clearing the screen first is weighed against the changes.
constexpr int ClearWorthCells = ScreenCols * ScreenRows / 4;
// What the move past an erased run of blanks may cost, as the cursor stays at its start.
constexpr int EraseMoveCost = 5;
// Rows 1 to 25 as the bits of a row set.
constexpr std::uint32_t AllRows = ((1u << ScreenRows) - 1) << 1;

// Cells compared as the two bytes they are.
bool Same(Cell a, Cell b) {
  return std::bit_cast<std::uint16_t>(a) == std::bit_cast<std::uint16_t>(b);
}

// The first index from i on where rows a and b differ, ScreenCols when none: unchanged runs
// are passed four cells at a time.
int NextDiff(const Cell* a, const Cell* b, int i) {
  for (; i + 4 <= ScreenCols; i += 4) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a + i, sizeof x);
    std::memcpy(&y, b + i, sizeof y);
    if (x != y) break;
  }
  while (i < ScreenCols && Same(a[i], b[i])) ++i;
  return i;
}

int Digits(int n) {
  return n < 10 ? 1 : n < 100 ? 2 : 3;
}

void AppendNumber(std::string& out, int n) {
  char digits[4];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += digits[--len];
}

// CSI n final, with n left out where it is 1: the default of every sequence sent so.
int CsiCost(int n) {
  return n == 1 ? 3 : 3 + Digits(n);
}
void AppendCsi(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) AppendNumber(out, n);
  out += final;
}

// CSI row;col H, the parts that are 1 left out.
int CupCost(int col, int row) {
  if (col == 1) return row == 1 ? 3 : 3 + Digits(row);
  return 4 + Digits(row) + Digits(col);
}

// Moves along a row, from column from (0 when unknown) to col.
enum class Along : std::uint8_t { Stay, Return, Forward, Back, Backspace, Absolute };
struct AlongMove {
  Along How;
  int Cost;
};

AlongMove BestAlong(int from, int col) {
  if (from == col) return {Along::Stay, 0};
  if (col == 1) return {Along::Return, 1};
  AlongMove best{Along::Absolute, CsiCost(col)};
  if (from != 0 && col > from && CsiCost(col - from) < best.Cost)
    best = {Along::Forward, CsiCost(col - from)};
  if (from != 0 && col < from) {
    const int n = from - col;
    if (n <= 2)
      best = {Along::Backspace, n};
    else if (CsiCost(n) < best.Cost)
      best = {Along::Back, CsiCost(n)};
  }
  return best;
}

void AppendAlong(std::string& out, AlongMove m, int from, int col) {
  switch (m.How) {
    case Along::Stay:
      break;
    case Along::Return:
      out += '\r';
      break;
    case Along::Forward:
      AppendCsi(out, col - from, 'C');
      break;
    case Along::Back:
      AppendCsi(out, from - col, 'D');
      break;
    case Along::Backspace:
      out.append(static_cast<std::size_t>(from - col), '\b');
      break;
    case Along::Absolute:
      AppendCsi(out, col, 'G');
      break;
  }
}

// Down by line feeds (they keep the column, and never start on row 25, so they cannot
// scroll) or CSI n B; up by CSI n A.
int UpDownCost(int from, int row) {
  if (row == from) return 0;
  if (row > from) return std::min(row - from, CsiCost(row - from));
  return CsiCost(from - row);
}

void AppendUpDown(std::string& out, int from, int row) {
  if (row > from && row - from <= CsiCost(row - from))
    out.append(static_cast<std::size_t>(row - from), '\n');
  else if (row > from)
    AppendCsi(out, row - from, 'B');
  else if (row < from)
    AppendCsi(out, from - row, 'A');
}

int Utf8Length(std::uint8_t ch) {
  static const auto lengths = [] {
    std::array<std::uint8_t, 256> l{};
    for (int b = 0; b < 256; ++b)
      l[static_cast<std::size_t>(b)] =
          static_cast<std::uint8_t>(Cp437Utf8(static_cast<std::uint8_t>(b)).size());
    return l;
  }();
  return lengths[ch];
}

bool SameRow(const Cell* a, const Cell* b) {
  return std::memcmp(a, b, sizeof(Cell) * ScreenCols) == 0;
}

// Cell i of the row shown, shifted by shift (left when positive, right when negative) from
// index first on.
Cell ShiftedCell(const Cell* shown, int first, int shift, int i) {
  if (i < first) return shown[i];
  const int from = i + shift;
  if (shift > 0) return from < ScreenCols ? shown[from] : Blank;
  return from >= first ? shown[from] : Blank;
}

// Cells of want from index first on that differ from the row shown shifted by shift,
// counted up to limit.
int Mismatches(const Cell* shown, const Cell* want, int first, int shift, int limit) {
  int m = 0;
  auto count = [&](bool differs) { return differs && ++m >= limit; };
  if (shift > 0) {
    for (int i = first; i < ScreenCols - shift; ++i)
      if (count(!Same(shown[i + shift], want[i]))) return m;
    for (int i = ScreenCols - shift; i < ScreenCols; ++i)
      if (count(!Same(want[i], Blank))) return m;
  } else {
    const int k = -shift;
    for (int i = first; i < first + k; ++i)
      if (count(!Same(want[i], Blank))) return m;
    for (int i = first + k; i < ScreenCols; ++i)
      if (count(!Same(shown[i - k], want[i]))) return m;
  }
  return m;
}

// Whether a few of the changed cells in the part that shifts, spread over them, come right
// with the shift: a quick look before counting. changes are the changed cells in order.
bool Plausible(const Cell* shown, const Cell* want, int first, int shift, const int* changes,
               int count) {
  const int* lo = changes;
  const int* hi = changes + count;
  if (shift > 0)
    hi = std::lower_bound(lo, hi, ScreenCols - shift);
  else
    lo = std::lower_bound(lo, hi, first - shift);
  const auto span = static_cast<int>(hi - lo);
  if (span < ShiftGain) return false;
  constexpr int Samples = 8;
  const int n = std::min(span, Samples);
  int misses = 0;
  for (int s = 0; s < n; ++s) {
    const int i = lo[span * s / n];
    if (!Same(shown[i + shift], want[i]) && ++misses == 2) return false;
  }
  return true;
}

// The shift of the row from index first on that leaves the fewest cells to send, 0 when
// none leaves clearly fewer than the changed cells. The hint goes first: the rows of a
// scrolled view all move alike.
int FindShift(const Cell* shown, const Cell* want, int first, const int* changes, int changed,
              int hint) {
  int limit = changed - ShiftGain;
  int best = 0;
  auto consider = [&](int shift) {
    const int m = Mismatches(shown, want, first, shift, limit);
    if (m < limit) {
      limit = m;
      best = shift;
    }
  };
  const int widest = ScreenCols - first - 1 - ShiftGain;
  if (hint != 0 && std::abs(hint) <= widest) {
    consider(hint);
    // As good as a shift gets: the cells that come in and a few more.
    if (best == hint && limit <= std::abs(hint) + 2) return best;
  }
  // The cells that come in are blanks: where the frame has none there, they count
  // against the shift, and past a point no shift that far can do.
  int leftFloor = 0;
  int rightFloor = 0;
  for (int k = 1; k <= widest; ++k) {
    leftFloor += Same(want[ScreenCols - k], Blank) ? 0 : 1;
    rightFloor += Same(want[first + k - 1], Blank) ? 0 : 1;
    const bool left = leftFloor < limit;
    const bool right = rightFloor < limit;
    if (!left && !right) break;
    if (left && k != hint && Plausible(shown, want, first, k, changes, changed)) consider(k);
    if (right && -k != hint && Plausible(shown, want, first, -k, changes, changed)) consider(-k);
  }
  return best;
}

}  // namespace

void Renderer::SetRows(int rows) {
  Rows_ = std::clamp(rows, 1, ScreenRows);
  RowSet_ = AllRows & (((1u << Rows_) - 1) << 1);
  Invalidate();
}

int Renderer::MoveCost(int col, int row) const {
  if (row == Pen_.Row && col == Pen_.Col) return 0;
  int best = CupCost(col, row);
  if (Pen_.Row != 0)
    best = std::min(best, UpDownCost(Pen_.Row, row) + BestAlong(Pen_.Col, col).Cost);
  return best;
}

void Renderer::MoveTo(int col, int row, std::string& out) {
  if (row == Pen_.Row && col == Pen_.Col) return;
  const AlongMove along = BestAlong(Pen_.Col, col);
  if (Pen_.Row != 0 && UpDownCost(Pen_.Row, row) + along.Cost < CupCost(col, row)) {
    AppendUpDown(out, Pen_.Row, row);
    AppendAlong(out, along, Pen_.Col, col);
  } else {
    out += "\x1b[";
    if (row != 1 || col != 1) AppendNumber(out, row);
    if (col != 1) {
      out += ';';
      AppendNumber(out, col);
    }
    out += 'H';
  }
  Pen_.Col = col;
  Pen_.Row = row;
}

void Renderer::SetAttr(int attr, std::string& out) {
  if (attr == Pen_.Attr) return;
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  bool fgChanged = Pen_.Attr < 0 || fg != (Pen_.Attr & 0x0F);
  bool bgChanged = Pen_.Attr < 0 || bg != ((Pen_.Attr >> 4) & 0x07);
  out += "\x1b[";
  if (fgChanged) AppendNumber(out, (fg < 8 ? 30 : 90) + AnsiOrder[fg & 7]);
  if (fgChanged && bgChanged) out += ';';
  if (bgChanged) AppendNumber(out, 40 + AnsiOrder[bg]);
  out += 'm';
  Pen_.Attr = attr;
}

void Renderer::ClearScreen(std::string& out) {
  // The erase does not move the cursor.
  SetAttr(Grey, out);
  out += "\x1b[2J";
  Last_.fill(Blank);
}

bool Renderer::SendCells(int row, Cell* shown, const Cell* want, std::string& out,
                         std::size_t budget) {
  // From blankFrom on the row is blank: an erase to its end can do.
  int blankFrom = ScreenCols;
  while (blankFrom > 0 && Same(want[blankFrom - 1], Blank)) --blankFrom;
  bool eraseWeighed = false;
  for (int i = NextDiff(shown, want, 0); i < ScreenCols; i = NextDiff(shown, want, i + 1)) {
    const int col = i + 1;
    if (i >= blankFrom && !eraseWeighed) {
      eraseWeighed = true;
      int changed = 0;
      for (int j = i; j < ScreenCols; ++j) changed += Same(shown[j], want[j]) ? 0 : 1;
      // Sent one by one they would cost a byte each at least, in grey too.
      if (changed >= 3) {
        MoveTo(col, row, out);
        SetAttr(Grey, out);
        out += "\x1b[K";
        std::fill(shown + i, shown + ScreenCols, Blank);
        return out.size() <= budget;
      }
    }
    if (want[i].Ch == ' ' && (want[i].Attr & 0x70) == 0) {
      // A run of blanks on black is erased rather than written, when that pays for the
      // move after it. Coloured runs are written: a pane capture of tmux leaves erased
      // cells out, colour and all.
      int run = i;
      int changed = 0;
      int runEnd = i;
      while (run < ScreenCols && Same(want[run], want[i])) {
        if (!Same(shown[run], want[run])) {
          ++changed;
          runEnd = run + 1;
        }
        ++run;
      }
      const int n = runEnd - i;
      if (changed >= CsiCost(n) + EraseMoveCost) {
        MoveTo(col, row, out);
        SetAttr(want[i].Attr, out);
        AppendCsi(out, n, 'X');
        std::fill(shown + i, shown + runEnd, want[i]);
        if (out.size() > budget) return false;
        i = runEnd - 1;
        continue;
      }
    }
    if (Pen_.Row == row && Pen_.Col != 0 && Pen_.Col < col) {
      // The unchanged cells up to this one, written again if that is cheaper than moving
      // and they need no colour change.
      const int move = MoveCost(col, row);
      int cost = 0;
      int j = Pen_.Col - 1;
      for (; j < i && want[j].Attr == Pen_.Attr && cost <= move; ++j)
        cost += Utf8Length(want[j].Ch);
      if (j == i && cost <= move) {
        for (j = Pen_.Col - 1; j < i; ++j) out += Cp437Utf8(want[j].Ch);
        Pen_.Col = col;
      }
    }
    MoveTo(col, row, out);
    SetAttr(want[i].Attr, out);
    out += Cp437Utf8(want[i].Ch);
    shown[i] = want[i];
    // The cursor stops at the last column when auto-wrap is off; some terminals still
    // keep a pending wrap there, so its column is not relied on.
    Pen_.Col = col < ScreenCols ? col + 1 : 0;
    if (out.size() > budget) return false;
  }
  return true;
}

void Renderer::SendShifted(int row, Cell* shown, const Cell* want, int first, int shift, int end,
                           bool ahead, std::string& out) {
  // Each as the terminal does it: deleted cells close up from the right and blanks come
  // in at column 80; inserted ones push cells past column 80, which must be blanks so
  // that nothing shows there on a wider terminal.
  auto op = [&](int at, int n, char final) {
    MoveTo(at + 1, row, out);
    SetAttr(Grey, out);
    AppendCsi(out, n, final);
    if (final == 'P') {
      std::copy(shown + at + n, shown + ScreenCols, shown + at);
      std::fill(shown + ScreenCols - n, shown + ScreenCols, Blank);
    } else {
      std::copy_backward(shown + at, shown + ScreenCols - n, shown + ScreenCols);
      std::fill(shown + at, shown + at + n, Blank);
    }
  };
  const int k = std::abs(shift);
  if (shift > 0) {
    if (ahead) {
      // Written at column 80, the cell the shift by one brings to column 79 needs no
      // move after it.
      MoveTo(ScreenCols, row, out);
      SetAttr(want[ScreenCols - 2].Attr, out);
      out += Cp437Utf8(want[ScreenCols - 2].Ch);
      shown[ScreenCols - 1] = want[ScreenCols - 2];
      Pen_.Col = 0;
    }
    // Columns from end on come back where they were.
    op(first, k, 'P');
    if (end < ScreenCols) op(end - k, k, '@');
  } else {
    if (end < ScreenCols || !std::all_of(shown + ScreenCols - k, shown + ScreenCols,
                                         [](Cell c) { return Same(c, Blank); }))
      op(end - k, k, 'P');
    op(first, k, '@');
  }
  SendCells(row, shown, want, out);
}

void Renderer::SendRow(int row, const Cell* want, std::string& out) {
  Cell* shown = &Last_[static_cast<std::size_t>((row - 1) * ScreenCols)];
  int first = -1;
  int last = -1;
  int changed = 0;
  int newChars = 0;
  int changes[ScreenCols];
  for (int i = NextDiff(shown, want, 0); i < ScreenCols; i = NextDiff(shown, want, i + 1)) {
    if (first < 0) first = i;
    last = i;
    changes[changed++] = i;
    if (shown[i].Ch != want[i].Ch) ++newChars;
  }
  if (changed == 0) return;
  // A row only recoloured, as the cursor line is, has nothing a shift could keep, nor has
  // one of blanks, as after a clear.
  const bool blank =
      std::all_of(shown + first, shown + ScreenCols, [](Cell c) { return Same(c, Blank); });
  const int shift = newChars >= ShiftWorthCells && !blank
                        ? FindShift(shown, want, first, changes, changed, LastShift_)
                        : 0;
  if (shift == 0) {
    SendCells(row, shown, want, out);
    return;
  }
  // The shift of the rest of the row; the shift of the part up to the last change only,
  // when the rest shifted would need sending; the cells alone, when they can be shorter,
  // a byte a cell at least: the shortest is sent.
  const Pen start = Pen_;
  std::string* best = nullptr;
  Pen bestEnd{};
  bool shifted = false;
  auto attempt = [&](int end, bool ahead) {
    std::string& tried = RowTries_[best == &RowTries_[0] ? 1 : 0];
    tried.clear();
    Pen_ = start;
    std::copy(shown, shown + ScreenCols, SpareRow_.begin());
    if (end != 0) {
      SendShifted(row, SpareRow_.data(), want, first, shift, end, ahead, tried);
    } else if (!SendCells(row, SpareRow_.data(), want, tried, best->size())) {
      return;
    }
    if (!best || tried.size() < best->size()) {
      best = &tried;
      bestEnd = Pen_;
      shifted = end != 0;
    }
  };
  attempt(ScreenCols, false);
  if (shift == 1 && !Same(want[ScreenCols - 2], Blank)) attempt(ScreenCols, true);
  const int end = last + 1;
  if (end < ScreenCols && end - std::abs(shift) > first) {
    bool tailDiffers = false;
    for (int i = end; i < ScreenCols && !tailDiffers; ++i)
      tailDiffers = !Same(ShiftedCell(shown, first, shift, i), want[i]);
    if (tailDiffers) attempt(end, false);
  }
  // Alone, each changed cell costs a byte at least, but an erase can do blanks for less.
  int least = 0;
  bool blanks = false;
  for (int i = 0; i < changed; ++i) {
    if (want[changes[i]].Ch == ' ')
      blanks = true;
    else
      ++least;
  }
  least += blanks ? 3 : 0;
  if (static_cast<std::size_t>(least) < best->size()) attempt(0, false);
  if (shifted) LastShift_ = shift;
  out += *best;
  Pen_ = bestEnd;
  std::copy(want, want + ScreenCols, shown);
}

void Renderer::SendRows(const Cells& want, std::uint32_t rows, int lastRow, std::string& out) {
  // The row the cursor ends on goes last, so that the cursor has little way to go.
  auto send = [&](int row) {
    if (rows & (1u << row))
      SendRow(row, &want[static_cast<std::size_t>((row - 1) * ScreenCols)], out);
  };
  for (int row = 1; row <= ScreenRows; ++row)
    if (row != lastRow) send(row);
  send(lastRow);
}

void Renderer::Render(const Cells& cells, int cursorCol, int cursorRow, std::string& out) {
  cursorCol = std::clamp(cursorCol, 1, ScreenCols);
  cursorRow = std::clamp(cursorRow, 1, Rows_);
  // The cells as they show: the blink bit dropped, byte 0 the blank it looks like. A row
  // that is byte for byte what the terminal shows is that already.
  int blanked = 0;
  std::uint32_t dirty = 0;
  for (std::size_t at = 0; at < cells.size(); at += ScreenCols) {
    if (SameRow(&cells[at], &Last_[at])) {
      std::copy(&cells[at], &cells[at] + ScreenCols, &Want_[at]);
      continue;
    }
    dirty |= 1u << (at / ScreenCols + 1);
    // Two bytes at a time, as the compiler can do many at once.
    constexpr auto Blink = std::bit_cast<std::uint16_t>(Cell{0, 0x80});
    constexpr auto Char = std::bit_cast<std::uint16_t>(Cell{0xFF, 0});
    constexpr auto Space = std::bit_cast<std::uint16_t>(Cell{' ', 0});
    constexpr auto Empty = std::bit_cast<std::uint16_t>(Blank);
    std::uint16_t row[ScreenCols];
    std::uint16_t shown[ScreenCols];
    std::memcpy(row, &cells[at], sizeof row);
    std::memcpy(shown, &Last_[at], sizeof shown);
    for (int i = 0; i < ScreenCols; ++i) {
      std::uint16_t v = row[i] & static_cast<std::uint16_t>(~Blink);
      v = (v & Char) == 0 ? static_cast<std::uint16_t>(v | Space) : v;
      row[i] = v;
      blanked += static_cast<int>(v != shown[i] && v == Empty);
    }
    std::memcpy(&Want_[at], row, sizeof row);
  }
  if (Full_) {
    // Black background, then erase: whatever lies beyond 80 x 25 stays black.
    out += "\x1b[0;37;40m\x1b[?25h\x1b[2J";
    Last_.fill(Blank);
    Pen_ = Pen{Grey, 0, 0};
    Full_ = false;
    SendRows(Want_, AllRows & RowSet_, cursorRow, out);
  } else if (blanked >= ClearWorthCells) {
    // The changes, or a clear and the cells that are not blank: the shorter is sent. The
    // clear costs a byte for each of those cells at least.
    const Pen start = Pen_;
    const int startShift = LastShift_;
    FrameTries_[0].clear();
    SendRows(Want_, dirty & RowSet_, cursorRow, FrameTries_[0]);
    const auto least = static_cast<std::size_t>(
        std::count_if(Want_.begin(), Want_.end(), [](Cell c) { return !Same(c, Blank); }));
    if (FrameTries_[0].size() <= least) {
      out += FrameTries_[0];
    } else {
      const Pen changesEnd = Pen_;
      const int changesShift = LastShift_;
      Pen_ = start;
      LastShift_ = startShift;
      FrameTries_[1].clear();
      ClearScreen(FrameTries_[1]);
      SendRows(Want_, AllRows & RowSet_, cursorRow, FrameTries_[1]);
      if (FrameTries_[0].size() <= FrameTries_[1].size()) {
        out += FrameTries_[0];
        Pen_ = changesEnd;
        LastShift_ = changesShift;
      } else {
        out += FrameTries_[1];
      }
    }
  } else {
    SendRows(Want_, dirty & RowSet_, cursorRow, out);
  }
  MoveTo(cursorCol, cursorRow, out);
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
