#include <string>

#include "console/renderer.h"
#include "console/vterm_screen.h"
#include "support/fixture.h"

namespace fq::test {
namespace {

using EditorRender = ProgramTest;

// The editor's own screens, as a terminal emulator of 80 columns and one wider show them
// after each frame: scrolls of the view either way, columns inserted and deleted, the
// cursor line moving, a menu.
TEST_F(EditorRender, TheEmulatorShowsEveryEditorFrame) {
  VtermScreen vt(80, 25);
  VtermScreen wide(100, 30);
  Renderer renderer;
  Renderer wideRenderer;
  std::string out;
  auto show = [&](const std::string& what) {
    out.clear();
    renderer.Render(con.Scr, out);
    vt.Feed(out);
    ExpectShown(vt, con.Scr, what);
    out.clear();
    wideRenderer.Render(con.Scr, out);
    wide.Feed(out);
    ExpectShown(wide, con.Scr, what + " (wide)");
    for (int row = 1; row <= wide.Rows; ++row)
      for (int col = ScreenCols + 1; col <= wide.Cols; ++col)
        ASSERT_EQ(wide.Char(col, row), U' ') << what << " past column 80 at " << col << "," << row;
  };
  RunEditor();
  show("new song");
  Ext(Key::Down);
  show("down");
  // Notes along the staff, so that a scroll moves something.
  for (int i = 0; i < 60; ++i) Keys(i % 5 == 0 ? "\x02" : std::string(1, char('0' + i % 10)));
  show("a riff typed");
  for (int i = 0; i < 8; ++i) {
    Ext(Key::Right);
    show("right " + std::to_string(i));
  }
  Ext(Key::PgDn);
  show("page down");
  Ext(Key::CtrlRight);
  show("ctrl-right");
  Ext(Key::PgUp);
  show("page up");
  Ext(Key::PgUp);
  show("page up again");
  for (int i = 0; i < 14; ++i) {
    Ext(Key::CtrlLeft);
    show("ctrl-left " + std::to_string(i));
  }
  Ext(Key::Ins);
  show("insert");
  Ext(Key::Del);
  show("delete");
  Ext(Key::Del);
  show("delete again");
  Ext(Key::Up);
  show("up");
  for (int i = 0; i < 80; ++i) con.PushExtended(Key::Right);
  Continue();
  show("scrolled right");
  p.Ed.SavedFlag = 0;
  p.Ed.TechniqueMode = 10;
  p.Ed.TechniqueRepeat = 1;
  Ext(Key::Home);
  show("home, modified, repeated vibrato");
  Ext(Key::End);
  show("end");
  Ext(Key::AltF);
  show("file menu");
}

}  // namespace
}  // namespace fq::test
