#include "console/sound.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console/memory_console.h"
#include "console/sequence_player.h"
#include "console/synth_sound.h"
#include "support/fixture.h"

namespace fq::test {
namespace {

constexpr std::uint8_t SteelGuitar = 25;  // General MIDI program 26, counted from 0
constexpr int Tpq = 480;

MidiEvent Ev(std::int64_t tick, std::uint8_t status, std::uint8_t d1 = 0, std::uint8_t d2 = 0) {
  return {tick, status, d1, d2, 0};
}

// A held open A string, then the 12th fret on it, 1.5 s each at 120 beats per minute.
MidiSequence HeldNotes() {
  MidiSequence seq;
  seq.TicksPerQuarter = Tpq;
  seq.Bpm = 120;
  seq.Events = {Ev(0, 0xC0, SteelGuitar), Ev(0, 0x90, 45, 100), Ev(1440, 0x80, 45),
                Ev(1440, 0x90, 57, 100), Ev(2880, 0x80, 57)};
  return seq;
}

// A note held far longer than any test waits.
MidiSequence LongNote() {
  MidiSequence seq;
  seq.Events = {Ev(0, 0xC0, SteelGuitar), Ev(0, 0x90, 45, 100), Ev(480 * 600, 0x80, 45)};
  return seq;
}

bool HaveFont() {
  return PlaybackBuilt() && std::filesystem::exists(std::string(DefaultSoundFont));
}

#define SKIP_WITHOUT_FONT()                                         \
  if (!PlaybackBuilt()) GTEST_SKIP() << "built without FluidSynth"; \
  if (!HaveFont()) GTEST_SKIP() << "no sound font at " << DefaultSoundFont

// The fundamental over x[start, start + len) by the cumulative mean normalised difference
// (YIN): the first lag whose difference dips under the threshold, refined by a parabola.
double PitchHz(const std::vector<float>& x, std::size_t start, int len, int rate) {
  const int minLag = rate / 1000;
  const int maxLag = rate / 50;
  std::vector<double> d(maxLag + 2, 0.0);
  for (int tau = 1; tau <= maxLag + 1; ++tau) {
    double sum = 0;
    for (int j = 0; j < len; ++j) {
      const double diff = x[start + j] - x[start + j + tau];
      sum += diff * diff;
    }
    d[tau] = sum;
  }
  std::vector<double> cmnd(maxLag + 2, 1.0);
  double running = 0;
  for (int tau = 1; tau <= maxLag + 1; ++tau) {
    running += d[tau];
    cmnd[tau] = running > 0 ? d[tau] * tau / running : 1.0;
  }
  int best = -1;
  for (int tau = minLag; tau <= maxLag; ++tau) {
    if (cmnd[tau] < 0.15) {
      while (tau + 1 <= maxLag && cmnd[tau + 1] < cmnd[tau]) ++tau;
      best = tau;
      break;
    }
  }
  if (best < 0) return 0;
  const double a = cmnd[best - 1], b = cmnd[best], c = cmnd[best + 1];
  const double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
  return rate / (best + shift);
}

float PeakOf(const RenderedAudio& audio, std::size_t from, std::size_t to) {
  float peak = 0;
  for (std::size_t i = from; i < to && i < audio.Left.size(); ++i)
    peak = std::max({peak, std::fabs(audio.Left[i]), std::fabs(audio.Right[i])});
  return peak;
}

// Waits for cond with a bound, so that a fault fails the test instead of hanging it.
bool Eventually(const std::function<bool()>& cond) {
  for (int i = 0; i < 2000; ++i) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return cond();
}

// What is written to standard error while f runs.
std::string StderrDuring(const std::function<void()>& f) {
  std::fflush(stderr);
  char name[] = "/tmp/fqstderr-XXXXXX";
  const int fd = mkstemp(name);
  const int saved = dup(STDERR_FILENO);
  dup2(fd, STDERR_FILENO);
  f();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  lseek(fd, 0, SEEK_SET);
  char buf[512];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  close(fd);
  unlink(name);
  return text;
}

TEST(Sound, ErrorsSayWhyNothingPlays) {
  EXPECT_EQ(SoundErrorText(SoundError::NoDevice), "no sound device");
  EXPECT_EQ(SoundErrorText(SoundError::NoFont), "no sound font");
  EXPECT_EQ(SoundErrorText(SoundError::NotBuilt), "playback not built");
  EXPECT_EQ(SoundErrorText(SoundError::NoLibrary), "no FluidSynth");
  EXPECT_EQ(SoundErrorText(SoundError::None), "");
  if (!PlaybackBuilt()) {
    // Built without FluidSynth, or built with it where its library does not load.
    const auto notPlayable = [](SoundError e) {
      return e == SoundError::NotBuilt || e == SoundError::NoLibrary;
    };
    SynthSound sound;
    EXPECT_TRUE(notPlayable(sound.Play(HeldNotes(), 0)));
    EXPECT_FALSE(sound.Playing());
    RenderedAudio audio;
    EXPECT_TRUE(notPlayable(RenderSequence(HeldNotes(), &audio)));
  }
}

TEST(Sound, HeldNotesSoundAtTheirPitchAndTheEndIsSilent) {
  SKIP_WITHOUT_FONT();
  RenderedAudio audio;
  ASSERT_EQ(RenderSequence(HeldNotes(), &audio, {}, 0, 1.0), SoundError::None);
  const int rate = audio.SampleRate;
  std::vector<float> mono(audio.Left.size());
  for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = audio.Left[i] + audio.Right[i];

  struct Case {
    int Key;
    double Hz;
    double StartSeconds;
  };
  for (const Case& c : {Case{45, 110.0, 0.0}, Case{57, 220.0, 1.5}}) {
    SCOPED_TRACE(c.Key);
    // A steady part: past the attack, well before the note ends.
    const auto from = static_cast<std::size_t>((c.StartSeconds + 0.4) * rate);
    ASSERT_LT(from + rate / 2, mono.size());
    EXPECT_GT(PeakOf(audio, from, from + rate / 10), 0.01f);
    EXPECT_NEAR(PitchHz(mono, from, rate / 10, rate), c.Hz, c.Hz * 0.01);
  }

  // The rendering ends by itself once the release has died away (long before the cut for
  // a note that never ends), and what follows is silence.
  const auto lastOff = static_cast<std::size_t>(3.0 * rate);
  const std::size_t end = audio.Left.size() - static_cast<std::size_t>(rate);
  EXPECT_GT(end, lastOff);
  EXPECT_LT(end, lastOff + static_cast<std::size_t>((SequencePlayer::MaxTailSeconds - 1) * rate));
  EXPECT_LT(PeakOf(audio, end, audio.Left.size()), SequencePlayer::SilentPeak);
}

TEST(Sound, MissingOrWrongSoundFontIsNoSoundFont) {
  if (!PlaybackBuilt()) GTEST_SKIP() << "built without FluidSynth";
  TempDir dir;
  dir.WriteText("NOTAFONT.SF2", "RIFF....sfbk but not really a sound font");
  for (const std::string& path : {dir.File("MISSING.SF2"), dir.File("NOTAFONT.SF2")}) {
    SCOPED_TRACE(path);
    SynthSetup setup;
    setup.FontPath = path;
    setup.Pulled = true;
    SynthSound sound(setup);
    std::string said =
        StderrDuring([&] { EXPECT_EQ(sound.Play(HeldNotes(), 0), SoundError::NoFont); });
    EXPECT_FALSE(sound.Playing());
    RenderedAudio audio;
    said += StderrDuring(
        [&] { EXPECT_EQ(RenderSequence(HeldNotes(), &audio, setup), SoundError::NoFont); });
    EXPECT_EQ(said, "");
  }
}

TEST(Sound, NoDriverThatOpensIsNoSoundDeviceAndSaysNothing) {
  SKIP_WITHOUT_FONT();
  // The drivers of an ordinary start-up (this machine may or may not have a device), then
  // lists that cannot open: none at all, unknown names, an ALSA device that is not there.
  std::vector<SynthSetup> setups(4);
  setups[1].Drivers = {};
  setups[2].Drivers = {"no-such-driver", "jack-is-never-tried"};
  setups[3].Drivers = {"alsa"};
  setups[3].AlsaDevice = "fretquill_no_such_device";
  for (std::size_t i = 0; i < setups.size(); ++i) {
    SCOPED_TRACE(i);
    SynthSound sound(setups[i]);
    SoundError got = SoundError::None;
    const std::string said = StderrDuring([&] {
      got = sound.Play(HeldNotes(), 0);
      sound.Stop();
    });
    EXPECT_EQ(said, "");
    if (i == 0) {
      EXPECT_TRUE(got == SoundError::None || got == SoundError::NoDevice) << int(got);
      continue;
    }
    EXPECT_EQ(got, SoundError::NoDevice);
    EXPECT_FALSE(sound.Playing());
    EXPECT_FALSE(sound.DeviceOpen());
  }
}

TEST(Sound, TempoChangesTheRateFromTheNextBlock) {
  SKIP_WITHOUT_FONT();
  SynthSetup setup;
  setup.Pulled = true;
  SynthSound sound(setup);
  MidiSequence seq = LongNote();
  seq.Bpm = 100;
  ASSERT_EQ(sound.Play(seq, 0), SoundError::None);
  EXPECT_EQ(sound.Tempo(), 100);
  std::vector<float> l(44100), r(44100);
  sound.Pull(l.data(), r.data(), 44100);
  // A second at 100 beats per minute is 800 ticks.
  EXPECT_NEAR(sound.Position(), 800, 1);
  sound.SetTempo(250);
  EXPECT_EQ(sound.Tempo(), 250);
  const std::int64_t before = sound.Position();
  sound.Pull(l.data(), r.data(), 44100);
  EXPECT_NEAR(sound.Position() - before, 2000, 1);
  EXPECT_TRUE(sound.Playing());
  EXPECT_GT(PeakOf(RenderedAudio{44100, l, r}, 0, l.size()), 1e-3f);

  // Stopped: the next block fades out, then silence, and the position stays.
  sound.Stop();
  EXPECT_FALSE(sound.Playing());
  const std::int64_t at = sound.Position();
  sound.Pull(l.data(), r.data(), 512);
  EXPECT_EQ(l[511], 0.0f);
  sound.Pull(l.data(), r.data(), 512);
  EXPECT_EQ(PeakOf(RenderedAudio{44100, l, r}, 0, 512), 0.0f);
  EXPECT_EQ(sound.Position(), at);
}

// The ALSA "null" device takes blocks as fast as they come: a real driver thread calling
// the synthesizer, with no sound card.
SynthSetup NullDevice() {
  SynthSetup setup;
  setup.Drivers = {"alsa"};
  setup.AlsaDevice = "null";
  return setup;
}

TEST(Sound, PlaysOnTheDriverThreadAndStopsAtOnce) {
  SKIP_WITHOUT_FONT();
  SynthSound sound(NullDevice());
  const SoundError got = sound.Play(LongNote(), 0);
  if (got == SoundError::NoDevice) GTEST_SKIP() << "ALSA's null device does not open here";
  ASSERT_EQ(got, SoundError::None);
  EXPECT_EQ(sound.DriverName(), "alsa");
  EXPECT_TRUE(sound.Playing());
  ASSERT_TRUE(Eventually([&] { return sound.Position() > 480; }));

  // The tempo reaches the driver's thread: ticks per frame double.
  auto rate = [&] {
    const std::uint64_t f0 = sound.FramesOut();
    const std::int64_t p0 = sound.Position();
    EXPECT_TRUE(Eventually([&] { return sound.FramesOut() > f0 + 441000; }));
    return static_cast<double>(sound.Position() - p0) / static_cast<double>(sound.FramesOut() - f0);
  };
  const double slow = rate();
  sound.SetTempo(240);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const double fast = rate();
  EXPECT_NEAR(fast / slow, 2.0, 0.02);

  sound.Stop();
  EXPECT_FALSE(sound.Playing());
  // The driver closes: no thread runs while nothing plays.
  EXPECT_TRUE(Eventually([&] { return !sound.DeviceOpen(); }));
  const std::int64_t at = sound.Position();
  const std::uint64_t frames = sound.FramesOut();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(sound.Position(), at);
  EXPECT_EQ(sound.FramesOut(), frames);

  // Playing again reopens the driver, from the tick asked for.
  ASSERT_EQ(sound.Play(LongNote(), 4800), SoundError::None);
  EXPECT_TRUE(sound.DeviceOpen());
  EXPECT_GE(sound.Position(), 4800);
  EXPECT_EQ(sound.Tempo(), 120);
}

TEST(Sound, PlaybackEndsByItselfAndClosesTheDevice) {
  SKIP_WITHOUT_FONT();
  SynthSound sound(NullDevice());
  MidiSequence seq = HeldNotes();
  const SoundError got = sound.Play(seq, 0);
  if (got == SoundError::NoDevice) GTEST_SKIP() << "ALSA's null device does not open here";
  ASSERT_EQ(got, SoundError::None);
  EXPECT_TRUE(Eventually([&] { return !sound.Playing(); }));
  EXPECT_TRUE(Eventually([&] { return !sound.DeviceOpen(); }));
  EXPECT_EQ(sound.Position(), 2880);
}

TEST(Sound, WavFileHoldsTheSamples) {
  RenderedAudio audio;
  audio.SampleRate = 22050;
  audio.Left = {0.0f, 0.5f, -1.0f, 2.0f};
  audio.Right = {1.0f, -0.5f, 0.25f, -3.0f};
  const std::vector<std::uint8_t> wav = WavBytes(audio);
  ASSERT_EQ(wav.size(), 44u + 4 * 4);
  auto le = [&](std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint32_t{wav[at + i]} << (8 * i);
    return v;
  };
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(le(4, 4), wav.size() - 8);
  EXPECT_EQ(le(22, 2), 2u);
  EXPECT_EQ(le(24, 4), 22050u);
  EXPECT_EQ(le(40, 4), 16u);
  const std::vector<std::int16_t> want = {0, 32767, 16384, -16384, -32767, 8192, 32767, -32767};
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(static_cast<std::int16_t>(le(44 + 2 * i, 2)), want[i]) << i;

  // Python's wave module reads it back.
  if (std::system("python3 -c 'import wave' 2>/dev/null") != 0) GTEST_SKIP() << "no python3";
  TempDir dir;
  dir.Write("RIFF.WAV", wav);
  const std::string cmd = "python3 -c \"import wave; w = wave.open('" + dir.File("RIFF.WAV") +
                          "'); assert (w.getnchannels(), w.getsampwidth(), w.getframerate(), "
                          "w.getnframes()) == (2, 2, 22050, 4)\"";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST(MemorySound, RecordsWhatItIsGivenAndPlaysOnTheWaitsClock) {
  MemoryConsole con;
  SoundSink& sink = con.Sound();
  MidiSequence seq;
  seq.Bpm = 60;
  seq.Events = {Ev(0, 0x90, 45, 100), Ev(960, 0x80, 45)};

  con.Audio.PlayError = SoundError::NoDevice;
  EXPECT_EQ(sink.Play(seq, 0), SoundError::NoDevice);
  EXPECT_FALSE(sink.Playing());
  // Nothing plays, so a timed wait with no key would never end.
  EXPECT_THROW(con.WaitForKeyFor(100), KeysExhausted);

  con.Audio.PlayError = SoundError::None;
  ASSERT_EQ(sink.Play(seq, 240), SoundError::None);
  ASSERT_EQ(con.Audio.Plays.size(), 2u);
  EXPECT_EQ(con.Audio.Plays[1].FromTick, 240);
  EXPECT_EQ(con.Audio.Plays[1].Seq.Events.size(), 2u);
  // 250 ms at 60 beats per minute is 120 ticks.
  EXPECT_FALSE(con.WaitForKeyFor(250));
  EXPECT_EQ(sink.Position(), 360);
  sink.SetTempo(120);
  EXPECT_FALSE(con.WaitForKeyFor(250));
  EXPECT_EQ(sink.Position(), 600);
  EXPECT_EQ(con.Audio.Tempos, std::vector<double>{120});
  con.Type("x");
  EXPECT_TRUE(con.WaitForKeyFor(250));
  EXPECT_EQ(sink.Position(), 600);
  con.ClearKeys();
  // Past the last event it ends by itself.
  while (sink.Playing()) con.WaitForKeyFor(250);
  EXPECT_EQ(sink.Position(), 960);
  sink.Stop();
  EXPECT_EQ(con.Audio.Stops, 1);
}

}  // namespace
}  // namespace fq::test
