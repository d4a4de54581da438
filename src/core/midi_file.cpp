/*
 * Builds a Standard MIDI File in memory from a sequence of timed events. Each track gathers its
 * bytes in a writer that turns absolute ticks into deltas, and chunk headers are added last, when
 * the lengths are known. Track 0 holds the title, time signature and tempo, and sequence track i
 * goes to file track i + 1. Events of one track should arrive in tick order.
 */
#include "core/midi_file.h"

#include <algorithm>
#include <cmath>

namespace fq {
namespace {

class TrackWriter {
 public:
  void Meta(std::int64_t tick, std::uint8_t type, const std::vector<std::uint8_t>& data) {
    Delta(tick);
    Bytes_.push_back(0xff);
    Bytes_.push_back(type);
    Vlq(static_cast<std::uint32_t>(data.size()));
    Bytes_.insert(Bytes_.end(), data.begin(), data.end());
  }
  void Event(const MidiEvent& e) {
    Delta(e.Tick);
    // Only a status byte has its high bit set, so the masks keep status and data apart. The status
    // is written for every event, without running status.
    Bytes_.push_back(e.Status | 0x80);
    Bytes_.push_back(e.Data1 & 0x7f);
    // Program change and channel pressure carry one data byte; a second would be read as the next
    // delta.
    const std::uint8_t kind = e.Status & 0xf0;
    if (kind != 0xc0 && kind != 0xd0) Bytes_.push_back(e.Data2 & 0x7f);
  }
  void End(std::int64_t tick) { Meta(tick, 0x2f, {}); }

  void AppendTo(std::vector<std::uint8_t>& out) const {
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    const auto n = static_cast<std::uint32_t>(Bytes_.size());
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<std::uint8_t>(n >> shift));
    out.insert(out.end(), Bytes_.begin(), Bytes_.end());
  }

 private:
  // Times in a track are deltas from the event before; events never go back in time.
  void Delta(std::int64_t tick) {
    // An event at 90 after one at 100 gets delta 0 and sounds at 100; Last_ stays 100, so later
    // events keep their time.
    const std::int64_t d = std::max<std::int64_t>(0, tick - Last_);
    Last_ = std::max(Last_, tick);
    Vlq(static_cast<std::uint32_t>(std::min<std::int64_t>(d, MaxVlq)));
  }
  // Seven bits a byte, most significant first, the high bit set on all but the last.
  void Vlq(std::uint32_t v) {
    v = std::min(v, MaxVlq);
    // MaxVlq has 28 bits, so four groups of seven suffice. 480 is stored as 0x60, 0x03 and written
    // reversed as 0x83 0x60.
    std::uint8_t buf[4];
    int n = 0;
    do {
      buf[n++] = static_cast<std::uint8_t>(v & 0x7f);
      v >>= 7;
    } while (v != 0);
    while (n > 1) Bytes_.push_back(static_cast<std::uint8_t>(buf[--n] | 0x80));
    Bytes_.push_back(buf[0]);
  }

  static constexpr std::uint32_t MaxVlq = 0x0fffffff;
  std::vector<std::uint8_t> Bytes_;
  std::int64_t Last_ = 0;
};

std::vector<std::uint8_t> Text(const std::string& s) {
  // Meta texts are short labels; a name longer than a line is cut.
  const std::size_t n = std::min<std::size_t>(s.size(), 127);
  return std::vector<std::uint8_t>(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace

std::vector<std::uint8_t> MidiFileBytes(const MidiSequence& seq, const MidiFileInfo& info) {
  const int trackCount = static_cast<int>(seq.TrackNames.size());
  std::int64_t end = 0;
  for (const auto& e : seq.Events) end = std::max(end, e.Tick);

  std::vector<TrackWriter> tracks(static_cast<std::size_t>(trackCount) + 1);
  TrackWriter& tempo = tracks[0];
  if (!info.Title.empty()) tempo.Meta(0, 0x03, Text(info.Title));
  // The file stores the beat type as a power of two: 8 becomes 3.
  int denominatorPower = 0;
  while ((1 << denominatorPower) < info.Time.BeatType && denominatorPower < 7) ++denominatorPower;
  tempo.Meta(0, 0x58,
             {static_cast<std::uint8_t>(std::clamp(info.Time.Beats, 1, 255)),
              static_cast<std::uint8_t>(denominatorPower), 24, 8});
  const double bpm = seq.Bpm > 0 ? seq.Bpm : 120;
  // Tempo is microseconds per quarter in three bytes, hence the clamp: 120 bpm gives 500000, or 07
  // A1 20.
  const std::uint32_t usPerQuarter =
      static_cast<std::uint32_t>(std::clamp(std::lround(60'000'000.0 / bpm), 1L, 0xffffffL));
  tempo.Meta(
      0, 0x51,
      {static_cast<std::uint8_t>(usPerQuarter >> 16), static_cast<std::uint8_t>(usPerQuarter >> 8),
       static_cast<std::uint8_t>(usPerQuarter)});
  tempo.End(end);

  for (int i = 0; i < trackCount; ++i) tracks[i + 1].Meta(0, 0x03, Text(seq.TrackNames[i]));
  for (const auto& e : seq.Events)
    if (e.Track >= 0 && e.Track < trackCount) tracks[e.Track + 1].Event(e);
  // The end mark must follow the track's events; one shared end tick gives the tracks equal
  // length.
  for (int i = 1; i <= trackCount; ++i) tracks[i].End(end);

  std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  const int n = trackCount + 1;
  out.push_back(static_cast<std::uint8_t>(n >> 8));
  out.push_back(static_cast<std::uint8_t>(n));
  // The top bit must stay clear, since it would select SMPTE time instead of ticks per quarter.
  const int division = std::clamp(seq.TicksPerQuarter, 1, 0x7fff);
  out.push_back(static_cast<std::uint8_t>(division >> 8));
  out.push_back(static_cast<std::uint8_t>(division));
  for (const auto& t : tracks) t.AppendTo(out);
  return out;
}

std::vector<std::uint8_t> ExportMidi(const Song& song, Tempo tempo, const std::string& title) {
  const Timing t = BuildTiming(song, tempo);
  return MidiFileBytes(BuildMidiSequence(t), {title, t.Time});
}

}  // namespace fq
