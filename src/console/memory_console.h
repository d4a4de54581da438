#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/lp_printer.h"

namespace fq {

// Thrown when the program waits for a key and the test has queued none: the test gets
// control back with the program's state exactly as it was at that wait.
struct KeysExhausted {};

// The console of the tests: a key queue a test fills, a screen it reads, a printer that
// records what it is sent and can be told to fail.
class MemoryConsole : public Console {
 public:
  // Key bytes in the DOS forms: 0 and the extended code make one key.
  void Push(std::uint8_t key) { QueueByte(key); }
  void Push(std::initializer_list<std::uint8_t> keys) {
    for (auto k : keys) QueueByte(k);
  }
  void Type(std::string_view text) {
    for (char c : text) QueueByte(static_cast<std::uint8_t>(c));
  }
  void PushExtended(std::uint8_t code, std::uint8_t mods = 0) {
    QueueInput(InputEvent::Of(ExtendedKey(code, mods)));
  }
  void PushInput(InputEvent e) { QueueInput(std::move(e)); }
  // The key bytes still queued, as a byte reader would take them.
  std::size_t QueuedKeys() const {
    std::size_t n = 0;
    for (const auto& e : Input_) n += e.IsKey() && e.Key.IsExtended() ? 2 : 1;
    return HalfRead_ ? n - 1 : n;
  }
  void ClearKeys() {
    Input_.clear();
    HalfRead_ = PendingZero_ = false;
  }

  // Times the program has waited for a key with none queued.
  int Presents = 0;

  // The printer: everything written since the last open, and the row (counted from 1)
  // whose write fails, 0 for none; PrinterOpenError fails the open itself.
  std::string Printed;
  int PrinterFailAtWrite = 0;
  int PrinterOpenError = 0;
  int PrinterWrites = 0;
  bool PrinterIsOpen = false;

  std::uint64_t FreeBytes = 1ull << 30;
  // The system's own answer (FreeMemoryNow) instead of FreeBytes.
  bool RealFreeMemory = false;
  // The system's print spooler behind the printer calls instead of the recording printer.
  LpPrinter* Spooler = nullptr;

  int PrinterOpen() override;
  int PrinterWrite(std::string_view bytes) override;
  int PrinterClose() override;
  std::uint64_t FreeMemory() override;

 protected:
  void Fetch(bool block) override {
    if (block && Input_.empty()) throw KeysExhausted{};
  }
  void Present() override { ++Presents; }
};

}  // namespace fq
