#include "shell/program.h"
#include "ui/window_engine.h"

namespace fq {

void RunWindow(Program& p, std::uint8_t) {
  p.win.MenuState = MenuStateExit;
}
void DrawItem(Program&, int, int, std::string_view) {}

}  // namespace fq
