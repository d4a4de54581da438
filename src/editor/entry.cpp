#include "editor/editing.h"
#include "shell/program.h"

namespace fq {

void EnterNote(Program&, std::uint8_t) {}
void AdvanceAfterNote(Program&, std::uint8_t) {}
void InsertPlainChar(Program&, std::uint8_t) {}

}  // namespace fq
