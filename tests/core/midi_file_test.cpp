#include "core/midi_file.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "commands/new_song.h"
#include "core/outside.h"
#include "core/staff.h"
#include "support/fixture.h"

namespace fq::test {
namespace {

using ::testing::ElementsAre;
using namespace Label;

// One message as the reader reports it: track, absolute tick, kind, fields.
struct Msg {
  int Track = 0;
  long Tick = 0;
  std::string Kind;
  std::vector<std::string> Fields;
  int F(int i) const { return std::stoi(Fields.at(i)); }
};

struct ReadBack {
  int Type = -1, Division = -1, Tracks = -1;
  std::vector<Msg> Msgs;

  std::vector<Msg> Of(const std::string& kind, int track = -1) const {
    std::vector<Msg> out;
    for (const auto& m : Msgs)
      if (m.Kind == kind && (track < 0 || m.Track == track)) out.push_back(m);
    return out;
  }
  // "tick:note" of each note_on with a velocity in track.
  std::vector<std::string> NotesOn(int track) const {
    std::vector<std::string> out;
    for (const auto& m : Of("note_on", track))
      if (m.F(2) > 0) out.push_back(std::to_string(m.Tick) + ":" + m.Fields[1]);
    return out;
  }
  std::vector<std::string> NotesOff(int track) const {
    std::vector<std::string> out;
    for (const auto& m : Of("note_off", track))
      out.push_back(std::to_string(m.Tick) + ":" + m.Fields[1]);
    return out;
  }
  // The pitch-bend values of a track, in order.
  std::vector<int> Bends(int track) const {
    std::vector<int> out;
    for (const auto& m : Of("pitchwheel", track)) out.push_back(m.F(1));
    return out;
  }
};

// Every file is checked by a MIDI reader written elsewhere: Debian's python3-mido.
class MidiReadBack : public ::testing::Test {
 protected:
  void SetUp() override {
    Python = PythonWith("mido");
    if (Python.empty()) GTEST_SKIP() << "python3 with mido is not installed";
  }

  ReadBack Read(const std::vector<std::uint8_t>& bytes) {
    const std::string path = Dir.File("song.mid");
    WriteBytes(path, bytes);
    std::string out;
    const int rc = RunCommand(Python + " " FQ_TESTS_DIR "/core/read_midi.py " + path, &out);
    EXPECT_EQ(rc, 0) << out;
    ReadBack r;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string first;
      words >> first;
      if (first == "type")
        words >> r.Type;
      else if (first == "division")
        words >> r.Division;
      else if (first == "tracks")
        words >> r.Tracks;
      else {
        Msg m;
        m.Track = std::stoi(first);
        words >> m.Tick >> m.Kind;
        for (std::string f; words >> f;) m.Fields.push_back(f);
        r.Msgs.push_back(m);
      }
    }
    return r;
  }

