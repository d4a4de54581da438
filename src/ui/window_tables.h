#pragma once

namespace fq {

struct Program;

// Lays every window definition, message box and line-layout text.
void LayWindowTables(Program& p);

}  // namespace fq
