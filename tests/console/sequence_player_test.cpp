#include "console/sequence_player.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace fq::test {
namespace {

constexpr int Rate = 48000;
// At 120 beats per minute and 480 ticks per beat one tick is 50 frames at 48 kHz.
constexpr int FramesPerTick = 50;

// A synthesizer that notes the frame at which each event arrives and sounds a constant
// level while any note is held.
class RecordingPort : public SynthPort {
 public:
  struct Got {
    std::int64_t Frame;
    MidiEvent Event;
  };
  std::vector<Got> Events;
  int Resets = 0;
  int Held = 0;
  std::int64_t Frame = 0;

  void Reset() override {
    ++Resets;
    Held = 0;
  }
  void Send(const MidiEvent& e) override {
    Events.push_back({Frame, e});
    if ((e.Status & 0xF0) == 0x90 && e.Data2 > 0) ++Held;
    if ((e.Status & 0xF0) == 0x80 && Held > 0) --Held;
  }
  void Render(float* left, float* right, int frames) override {
    for (int i = 0; i < frames; ++i) left[i] = right[i] = Held > 0 ? 0.5f : 0.0f;
    Frame += frames;
  }
};

MidiEvent Ev(std::int64_t tick, std::uint8_t status, std::uint8_t d1 = 0, std::uint8_t d2 = 0) {
  return {tick, status, d1, d2, 0};
}

MidiSequence Riff() {
  MidiSequence seq;
  seq.Events = {Ev(0, 0xC0, 25),       Ev(0, 0x90, 45, 100), Ev(1, 0xE0, 0, 80),  Ev(480, 0x80, 45),
                Ev(480, 0x90, 57, 90), Ev(481, 0xB0, 1, 64), Ev(960, 0x80, 57, 0)};
  return seq;
}

// Renders until done (or a bound), in blocks of the given size.
void RenderAll(SequencePlayer& player, RecordingPort& port, int block, double bpm = 120) {
  std::vector<float> l(block), r(block);
  for (int i = 0; i < 10000 && !player.Done(); ++i)
    player.Render(port, l.data(), r.data(), block, bpm);
}

TEST(SequencePlayer, SendsEachEventAtItsFrameWhateverTheBlockSize) {
  for (int block : {64, 333, 4096}) {
    SCOPED_TRACE(block);
    SequencePlayer player;
    RecordingPort port;
    const MidiSequence seq = Riff();
    player.Start(seq, 0, Rate);
    RenderAll(player, port, block);
    ASSERT_EQ(port.Events.size(), seq.Events.size());
    EXPECT_EQ(port.Resets, 1);
    for (std::size_t i = 0; i < seq.Events.size(); ++i) {
      EXPECT_EQ(port.Events[i].Event.Status, seq.Events[i].Status) << i;
      EXPECT_NEAR(port.Events[i].Frame, seq.Events[i].Tick * FramesPerTick, 1) << i;
    }
    EXPECT_TRUE(player.Done());
    EXPECT_EQ(player.Position(), 960);
  }
}

TEST(SequencePlayer, StartingLaterSendsTheStateBeforeButNoEarlierNotes) {
  SequencePlayer player;
  RecordingPort port;
  player.Start(Riff(), 481, Rate);
  EXPECT_EQ(player.Position(), 481);
  RenderAll(player, port, 256);
  std::vector<std::uint8_t> statuses;
  for (const auto& got : port.Events) statuses.push_back(got.Event.Status);
  // Program and bend at once; the note held across the start is not struck.
  EXPECT_EQ(statuses, (std::vector<std::uint8_t>{0xC0, 0xE0, 0xB0, 0x80}));
  EXPECT_EQ(port.Events[0].Frame, 0);
  EXPECT_EQ(port.Events[1].Frame, 0);
  EXPECT_NEAR(port.Events[3].Frame, (960 - 481) * FramesPerTick, 1);
}

TEST(SequencePlayer, TempoChangesBetweenBlocks) {
  SequencePlayer player;
  RecordingPort port;
  MidiSequence seq;
  seq.Events = {Ev(0, 0x90, 45, 100), Ev(100000, 0x80, 45)};
  player.Start(seq, 0, Rate);
  std::vector<float> l(4800), r(4800);
  player.Render(port, l.data(), r.data(), 4800, 120);
  const double slow = player.Position();
  player.Render(port, l.data(), r.data(), 4800, 240);
  const double fast = player.Position() - slow;
  EXPECT_DOUBLE_EQ(slow, 4800.0 / FramesPerTick);
  EXPECT_DOUBLE_EQ(fast, 2 * slow);
}

TEST(SequencePlayer, EndsWhenTheSoundHasDiedAwayOrAfterTheLongestTail) {
  {
    SequencePlayer player;
    RecordingPort port;
    player.Start(Riff(), 0, Rate);
    RenderAll(player, port, 512);
    // Done in the first block after the last note-off, as the port falls silent at once.
    EXPECT_TRUE(player.Done());
    EXPECT_LE(port.Frame, 960 * FramesPerTick + 2 * 512);
  }
  {
    // A note-off that never comes.
    SequencePlayer player;
    RecordingPort port;
    MidiSequence seq;
    seq.Events = {Ev(0, 0x90, 45, 100)};
    player.Start(seq, 0, Rate);
    RenderAll(player, port, 512);
    EXPECT_TRUE(player.Done());
    EXPECT_NEAR(port.Frame, SequencePlayer::MaxTailSeconds * Rate, 512);
  }
  {
    SequencePlayer player;
    RecordingPort port;
    player.Start(MidiSequence{}, 0, Rate);
    RenderAll(player, port, 512);
    EXPECT_TRUE(player.Done());
    EXPECT_EQ(port.Frame, 512);
  }
}

}  // namespace
}  // namespace fq::test