  TempDir Dir;
  std::string Python;
};

// A guitar riff: three notes on the low E, a bar, then a chord of G and A strings with a
// bend on the A.
std::unique_ptr<Song> Riff() {
  return Staff({{Text, "Am"},
                {e, "---------|------"},
                {B, "---------|------"},
                {G, "---------|7-----"},
                {D, "---------|------"},
                {A, "---------|5b(7)-"},
                {E, "0--3--5--|------"}});
}

TEST_F(MidiReadBack, RiffAsTheStaffSaysIt) {
  const ReadBack r = Read(ExportMidi(*Riff(), {}, "Riff"));
  EXPECT_EQ(r.Type, 1);
  EXPECT_EQ(r.Division, 480);
  EXPECT_EQ(r.Tracks, 7);

  // The tempo map: 120 beats a minute, three beats in the first bar.
  ASSERT_EQ(r.Of("set_tempo").size(), 1u);
  EXPECT_EQ(r.Of("set_tempo")[0].Track, 0);
  EXPECT_EQ(r.Of("set_tempo")[0].F(0), 500000);
  ASSERT_EQ(r.Of("time_signature").size(), 1u);
  EXPECT_THAT(r.Of("time_signature")[0].Fields, ElementsAre("3", "4"));
  EXPECT_TRUE(r.Of("note_on", 0).empty());

  std::vector<std::string> names;
  for (const auto& m : r.Of("track_name")) names.push_back(m.Fields[0]);
  EXPECT_THAT(names, ElementsAre("Riff", "Guitar_e", "Guitar_B", "Guitar_G", "Guitar_D", "Guitar_A",
                                 "Guitar_E"));

  for (int track = 1; track <= 6; ++track) {
    const int channel = track - 1;
    ASSERT_EQ(r.Of("program_change", track).size(), 1u);
    EXPECT_EQ(r.Of("program_change", track)[0].F(0), channel);
    EXPECT_EQ(r.Of("program_change", track)[0].F(1), GuitarProgram);
    // The pitch-bend range: RPN 0 set to twelve semitones on the string's own channel.
    std::vector<std::string> rpn;
    for (const auto& m : r.Of("control_change", track)) {
      EXPECT_EQ(m.F(0), channel);
      rpn.push_back(m.Fields[1] + "=" + m.Fields[2]);
    }
    EXPECT_THAT(std::vector<std::string>(rpn.begin(), rpn.begin() + 4),
                ElementsAre("101=0", "100=0", "6=12", "38=0"));
    for (const auto& m : r.Of("note_on", track)) EXPECT_EQ(m.F(0), channel);
    ASSERT_FALSE(r.Of("end_of_track", track).empty());
    EXPECT_EQ(r.Of("end_of_track", track).back().Tick, 2400);
    EXPECT_EQ(r.Msgs.back().Kind, "end_of_track");
  }
  EXPECT_EQ(r.Of("end_of_track", 0).back().Tick, 2400);

  // 160 ticks a column; each note rings until the next on its string or the song's end.
  EXPECT_THAT(r.NotesOn(6), ElementsAre("0:40", "480:43", "960:45"));
  EXPECT_THAT(r.NotesOff(6), ElementsAre("480:40", "960:43", "2400:45"));
  EXPECT_THAT(r.NotesOn(3), ElementsAre("1440:62"));
  EXPECT_THAT(r.NotesOn(5), ElementsAre("1440:50"));
  EXPECT_THAT(r.NotesOff(5), ElementsAre("2400:50"));

  // The bend bends only the A string: up to two semitones of a twelve-semitone range.
  for (int track : {1, 2, 3, 4, 6}) EXPECT_THAT(r.Bends(track), ElementsAre(0)) << track;
  const std::vector<int> bends = r.Bends(5);
  ASSERT_GT(bends.size(), 2u);
  EXPECT_EQ(bends.front(), 0);
  EXPECT_TRUE(std::is_sorted(bends.begin(), bends.end()));
  EXPECT_EQ(bends.back(), 8192 * 2 / 12);
  for (const auto& m : r.Of("pitchwheel", 5)) {
    EXPECT_GE(m.Tick, m.F(1) == 0 ? 0 : 1440);
    EXPECT_LE(m.Tick, 1440 + 480);  // the bend is up within a beat
  }
}

TEST_F(MidiReadBack, ReleaseSlideAndWhammyAsPitchBends) {
  auto song = Staff({{e, "5/7-------"}, {B, "b(12)10---"}, {G, "5w(3)-----"}});
  const ReadBack r = Read(ExportMidi(*song));
  const int step = 160, twoSemitones = 8192 * 2 / 12;

  // The slide is one struck note gliding up to fret 7 by the time fret 7 is reached.
  EXPECT_THAT(r.NotesOn(1), ElementsAre("0:69"));
  long reached = -1;
  for (const auto& m : r.Of("pitchwheel", 1))
    if (m.F(1) == twoSemitones && reached < 0) reached = m.Tick;
  EXPECT_EQ(reached, 2 * step);
  EXPECT_EQ(r.Bends(1).back(), twoSemitones);

  // The release bend is struck already bent to fret 12 and let down to fret 10.
  EXPECT_THAT(r.NotesOn(2), ElementsAre("320:69"));
  const std::vector<int> release = r.Bends(2);
  ASSERT_GE(release.size(), 3u);
  EXPECT_EQ(release[1], twoSemitones);
  EXPECT_EQ(release.back(), 0);
  for (const auto& m : r.Of("pitchwheel", 2)) {
    if (m.F(1) == twoSemitones) {
      EXPECT_LE(m.Tick, 320);
    }
    if (m.F(1) < twoSemitones && m.Tick > 0) {
      EXPECT_GE(m.Tick, 5 * step);
    }
  }

  // The whammy bar dips the note two semitones.
  EXPECT_THAT(r.NotesOn(3), ElementsAre("0:60"));
  EXPECT_EQ(r.Bends(3).back(), -twoSemitones);
}

class MidiLayouts : public ProgramTest {
 protected:
  std::string Python = PythonWith("mido");
};

// Guitar and bass each play their own General MIDI program; the tempo is the one given.
TEST_F(MidiLayouts, GuitarAndBassAtAnotherTempo) {
  if (Python.empty()) GTEST_SKIP() << "python3 with mido is not installed";
  Start();
  NewSong(p, 4);
  p.Song.At(9, 1) = '0';   // guitar low E
  p.Song.At(14, 5) = '3';  // bass E string, G1
  p.Song.SongLength = 8;
  const std::string path = dir.File("gb.mid");
  WriteBytes(path, ExportMidi(p.Song, {4, 90}));
  std::string out;
  ASSERT_EQ(RunCommand(Python + " " FQ_TESTS_DIR "/core/read_midi.py " + path, &out), 0) << out;
  EXPECT_THAT(out, ::testing::HasSubstr("division 480\ntracks 11\n"));
  EXPECT_THAT(out, ::testing::HasSubstr("0 0 set_tempo 666667\n"));
  for (int track = 1; track <= 6; ++track)
    EXPECT_THAT(out, ::testing::HasSubstr(std::to_string(track) + " 0 program_change " +
                                          std::to_string(track - 1) + " 25\n"));
  // The bass strings come after the drum channel, which is left out.
  for (int track = 7; track <= 10; ++track)
    EXPECT_THAT(out, ::testing::HasSubstr(std::to_string(track) + " 0 program_change " +
                                          std::to_string(ChannelOf(track - 1)) + " 33\n"));
  EXPECT_THAT(out, ::testing::HasSubstr("6 0 note_on 5 40 96\n"));
  EXPECT_THAT(out, ::testing::HasSubstr("10 480 note_on 10 31 96\n"));
}

// Both synthesizers of the machine render a riff of every technique without a complaint.
TEST(MidiRender, SynthesizersPlayItWithoutWarnings) {
  auto song = Staff({{e, "5~--5/7--5h7p5--!12!--'7'--|"},
                     {B, "b(12)10--5b(7)-5w(3)--|-----"},
                     {G, "l(5)--r(5)--x--{5}--p(5/7)|-"},
                     {D, "0--2--3--5--7--8--10--12--|0"}});
  TempDir dir;
  const std::string mid = dir.File("all.mid");
  WriteBytes(mid, ExportMidi(*song, {}, "All"));
  const std::string font = "/usr/share/sounds/sf2/default-GM.sf2";
  bool any = false;
  auto check = [&](const std::string& what, const std::string& command, const std::string& wav) {
    std::string out;
    EXPECT_EQ(RunCommand(command, &out), 0) << what << ":\n" << out;
    std::string lower = out;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    EXPECT_EQ(lower.find("warning"), std::string::npos) << what << ":\n" << out;
    EXPECT_EQ(lower.find("error"), std::string::npos) << what << ":\n" << out;
    EXPECT_GT(ReadText(wav).size(), 44100u) << what;
    any = true;
  };
  if (Installed("fluidsynth") && !ReadText(font).empty())
    check("fluidsynth", "fluidsynth -ni -F " + dir.File("f.wav") + " -r 44100 " + font + " " + mid,
          dir.File("f.wav"));
  if (Installed("timidity"))
    check("timidity", "timidity -Ow -o " + dir.File("t.wav") + " " + mid, dir.File("t.wav"));
  if (!any) GTEST_SKIP() << "neither fluidsynth nor timidity is installed";
}

// A 16-bit PCM WAV file as mono samples.
std::vector<float> ReadWav(const std::string& path, int& rate) {
  const std::string b = ReadText(path);
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(
        static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
        static_cast<std::uint8_t>(b[at + 2]) << 16 | static_cast<std::uint8_t>(b[at + 3]) << 24);
  };
  auto u16 = [&](std::size_t at) {
    return static_cast<int>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1])
                                                                   << 8);
  };
  std::vector<float> out;
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return out;
  int channels = 1, bits = 16;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id = b.substr(at, 4);
    const std::uint32_t size = u32(at + 4);
    if (id == "fmt ") {
      channels = u16(at + 10);
      rate = static_cast<int>(u32(at + 12));
      bits = u16(at + 22);
    } else if (id == "data" && bits == 16) {
      const std::size_t frames = std::min<std::size_t>(size, b.size() - at - 8) / (2 * channels);
      for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
          sum +=
              static_cast<float>(static_cast<std::int16_t>(u16(at + 8 + (f * channels + c) * 2)));
        out.push_back(sum / static_cast<float>(channels * 32768));
      }
    }
    at += 8 + size + (size & 1);
  }
  return out;
}

