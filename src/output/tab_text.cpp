/*
 * Ends the output command at once, and answers with empty text and a fixed name.
 */
#include "output/output.h"
#include "shell/program.h"

namespace fq {

void OutputTab(Program& p, std::uint8_t) {
  p.win.MenuState = MenuStateExit;
}
std::string BuildTabText(const Program&) {
  return {};
}
std::string TabFileName(std::string_view) {
  return "NONAME.TAB";
}

}  // namespace fq
