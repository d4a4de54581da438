#pragma once

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/sound.h"

namespace fq {

// No sound: nothing plays without a terminal to stop it from.
class NoSound : public SoundSink {
 public:
  SoundError Play(const MidiSequence&, std::int64_t) override { return SoundError::NoDevice; }
  void Stop() override {}
  void SetTempo(double bpm) override { Bpm_ = bpm; }
  double Tempo() const override { return Bpm_; }
  std::int64_t Position() const override { return 0; }
  bool Playing() const override { return false; }

 private:
  double Bpm_ = 120;
};

// A console without a terminal, for work done without a screen (the command line's
// export): its files are the real ones, it has no printer and never a key.
class HeadlessConsole : public Console {
 public:
  int PrinterOpen() override { return NoDevice; }
  int PrinterWrite(std::string_view) override { return NoDevice; }
  int PrinterClose() override { return NoDevice; }
  std::uint64_t FreeMemory() override;
  SoundSink& Sound() override { return Silence_; }

  // What the printer calls answer: there is no device.
  static constexpr int NoDevice = ENODEV;

 protected:
  // Waiting for a key here would wait for ever: a fault of the caller.
  void Fetch(bool block) override;

 private:
  NoSound Silence_;
};

}  // namespace fq
