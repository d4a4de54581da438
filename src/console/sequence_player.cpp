/*
 * Turns a tick-ordered event list into audio blocks. Start copies and sorts the events and resets
 * the state; each Render call then sends the events that are due and renders up to the next one,
 * until the sound after the last event fades or is cut off. Start must come first, since a new
 * player counts as done and gives silence.
 */
#include "console/sequence_player.h"

#include <algorithm>
#include <cmath>

namespace fq {

namespace {

bool IsNote(const MidiEvent& e) {
  const int kind = e.Status & 0xF0;
  return kind == 0x80 || kind == 0x90;
}

float Peak(const float* left, const float* right, int frames) {
  float peak = 0;
  for (int i = 0; i < frames; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  return peak;
}

}  // namespace

void SequencePlayer::Start(const MidiSequence& seq, std::int64_t fromTick, int sampleRate) {
  Events_ = seq.Events;
  // Stable: at one tick the events keep the order they were made in.
  std::stable_sort(Events_.begin(), Events_.end(),
                   [](const MidiEvent& a, const MidiEvent& b) { return a.Tick < b.Tick; });
  Tpq_ = std::max(1, seq.TicksPerQuarter);
  Rate_ = std::max(1, sampleRate);
  From_ = std::max<std::int64_t>(0, fromTick);
  End_ = Events_.empty() ? From_ : std::max(From_, Events_.back().Tick);
  Next_ = 0;
  Pos_ = static_cast<double>(From_);
  TailFrames_ = 0;
  Started_ = false;
  Done_ = false;
}

double SequencePlayer::Position() const {
  return std::min(Pos_, static_cast<double>(End_));
}

void SequencePlayer::Render(SynthPort& port, float* left, float* right, int frames, double bpm) {
  if (Done_) {
    std::fill(left, left + frames, 0.0f);
    std::fill(right, right + frames, 0.0f);
    return;
  }
  if (!Started_) {
    Started_ = true;
    port.Reset();
    // Events exactly at From_ are left for the main loop, so notes there do sound.
    for (; Next_ < Events_.size() && Events_[Next_].Tick < From_; ++Next_)
      if (!IsNote(Events_[Next_])) port.Send(Events_[Next_]);
  }
  // At 120 bpm, 480 ticks per quarter and 44100 Hz this is about 0.0218 ticks a frame.
  const double ticksPerFrame = std::max(bpm, 1.0) * Tpq_ / (60.0 * Rate_);
  int done = 0;
  while (done < frames) {
    while (Next_ < Events_.size() && static_cast<double>(Events_[Next_].Tick) <= Pos_)
      port.Send(Events_[Next_++]);
    int chunk = frames - done;
    if (Next_ < Events_.size()) {
      const double until = (static_cast<double>(Events_[Next_].Tick) - Pos_) / ticksPerFrame;
      // Rounding up makes the event due when the chunk ends: 10 ticks at 0.0218 is 459.4 frames,
      // so 460. At least one frame keeps the loop moving.
      chunk = std::clamp(static_cast<int>(std::ceil(until)), 1, chunk);
    }
    port.Render(left + done, right + done, chunk);
    Pos_ += chunk * ticksPerFrame;
    done += chunk;
  }
  if (Next_ < Events_.size()) return;
  // Reached only with every event sent. At 44100 Hz the cut comes after 441000 frames.
  TailFrames_ += frames;
  if (Peak(left, right, frames) < SilentPeak || TailFrames_ >= MaxTailSeconds * Rate_) Done_ = true;
}

}  // namespace fq
