#include "output/output.h"
#include "shell/program.h"

namespace fq {

std::vector<std::string> TabPage(std::string_view) {
  return {};
}
void ViewTab(Program&, std::string_view) {}
void PrintTab(Program&, std::string_view) {}

}  // namespace fq
