#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace fq {

struct Program;

constexpr const char* SettingsFileName = "fquill.cfg";
constexpr int SettingsFileSize = 30;

// Sets every default of the program's state, as it is before a settings file is read.
void SetDefaults(Program& p);

// The 30 bytes the settings file holds for the current state.
std::array<std::uint8_t, SettingsFileSize> SettingsBytes(const Program& p);
// Applies a settings file's bytes; a file that cannot be taken (too short, a line count
// outside 1..16) changes nothing and gives false.
bool ApplySettingsBytes(Program& p, const std::vector<std::uint8_t>& bytes);

}  // namespace fq
