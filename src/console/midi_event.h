#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fq {

// One MIDI channel message (note on/off, pitch bend, control or program change) at a time
// in ticks from the start. Track is the string line the message belongs to (0 = first).
struct MidiEvent {
  std::int64_t Tick = 0;
  std::uint8_t Status = 0;
  std::uint8_t Data1 = 0;
  std::uint8_t Data2 = 0;
  int Track = 0;
};

// A song as MIDI: what the MIDI file writer stores and the synthesizer plays. Events are
// in time order; at one tick they keep the order they were made in.
struct MidiSequence {
  int TicksPerQuarter = 480;
  double Bpm = 120;
  std::vector<std::string> TrackNames;
  std::vector<MidiEvent> Events;
};

}  // namespace fq
