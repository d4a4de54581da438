#pragma once

namespace fq {

struct Program;

// Column commands.
void DeleteColumn(Program& p);
void InsertColumn(Program& p);
void InsertBarLine(Program& p);
void InsertSystemBreak(Program& p);
void EndTechnique(Program& p);

}  // namespace fq
