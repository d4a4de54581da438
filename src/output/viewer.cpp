#include "output/viewer.h"

#include <algorithm>
#include <array>

#include "console/cp437.h"
#include "console/keys.h"
#include "core/program.h"
#include "ui/message_box.h"

namespace fq {

namespace {

constexpr std::size_t PageWidth = 80;
constexpr std::size_t ShownWidth = 78;
constexpr std::size_t PrintedWidth = 79;

constexpr std::string_view ViewerTitle =
    "                               Viewing Output Tab                     Esc - Exit";

// Where each scrolling key of the viewer moves the first row shown.
struct ViewMove {
  std::uint8_t Code;
  int (*Apply)(int top, int rowCount);
};
constexpr std::array<ViewMove, 6> ViewMoves{{
    {Key::Home, [](int, int) { return 1; }},
    {Key::End, [](int, int rows) { return rows - 21; }},
    {Key::PgUp, [](int top, int) { return top - 20; }},
    {Key::PgDn, [](int top, int) { return top + 20; }},
    {Key::Up, [](int top, int) { return top - 1; }},
    {Key::Down, [](int top, int) { return top + 1; }},
}};

void DrawViewer(Screen& s, const std::vector<std::string>& page, int viewTop) {
  const int rowCount = static_cast<int>(page.size());
  const int last = std::min(21, rowCount - viewTop - 1);
  s.SetColours(Colour::LightGrey, Colour::Black);
  for (int i = 0; i <= last; ++i) {
    s.GotoXY(1, 2 + i);
    // Character by character into the cells, with nothing to allocate once the page is made.
    const std::string_view row = page[viewTop - 1 + i];
    std::size_t at = 0;
    for (std::size_t n = 0; n < ShownWidth && at < row.size(); ++n)
      s.WriteChar(UnicodeToCp437(NextUtf8(row, at)).value_or('?'));
  }
  s.SetColours(Colour::Black, Colour::LightGrey);
  s.GotoXY(1, 24);
  s.Write("Presenting lines ");
  s.WriteInt(viewTop, 3);
  s.Write(" through ");
  s.WriteInt(viewTop + 19, 3);
  s.GotoXY(70, 24);
}

}  // namespace

std::vector<std::string> TabPage(std::string_view text) {
  std::vector<std::string> page;
  std::string row;
  std::size_t chars = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    const char32_t c = NextUtf8(text, at);
    if (c > 13) {
      if (chars < PageWidth) {
        row.append(text.substr(start, at - start));
        ++chars;
      }
    } else if (c == 13) {
      row.append(PageWidth - chars, ' ');
      page.push_back(std::move(row));
      row.clear();
      chars = 0;
    }
  }
  return page;
}

void ViewTab(Program& p, std::string_view text) {
  p.Win.MenuState = MenuStateStay;
  std::vector<std::string> page = TabPage(text);
  // The bounds below never show the last row, which is blank when systems are spaced; a
  // blank row after a last row with text (staff space 0) lets every row be reached.
  if (!page.empty() && page.back().find_first_not_of(' ') != std::string::npos)
    page.emplace_back(PageWidth, ' ');
  const int rowCount = static_cast<int>(page.size());
  Screen& s = p.Scr();

  const auto screenSave = s.Cells();
  const std::uint8_t attrSave = s.Attr();
  const int colSave = s.WhereX();
  const int rowSave = s.WhereY();

  s.ClearScreen();
  s.SetColours(Colour::Black, Colour::LightGrey);
  s.GotoXY(1, 1);
  s.Write(ViewerTitle);
  s.GotoXY(1, 24);
  s.ClearToLineEnd();

  int viewTop = 1;
  for (;;) {
    DrawViewer(s, page, viewTop);
    const std::uint8_t key = p.Con.ReadKey();
    if (key == Key::Esc || key == Key::Enter) break;
    if (key != Key::Extended) continue;
    const std::uint8_t code = p.Con.ReadKey();
    for (const ViewMove& m : ViewMoves)
      if (m.Code == code) viewTop = m.Apply(viewTop, rowCount);
    if (viewTop + 22 > rowCount) viewTop = rowCount - 22;
    if (viewTop < 1) viewTop = 1;
  }

  s.Cells() = screenSave;
  s.SetColours(attrSave & 0x0F, (attrSave >> 4) & 0x07);
  s.GotoXY(colSave, rowSave);
}

void PrintTab(Program& p, std::string_view text) {
  p.Win.MenuState = MenuStateStay;
  const std::vector<std::string> page = TabPage(text);

  std::string line;
  line.reserve(PrintedWidth * 4 + 2);
  int error = p.Con.PrinterOpen();
  OpenMessageBox(p, 3);
  for (std::size_t r = 0; r < page.size() && error == 0; ++r) {
    line.assign(FirstChars(page[r], PrintedWidth));
    line += "\r\n";
    error = p.Con.PrinterWrite(line);
  }
  // The spooler may refuse the job only once it has it all, so a failed close is a device
  // fault as well.
  const int closeError = p.Con.PrinterClose();
  if (error == 0) error = closeError;
  CloseMessageBox(p);

  if (error != 0) ShowMessageBoxUntilKey(p, 4, true);
}

}  // namespace fq
