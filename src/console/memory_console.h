#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/lp_printer.h"

namespace fq {

// The sound sink of the tests: records what it is given, and plays on a clock that only
// moves when the program waits for a key (see MemoryConsole::FetchFor).
class MemorySound : public SoundSink {
 public:
  struct Request {
    MidiSequence Seq;
    std::int64_t FromTick = 0;
  };

  // What Play answers; anything but None leaves it not playing.
  SoundError PlayError = SoundError::None;
  // Every Play, also the refused ones; every SetTempo; the number of Stop calls.
  std::vector<Request> Plays;
  std::vector<double> Tempos;
  int Stops = 0;

  SoundError Play(const MidiSequence& seq, std::int64_t fromTick) override;
  void Stop() override {
    ++Stops;
    Playing_ = false;
  }
  void SetTempo(double bpm) override {
    Tempos.push_back(bpm);
    Bpm_ = bpm;
  }
  double Tempo() const override { return Bpm_; }
  std::int64_t Position() const override { return static_cast<std::int64_t>(Pos_); }
  bool Playing() const override { return Playing_; }

  // Moves the clock on by ms at the tempo; playing ends at the last event's tick.
  void Advance(int ms);

 private:
  bool Playing_ = false;
  double Bpm_ = 120;
  double Pos_ = 0;
  double End_ = 0;
  int Tpq_ = 480;
};

// Thrown when the program waits for a key and the test has queued none: the test gets
// control back with the program's state exactly as it was at that wait.
struct KeysExhausted {};

// The console of the tests: a key queue a test fills, a screen it reads, a printer that
// records what it is sent and can be told to fail, a sound sink that records what it is
// given.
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

  MemorySound Audio;

  int PrinterOpen() override;
  int PrinterWrite(std::string_view bytes) override;
  int PrinterClose() override;
  std::uint64_t FreeMemory() override;
  SoundSink& Sound() override { return Audio; }

  // What the program sent to the terminal itself, one sequence each.
  std::vector<std::string> SentToTerminal;
  void SendToTerminal(std::string_view sequence) override { SentToTerminal.emplace_back(sequence); }

 protected:
  void Fetch(bool block) override {
    if (block && Input_.empty()) throw KeysExhausted{};
  }
  // A timed wait with no key queued lets the sound's clock run for the time waited (at
  // least 1 ms, so a loop always gets on); with nothing playing it would wait forever.
  void FetchFor(int timeoutMs) override {
    if (!Input_.empty()) return;
    if (!Audio.Playing()) throw KeysExhausted{};
    Audio.Advance(timeoutMs > 0 ? timeoutMs : 1);
  }
  void Present() override { ++Presents; }
};

}  // namespace fq