// The fundamental frequency of the sound from a time on (the YIN difference method).
double PitchAt(const std::vector<float>& x, int rate, double seconds) {
  const std::size_t start = static_cast<std::size_t>(seconds * rate);
  const int window = 4096, maxLag = rate / 50;
  if (start + window + maxLag > x.size()) return 0;
  std::vector<double> d(maxLag + 1, 0.0);
  for (int lag = 1; lag <= maxLag; ++lag)
    for (int j = 0; j < window; ++j) {
      const double diff = x[start + j] - x[start + j + lag];
      d[lag] += diff * diff;
    }
  double running = 0;
  std::vector<double> norm(maxLag + 1, 1.0);
  for (int lag = 1; lag <= maxLag; ++lag) {
    running += d[lag];
    norm[lag] = running > 0 ? d[lag] * lag / running : 1.0;
  }
  for (int lag = rate / 1000; lag < maxLag; ++lag) {
    if (norm[lag] >= 0.15) continue;
    while (lag + 1 < maxLag && norm[lag + 1] < norm[lag]) ++lag;
    const double a = norm[lag - 1], b = norm[lag], c = norm[lag + 1];
    const double shift = (a - c) / (2 * (a - 2 * b + c));
    return rate / (lag + (std::isfinite(shift) ? shift : 0));
  }
  return 0;
}

