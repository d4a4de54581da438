#pragma once

#include <cstdint>

namespace fq {

struct Program;

// Starts a new song with layout item 1-6 of the New menu (6: the Custom Lines list).
void NewSong(Program& p, std::uint8_t item);
void CycleLayoutChoice(Program& p, std::uint8_t slot, int step);
void ComposeCustomLines(Program& p);

}  // namespace fq
