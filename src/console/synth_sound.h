#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/sound.h"

namespace fq {

// How the synthesizer is set up and where its audio goes.
struct SynthSetup {
  std::string FontPath = std::string(DefaultSoundFont);
  // FluidSynth's audio drivers, tried in this order; the first that opens plays. JACK is
  // left out: a client may try to start a JACK server.
  std::vector<std::string> Drivers = {"pulseaudio", "pipewire", "alsa", "oss"};
  // The ALSA device; empty for ALSA's default. "null" takes blocks and discards them.
  std::string AlsaDevice;
  int SampleRate = 44100;
  // No driver: the owner takes the blocks with SynthSound::Pull (rendering, tests).
  bool Pulled = false;
};

// True when the program was built with FluidSynth.
bool PlaybackBuilt();

// Playback through FluidSynth. The synthesizer and its sound font start on the first Play
// and stay; an audio driver is open only while something plays, so nothing runs when
// nothing plays. A thread of the sink's own closes the driver when playback stops or
// ends; it sleeps in poll() otherwise. Nothing reaches the terminal under the editor:
// FluidSynth's log is off, ALSA's error messages too, and standard error goes to
// /dev/null while a driver opens or the font loads (the sound servers' client libraries
// complain there when they find no server).
class SynthSound : public SoundSink {
 public:
  explicit SynthSound(SynthSetup setup = {});
  ~SynthSound() override;
  SynthSound(const SynthSound&) = delete;
  SynthSound& operator=(const SynthSound&) = delete;

  SoundError Play(const MidiSequence& seq, std::int64_t fromTick) override;
  void Stop() override;
  void SetTempo(double bpm) override;
  double Tempo() const override;
  std::int64_t Position() const override;
  bool Playing() const override;

  // The next block of audio, as the driver takes it. With SynthSetup::Pulled the owner
  // calls it instead, never at the same time as Play.
  void Pull(float* left, float* right, int frames);

  // Frames of the current playback handed to the output so far.
  std::uint64_t FramesOut() const;
  // When the first of them went out (steady clock, nanoseconds); 0 before that.
  std::int64_t FirstBlockNs() const;
  // Whether an audio driver is open now, and the name of the one that opened last.
  bool DeviceOpen() const;
  std::string DriverName() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> I_;
};

// Renders seq from fromTick through the same synthesizer set-up, without a device, until
// its sound has died away, then tailSeconds more of the synthesizer's output.
SoundError RenderSequence(const MidiSequence& seq, RenderedAudio* out, const SynthSetup& setup = {},
                          std::int64_t fromTick = 0, double tailSeconds = 0);

}  // namespace fq
