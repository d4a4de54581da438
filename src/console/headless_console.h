#pragma once

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace fq {

// A console without a terminal, for work done without a screen (the command line's
// export): its files are the real ones, it has no printer and never a key.
class HeadlessConsole : public Console {
 public:
  int PrinterOpen() override { return NoDevice; }
  int PrinterWrite(std::string_view) override { return NoDevice; }
  int PrinterClose() override { return NoDevice; }
  std::uint64_t FreeMemory() override;

  // What the printer calls answer: there is no device.
  static constexpr int NoDevice = ENODEV;

 protected:
  // Waiting for a key here would wait for ever: a fault of the caller.
  void Fetch(bool block) override;
};

}  // namespace fq
