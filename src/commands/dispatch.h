#pragma once

#include <cstdint>

#include "core/windows.h"

namespace fq {

struct Program;

// Carries out the choice of item in window; input is the typed field of an input box.
// Start-up installs it as the program's dispatcher.
void DispatchCommand(Program& p, std::uint8_t window, std::uint8_t item, InputText& input);

}  // namespace fq
