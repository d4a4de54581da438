/*
 * Recorded playback runs on a clock that Advance moves, and printer calls go to Spooler when one
 * is set, otherwise to an in-memory job that can be told to fail.
 */
#include "console/memory_console.h"

#include <algorithm>

#include "console/free_memory.h"

namespace fq {

SoundError MemorySound::Play(const MidiSequence& seq, std::int64_t fromTick) {
  Plays.push_back({seq, fromTick});
  if (PlayError != SoundError::None) return PlayError;
  Playing_ = true;
  Bpm_ = seq.Bpm;
  Tpq_ = std::max(1, seq.TicksPerQuarter);
  Pos_ = static_cast<double>(fromTick);
  // Starting from fromTick keeps End_ from lying before Pos_, so a start past the last event ends
  // at the next Advance.
  End_ = Pos_;
  for (const MidiEvent& e : seq.Events) End_ = std::max(End_, static_cast<double>(e.Tick));
  return SoundError::None;
}

void MemorySound::Advance(int ms) {
  if (!Playing_) return;
  // At 120 bpm and 480 ticks per quarter, 500 ms adds 480 ticks.
  Pos_ += ms * Bpm_ * Tpq_ / 60000.0;
  if (Pos_ >= End_) {
    Pos_ = End_;
    Playing_ = false;
  }
}

int MemoryConsole::PrinterOpen() {
  if (Spooler) return Spooler->Open();
  Printed.clear();
  PrinterWrites = 0;
  PrinterIsOpen = PrinterOpenError == 0;
  return PrinterOpenError;
}

int MemoryConsole::PrinterWrite(std::string_view bytes) {
  if (Spooler) return Spooler->Write(bytes);
  if (!PrinterIsOpen) return PrinterOpenError ? PrinterOpenError : 5;
  ++PrinterWrites;
  // Later writes fail too, until PrinterOpen resets the count.
  if (PrinterFailAtWrite != 0 && PrinterWrites >= PrinterFailAtWrite) return 5;
  Printed.append(bytes);
  return 0;
}

int MemoryConsole::PrinterClose() {
  if (Spooler) return Spooler->Close();
  PrinterIsOpen = false;
  return 0;
}

}  // namespace fq

namespace fq {

std::uint64_t MemoryConsole::FreeMemory() {
  return RealFreeMemory ? FreeMemoryNow() : FreeBytes;
}

}  // namespace fq
