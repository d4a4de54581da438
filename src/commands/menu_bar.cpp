#include "commands/commands.h"
#include "shell/program.h"

namespace fq {

void RunMenuBar(Program& p, std::uint8_t) {
  p.win.MenuState = MenuStateExit;
}

}  // namespace fq
