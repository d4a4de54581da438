#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/midi_event.h"

namespace fq {

// The synthesizer as the player drives it.
class SynthPort {
 public:
  virtual ~SynthPort() = default;
  // Every channel back to its power-on state, with no sound.
  virtual void Reset() = 0;
  virtual void Send(const MidiEvent& e) = 0;
  // The next frames of audio, written over left and right.
  virtual void Render(float* left, float* right, int frames) = 0;
};

// Sends a sequence's events to a synthesizer at their sample times while it renders, at a
// tempo that may change between blocks. Starting after the first tick, the controllers,
// programs and bends before it are sent at once and the notes before it are left out.
class SequencePlayer {
 public:
  // After the last event, a block quieter than this (-80 dB) is the end of the sound. The
  // synthesizer's own count of voices is no guide: a guitar's release stays a voice for
  // some ten seconds after it has become inaudible.
  static constexpr float SilentPeak = 1e-4f;
  // A sound that is still going this long after the last event is cut: a note whose
  // note-off never comes must not hold the device.
  static constexpr double MaxTailSeconds = 10;

  void Start(const MidiSequence& seq, std::int64_t fromTick, int sampleRate);
  // Renders frames at bpm. After the end it writes silence.
  void Render(SynthPort& port, float* left, float* right, int frames, double bpm);

  // The tick reached, up to the last event's.
  double Position() const;
  // Every event sent and the sound after the last one has died away.
  bool Done() const { return Done_; }

 private:
  std::vector<MidiEvent> Events_;
  int Tpq_ = 480;
  int Rate_ = 44100;
  std::size_t Next_ = 0;
  std::int64_t From_ = 0;
  std::int64_t End_ = 0;
  double Pos_ = 0;
  double TailFrames_ = 0;
  bool Started_ = false;
  bool Done_ = true;
};

}  // namespace fq
