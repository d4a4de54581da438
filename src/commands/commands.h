#pragma once

#include <cstdint>

#include "ui/window_engine.h"

namespace fq {

struct Program;

// Runs the menu bar, opening menu first; returns when MenuState is 99.
void RunMenuBar(Program& p, std::uint8_t menu);
// Carries out the choice of item in window; input is the typed field of an input box.
void DispatchCommand(Program& p, std::uint8_t window, std::uint8_t item, InputText& input);

}  // namespace fq