// The General MIDI synthesizer sounds what the file says: the open A at 110 Hz, its
// twelfth fret an octave up, and a bend of a whole step from fret 5 (D3) at E3, which it
// reaches only if it took the pitch-bend range the file sets.
TEST(MidiRender, NotesAndBendsSoundAtTheirFrequencies) {
  const std::string font = "/usr/share/sounds/sf2/default-GM.sf2";
  if (!Installed("fluidsynth") || ReadText(font).empty())
    GTEST_SKIP() << "fluidsynth or its General MIDI sound font is not installed";
  // At 60 beats a minute and three steps a beat, each bar of twelve columns lasts 4 s.
  auto song = Staff({{A, "0-----------|12----------|5b(7)-------|"}});
  TempDir dir;
  WriteBytes(dir.File("a.mid"), ExportMidi(*song, {3, 60}));
  std::string out;
  ASSERT_EQ(RunCommand("fluidsynth -ni -F " + dir.File("a.wav") + " -r 44100 " + font + " " +
                           dir.File("a.mid"),
                       &out),
            0)
      << out;
  int rate = 0;
  const std::vector<float> samples = ReadWav(dir.File("a.wav"), rate);
  ASSERT_EQ(rate, 44100);
  EXPECT_NEAR(PitchAt(samples, rate, 1.0), 110.0, 1.1);
  EXPECT_NEAR(PitchAt(samples, rate, 5.0), 220.0, 2.2);
  EXPECT_NEAR(PitchAt(samples, rate, 10.0), 164.81, 1.65);
}

// The sequence the writer and the synthesizer share: how each technique sounds.
struct Played {
  std::vector<MidiEvent> On, Off, Controls;
};

Played PlayedOn(const MidiSequence& seq, int track) {
  Played p;
  for (const auto& e : seq.Events) {
    if (e.Track != track) continue;
    const int kind = e.Status & 0xf0;
    if (kind == 0x90 && e.Data2 > 0) p.On.push_back(e);
    if (kind == 0x80) p.Off.push_back(e);
    if (kind == 0xb0) p.Controls.push_back(e);
  }
  return p;
}

