#include "console/lp_printer.h"

namespace fq {

LpPrinter::~LpPrinter() {
  Close();
}
int LpPrinter::Open() {
  return 5;
}
int LpPrinter::Write(std::string_view) {
  return 5;
}
int LpPrinter::Close() {
  return 0;
}

}  // namespace fq
