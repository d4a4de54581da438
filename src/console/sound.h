#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/midi_event.h"

namespace fq {

// Why nothing plays. The texts are what the user is told.
enum class SoundError : std::uint8_t { None, NoDevice, NoFont, NotBuilt, NoLibrary };

// "no sound device", "no sound font", "playback not built"; empty for None.
std::string_view SoundErrorText(SoundError e);

// The General MIDI sound font Debian installs (fluid-soundfont-gm, timgm6mb-soundfont).
inline constexpr std::string_view DefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";

// Where the program sends a song to be heard. Playing happens on the sink's own thread;
// the program asks the position to move its play marker.
class SoundSink {
 public:
  virtual ~SoundSink() = default;

  // Plays seq from fromTick on, at seq.Bpm; whatever was playing stops first. Returns
  // None, or why nothing plays (nothing else has changed then).
  virtual SoundError Play(const MidiSequence& seq, std::int64_t fromTick) = 0;
  // Stops at once. Safe in a signal handler: it only sets a flag and wakes the thread.
  virtual void Stop() = 0;
  // Changes the tempo in beats per minute, also while playing (from the next block on).
  virtual void SetTempo(double bpm) = 0;
  virtual double Tempo() const = 0;
  // The tick being played now, up to the last event's; where playback stopped or ended
  // once it is over.
  virtual std::int64_t Position() const = 0;
  // False once playback is stopped, or has ended by itself: after the last event, once
  // the last notes have died away (a few seconds for a guitar's release).
  virtual bool Playing() const = 0;
};

// Audio as the synthesizer makes it: stereo float samples, one vector per channel.
struct RenderedAudio {
  int SampleRate = 44100;
  std::vector<float> Left;
  std::vector<float> Right;
};

// A WAV file of the audio: 16-bit PCM, stereo, samples clipped to [-1, 1].
std::vector<std::uint8_t> WavBytes(const RenderedAudio& audio);

}  // namespace fq
