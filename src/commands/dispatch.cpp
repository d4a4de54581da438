#include "commands/commands.h"
#include "shell/program.h"

namespace fq {

void DispatchCommand(Program& p, std::uint8_t, std::uint8_t, InputText&) {
  p.win.MenuState = MenuStateStay;
}

}  // namespace fq
