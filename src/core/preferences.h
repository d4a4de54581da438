#pragma once

#include <cstdint>

namespace fq {

// The ten preferences; switches are 1 on, 0 off.
struct Preferences {
  std::uint8_t LineWidth = 78;
  std::uint8_t PageLength = 64;
  std::uint8_t StaffSpace = 1;
  std::uint8_t EndWithBar = 1;
  std::uint8_t BreakOnBar = 1;
  std::uint8_t PageBreaks = 1;
  std::uint8_t AutoSpace = 1;
  std::uint8_t AutoBrackets = 1;
  std::uint8_t AddSpace = 0;
  std::uint8_t FastNumbers = 1;
};

}  // namespace fq
