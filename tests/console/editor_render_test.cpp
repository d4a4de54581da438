#include <string>

#include "console/renderer.h"
#include "console/vterm_screen.h"
#include "support/fixture.h"

namespace fq::test {
namespace {

using EditorRender = ProgramTest;

// The editor's own screens, as a terminal emulator shows them after each frame.
TEST_F(EditorRender, TheEmulatorShowsEveryEditorFrame) {
  VtermScreen vt(80, 25);
  Renderer renderer;
  std::string out;
  auto show = [&](const char* what) {
    out.clear();
    renderer.Render(con.Scr, out);
    vt.Feed(out);
    ExpectShown(vt, con.Scr, what);
  };
  RunEditor();
  show("new song");
  Ext(Key::Down);
  show("down");
  Ext(Key::PgDn);
  show("page down");
  for (int i = 0; i < 80; ++i) con.PushExtended(Key::Right);
  Continue();
  show("scrolled right");
  p.Ed.SavedFlag = 0;
  p.Ed.TechniqueMode = 10;
  p.Ed.TechniqueRepeat = 1;
  Ext(Key::Home);
  show("home, modified, repeated vibrato");
  Ext(Key::AltF);
  show("file menu");
}

}  // namespace
}  // namespace fq::test
