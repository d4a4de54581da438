#pragma once

#include <cstdint>

namespace fq {

struct Program;

// Create (1), View (2) or Print (3) the TAB text of the song. Leaves MenuState at 99.
void OutputTab(Program& p, std::uint8_t mode);

}  // namespace fq
