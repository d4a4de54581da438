#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "console/synth_sound.h"

// From a play request to the first audio block handed to the driver: the warm case (the
// synthesizer already started), the first play of a session (the sound font loads), and
// the block pulled without a device. ALSA's "null" device stands in for a sound card: a
// real FluidSynth driver thread that takes blocks as fast as they come.
namespace {

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

fq::MidiSequence Riff() {
  fq::MidiSequence seq;
  seq.Bpm = 120;
  std::int64_t tick = 0;
  seq.Events.push_back({0, 0xC0, 25, 0, 0});
  for (int i = 0; i < 64; ++i, tick += 120) {
    const auto key = static_cast<std::uint8_t>(40 + (i * 5) % 24);
    seq.Events.push_back({tick, 0x90, key, 100, 0});
    seq.Events.push_back({tick + 120, 0x80, key, 0, 0});
  }
  return seq;
}

bool Usable(benchmark::State& state) {
  if (!fq::PlaybackBuilt()) {
    state.SkipWithError("built without FluidSynth");
    return false;
  }
  if (!std::filesystem::exists(std::string(fq::DefaultSoundFont))) {
    state.SkipWithError("no sound font");
    return false;
  }
  return true;
}

fq::SynthSetup NullDevice() {
  fq::SynthSetup setup;
  setup.Drivers = {"alsa"};
  setup.AlsaDevice = "null";
  return setup;
}

// Plays, waits for the first block, stops and waits for the driver to close: the seconds
// from the request to the block, or -1 when nothing plays.
double FirstBlockSeconds(fq::SynthSound& sound, const fq::MidiSequence& seq) {
  const std::int64_t start = NowNs();
  if (sound.Play(seq, 0) != fq::SoundError::None) return -1;
  while (sound.FirstBlockNs() == 0) std::this_thread::yield();
  const double seconds = static_cast<double>(sound.FirstBlockNs() - start) * 1e-9;
  sound.Stop();
  while (sound.DeviceOpen()) std::this_thread::yield();
  return seconds;
}

bool Timed(benchmark::State& state, double seconds) {
  if (seconds < 0) {
    state.SkipWithError("ALSA's null device does not open");
    return false;
  }
  state.SetIterationTime(seconds);
  return true;
}

void BM_PlayToFirstBlockWarm(benchmark::State& state) {
  if (!Usable(state)) return;
  fq::SynthSound sound(NullDevice());
  const fq::MidiSequence seq = Riff();
  FirstBlockSeconds(sound, seq);  // starts the synthesizer
  for (auto _ : state)
    if (!Timed(state, FirstBlockSeconds(sound, seq))) return;
}
BENCHMARK(BM_PlayToFirstBlockWarm)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FirstPlayOfASession(benchmark::State& state) {
  if (!Usable(state)) return;
  const fq::MidiSequence seq = Riff();
  for (auto _ : state) {
    fq::SynthSound sound(NullDevice());
    if (!Timed(state, FirstBlockSeconds(sound, seq))) return;
  }
}
BENCHMARK(BM_FirstPlayOfASession)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlayToFirstBlockPulled(benchmark::State& state) {
  if (!Usable(state)) return;
  fq::SynthSetup setup;
  setup.Pulled = true;
  fq::SynthSound sound(setup);
  const fq::MidiSequence seq = Riff();
  float left[64], right[64];
  sound.Play(seq, 0);
  for (auto _ : state) {
    sound.Play(seq, 0);
    sound.Pull(left, right, 64);
    benchmark::DoNotOptimize(left[0]);
  }
}
BENCHMARK(BM_PlayToFirstBlockPulled)->Unit(benchmark::kMicrosecond);

// The same for a full song: a note on each of 16 strings in each of 3000 columns.
void BM_PlayToFirstBlockPulledFullSong(benchmark::State& state) {
  if (!Usable(state)) return;
  fq::SynthSetup setup;
  setup.Pulled = true;
  fq::SynthSound sound(setup);
  fq::MidiSequence seq;
  for (int col = 0; col < 3000; ++col)
    for (int line = 0; line < 16; ++line) {
      const auto ch = static_cast<std::uint8_t>(line);
      const auto key = static_cast<std::uint8_t>(40 + line * 3);
      seq.Events.push_back({col * 120, static_cast<std::uint8_t>(0x90 | ch), key, 90, line});
      seq.Events.push_back({col * 120 + 110, static_cast<std::uint8_t>(0x80 | ch), key, 0, line});
    }
  float left[64], right[64];
  sound.Play(seq, 0);
  for (auto _ : state) {
    sound.Play(seq, 0);
    sound.Pull(left, right, 64);
    benchmark::DoNotOptimize(left[0]);
  }
}
BENCHMARK(BM_PlayToFirstBlockPulledFullSong)->Unit(benchmark::kMicrosecond);

// Rendering speed without a device: seconds of audio per second of work.
void BM_RenderRiff(benchmark::State& state) {
  if (!Usable(state)) return;
  const fq::MidiSequence seq = Riff();
  double seconds = 0;
  for (auto _ : state) {
    fq::RenderedAudio audio;
    fq::RenderSequence(seq, &audio);
    seconds += static_cast<double>(audio.Left.size()) / audio.SampleRate;
  }
  state.counters["audio_s_per_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderRiff)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