TEST(MidiSequence, TechniquesSoundAsTheyArePlayed) {
  auto song = Staff({{e, "5~-----"},
                     {B, "5h7p5--"},
                     {G, "l(5)-----"},
                     {D, "r(5)-----"},
                     {A, "x--0----"},
                     {E, "{5}-----"}});
  const MidiSequence seq = BuildMidiSequence(BuildTiming(*song));
  const int q = seq.TicksPerQuarter;

  // Vibrato: the modulation wheel turns up after the strike and back at the note's end.
  const Played vib = PlayedOn(seq, 0);
  std::vector<int> wheel;
  for (const auto& c : vib.Controls)
    if (c.Data1 == 1) wheel.push_back(c.Data2);
  EXPECT_THAT(wheel, ElementsAre(0, 100, 0));

  // Hammer-on and pull-off: struck again, softer.
  const Played legato = PlayedOn(seq, 1);
  ASSERT_EQ(legato.On.size(), 3u);
  EXPECT_GT(legato.On[0].Data2, legato.On[1].Data2);
  EXPECT_EQ(legato.On[1].Data2, legato.On[2].Data2);

  // Left-hand muting short and quiet, palm muting short, a dead note a click.
  const Played left = PlayedOn(seq, 2), palm = PlayedOn(seq, 3), dead = PlayedOn(seq, 4);
  EXPECT_LE(left.Off[0].Tick - left.On[0].Tick, q / 4);
  EXPECT_LT(left.On[0].Data2, palm.On[0].Data2);
  EXPECT_LE(palm.Off[0].Tick - palm.On[0].Tick, q / 2);
  EXPECT_LE(dead.Off[0].Tick - dead.On[0].Tick, q / 12);
  EXPECT_EQ(dead.On[0].Data1, 45);  // the open A, muted
  EXPECT_EQ(dead.On[1].Data1, 45);
  EXPECT_GT(dead.On[1].Data2, dead.On[0].Data2);

  // Tremolo picking: the note struck again every sixteenth for as long as it lasts.
  const Played trem = PlayedOn(seq, 5);
  const std::int64_t length = 8 * q / 3;  // from step 1 to the end of the song's 9 steps
  EXPECT_EQ(static_cast<std::int64_t>(trem.On.size()), (length + q / 4 - 1) / (q / 4));
  for (std::size_t i = 1; i < trem.On.size(); ++i)
    EXPECT_EQ(trem.On[i].Tick - trem.On[i - 1].Tick, q / 4);
}

TEST(MidiSequence, FromAColumnRange) {
  auto song = Staff({{E, "0--3--|5--7--"}});
  const Timing t = BuildTiming(*song);
  const MidiSequence seq = BuildMidiSequence(t, {4, 10});
  const Played p = PlayedOn(seq, 0);
  std::vector<std::string> on;
  for (const auto& e : p.On) on.push_back(std::to_string(e.Tick) + ":" + std::to_string(e.Data1));
  // Columns 4 to 10 are steps 3 to 8: the range starts at tick 0, and the note struck in
  // it is cut at its end.
  EXPECT_THAT(on, ElementsAre("0:43", "480:45"));
  EXPECT_EQ(p.Off.back().Tick, 6 * 160);
}

TEST(MidiSequence, ChannelPerStringSkipsTheDrums) {
  std::vector<int> channels;
  for (int i = 0; i < 16; ++i) channels.push_back(ChannelOf(i));
  EXPECT_THAT(channels, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 15));
}

TEST(MidiSequence, TicksPerQuarterHoldWholeSteps) {
  for (int spb = MinStepsPerBeat; spb <= MaxStepsPerBeat; ++spb) {
    auto song = Staff({{E, "0-1-2-3-"}});
    const MidiSequence seq = BuildMidiSequence(BuildTiming(*song, {spb, 120}));
    EXPECT_EQ(seq.TicksPerQuarter % spb, 0) << spb;
    EXPECT_GE(seq.TicksPerQuarter, 480) << spb;
  }
}

}  // namespace
}  // namespace fq::test
