#include "editor/editing.h"
#include "shell/program.h"

namespace fq {

void DeleteColumn(Program&) {}
void InsertColumn(Program&) {}
void InsertBarLine(Program&) {}
void InsertSystemBreak(Program&) {}
void EndTechnique(Program&) {}

}  // namespace fq
