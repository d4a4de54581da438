#pragma once

namespace fq {

struct Program;

// Columns that Ins and Del shift; the cells right of them are never touched.
constexpr int InsertLastCol = 2996;
constexpr int DeleteLastCol = 2997;

// Column commands.
void DeleteColumn(Program& p);
void InsertColumn(Program& p);
void InsertBarLine(Program& p);
void InsertSystemBreak(Program& p);
void EndTechnique(Program& p);

}  // namespace fq
