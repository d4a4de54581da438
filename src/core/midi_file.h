#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/midi_event.h"
#include "core/song.h"
#include "core/timing.h"

namespace fq {

struct MidiFileInfo {
  std::string Title;  // the name of the tempo track; none when empty
  TimeSignature Time;
};

// A Standard MIDI File, format 1: a tempo map track (title, time signature, tempo), then
// one track per string with its name, its channel messages and an end of track.
std::vector<std::uint8_t> MidiFileBytes(const MidiSequence& seq, const MidiFileInfo& info = {});

// The song as a MIDI file at the given tempo.
std::vector<std::uint8_t> ExportMidi(const Song& song, Tempo tempo = {},
                                     const std::string& title = {});

}  // namespace fq
