#include "core/timing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace fq {
namespace {

// Where the top string of a group sits: nearest to the top string of a guitar in
// standard tuning (E4) or of a bass (G2); a tie goes to the lower octave.
constexpr int GuitarTopAnchor = 64;
constexpr int BassTopAnchor = 43;
constexpr int WholeStep = 2;
// Cells one note entry can write past the song's length (a lead-in, two digits, a bracket).
constexpr int EntryOverhang = 5;

bool IsDigit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}

char LabelLetter(std::uint8_t tuning) {
  const std::string_view label = LabelOf(tuning);
  return label[0] == ' ' ? label[1] : label[0];
}

int NearestTo(int anchor, int pitchClass) {
  // The pitch of this class in [anchor - 6, anchor + 5].
  int p = anchor - 6;
  while (((p % 12) + 12) % 12 != pitchClass) ++p;
  return p;
}

int ClampPitch(int p) {
  return std::clamp(p, 0, 127);
}

// A string line read left to right into notes; the marks around a number become its
// techniques. Marks that stand before a number wait for it.
class LineReader {
 public:
  LineReader(const std::uint8_t* cells, int end, const std::vector<int>& columnStep,
             StringLine& string, int stringIndex)
      : Cells_(cells), End_(end), ColumnStep_(columnStep), S_(string), Index_(stringIndex) {}

  void Read() {
    int col = 1;
    while (col <= End_) col = Step(col);
    // A slide mark after the last note slides out of it.
    if (PendingSlide_ != SlideKind::None && Last() != nullptr &&
        Last()->SlideOut == SlideKind::None)
      Last()->SlideOut = PendingSlide_;
  }

 private:
  std::uint8_t At(int col) const { return col >= 1 && col <= End_ ? Cells_[col - 1] : 0; }
  Note* Last() { return S_.Notes.empty() ? nullptr : &S_.Notes.back(); }

  // A fret number at col: two digits when they make 10 to 29, as note entry writes them.
  int ReadFret(int col, int& fret) const {
    const int d1 = At(col) - '0';
    if ((d1 == 1 || d1 == 2) && IsDigit(At(col + 1))) {
      fret = d1 * 10 + (At(col + 1) - '0');
      return col + 2;
    }
    fret = d1;
    return col + 1;
  }

  // An amount written after a bend mark: "(7)", "(7" or "7"; -1 when none is written.
  int ReadAmount(int col, int& fret, int& fretCol) const {
    fret = -1;
    fretCol = 0;
    int c = col;
    if (At(c) == '(') ++c;
    if (!IsDigit(At(c))) return col;
    fretCol = c;
    c = ReadFret(c, fret);
    if (At(c) == ')') ++c;
    return c;
  }

  int Step(int col) {
    const std::uint8_t c = At(col);
    if (IsDigit(c)) {
      int fret = 0;
      const int next = ReadFret(col, fret);
      AddNote(col, fret, next);
      return next;
    }
    switch (c) {
      case 'x':
      case 'X':
        Pending_.Mute = MuteKind::Dead;
        AddNote(col, 0, col + 1);
        return col + 1;
      case '~':
        if (Last() != nullptr) Last()->Vibrato = true;
        if (col == LastEnd_) ++LastEnd_;
        return col + 1;
      case '/':
      case '\\':
        PendingSlide_ = c == '/' ? SlideKind::Up : SlideKind::Down;
        return col + 1;
      case 'h':
      case 'H':
        PendingLegato_ = LegatoKind::HammerOn;
        return col + 1;
      case 'p':
      case 'P':
        if (At(col + 1) == '(') {
          Pending_.PickSlide = true;
          return col + 2;
        }
        PendingLegato_ = LegatoKind::PullOff;
        return col + 1;
      case 'l':
      case 'r':
        if (At(col + 1) != '(') return col + 1;
        Pending_.Mute = c == 'l' ? MuteKind::LeftHand : MuteKind::Palm;
        return col + 2;
      case '{':
        Pending_.Tremolo = true;
        return col + 1;
      case '!':
      case '\'': {
        const HarmonicKind kind = c == '!' ? HarmonicKind::Natural : HarmonicKind::Artificial;
        // The mark right after a harmonic closes it.
        if (col == LastEnd_ && Last() != nullptr && Last()->Harmonic == kind) {
          ++LastEnd_;
          return col + 1;
        }
        Pending_.Harmonic = kind;
        return col + 1;
      }
      case ')':
      case '}':
        if (col == LastEnd_) ++LastEnd_;
        return col + 1;
      case 'b':
      case 'w':
        return Bend(col, c == 'w');
      default:
        return col + 1;
    }
  }

  int Bend(int col, bool whammy) {
    int fret = -1, fretCol = 0;
    const int next = ReadAmount(col + 1, fret, fretCol);
    Note* last = Last();
    const bool onLast = last != nullptr && col == LastEnd_;
    // A whole step unless a fret is written; the bar always dips by the written distance.
    auto amount = [&](const Note& n) {
      const int a = fret < 0 ? WholeStep : fret - n.Fret;
      return static_cast<double>(whammy ? -std::abs(a) : a);
    };
    if (onLast) {
      // Bent as it is struck: '5b(7)', '5b', '5w(3)'.
      last->Whammy = last->Whammy || whammy;
      last->Bends.push_back({0, amount(*last)});
      LastEnd_ = next;
      return next;
    }
    if (fret < 0) return col + 1;
    if (!whammy && IsDigit(At(next))) {
      // 'b(12)10': struck bent up to the bracket's pitch, then let down to the fret after it.
      int released = 0;
      const int after = ReadFret(next, released);
      Pending_.PreBend = true;
      Pending_.Bends = {{0, static_cast<double>(fret - released)},
                        {ColumnStep_[next] - ColumnStep_[fretCol], 0}};
      AddNote(fretCol, released, after);
      return after;
    }
    if (last != nullptr) {
      // A bend repeated on the sounding note: it moves on to the new pitch.
      last->Whammy = last->Whammy || whammy;
      last->Bends.push_back({ColumnStep_[fretCol] - last->Start, amount(*last)});
      LastEnd_ = next;
      return next;
    }
    AddNote(fretCol, fret, next);
    return next;
  }

  void AddNote(int col, int fret, int end) {
    Note n = std::move(Pending_);
    Pending_ = Note{};
    n.Start = ColumnStep_[col];
    n.Column = col;
    n.String = Index_;
    n.Fret = fret;
    n.FrettedPitch = ClampPitch(S_.OpenPitch + fret);
    switch (n.Harmonic) {
      case HarmonicKind::Natural:
        n.Pitch = ClampPitch(S_.OpenPitch + NaturalHarmonicInterval(fret));
        break;
      case HarmonicKind::Artificial:
        n.Pitch = ClampPitch(n.FrettedPitch + 12);
        break;
      case HarmonicKind::None:
        n.Pitch = n.FrettedPitch;
        break;
    }
    if (Note* last = Last()) {
      if (PendingSlide_ != SlideKind::None) {
        last->SlideOut = PendingSlide_;
        last->SlideTarget = fret;
      }
      if (PendingLegato_ != LegatoKind::None) last->LegatoOut = PendingLegato_;
    }
    n.SlideIn = PendingSlide_;
    n.LegatoIn = Last() != nullptr ? PendingLegato_ : LegatoKind::None;
    PendingSlide_ = SlideKind::None;
    PendingLegato_ = LegatoKind::None;
    S_.Notes.push_back(std::move(n));
    LastEnd_ = end;
  }

  const std::uint8_t* Cells_;
  int End_;
  const std::vector<int>& ColumnStep_;
  StringLine& S_;
  int Index_;
  Note Pending_;
  SlideKind PendingSlide_ = SlideKind::None;
  LegatoKind PendingLegato_ = LegatoKind::None;
  int LastEnd_ = 0;  // the column after the last note and its closing marks
};

void LayGroups(const Song& song, Timing& t) {
  const std::vector<int> open = OpenPitches(song);
  int guitars = 0, basses = 0;
  std::vector<int> textBefore;
  const int count = std::clamp<int>(song.LineCount, 0, MaxLines);
  for (int line = 1; line <= count; ++line) {
    if (!song.IsStringLine(line)) {
      if (t.Groups.empty())
        textBefore.push_back(line);
      else
        t.Groups.back().LyricLines.push_back(line);
      continue;
    }
    if (line == 1 || !song.IsStringLine(line - 1)) {
      InstrumentGroup g;
      const char top = LabelLetter(song.LineTuning[line]);
      g.Kind = top >= 'a' && top <= 'z' ? InstrumentKind::Guitar : InstrumentKind::Bass;
      g.Program = g.Kind == InstrumentKind::Guitar ? GuitarProgram : BassProgram;
      g.Name = g.Kind == InstrumentKind::Guitar ? "Guitar" : "Bass";
      (g.Kind == InstrumentKind::Guitar ? guitars : basses)++;
      g.FirstString = static_cast<int>(t.Strings.size());
      if (t.Groups.empty()) g.WordLines = textBefore;
      t.Groups.push_back(g);
    }
    InstrumentGroup& g = t.Groups.back();
    StringLine s;
    s.Line = line;
    s.Tuning = song.LineTuning[line];
    s.OpenPitch = open[line];
    s.Group = static_cast<int>(t.Groups.size()) - 1;
    s.Number = ++g.StringCount;
    t.Strings.push_back(std::move(s));
  }
  // Numbered only where a kind comes more than once: "Guitar 1", "Guitar 2".
  int guitar = 0, bass = 0;
  for (auto& g : t.Groups) {
    const bool isGuitar = g.Kind == InstrumentKind::Guitar;
    if ((isGuitar ? guitars : basses) > 1)
      g.Name += " " + std::to_string(isGuitar ? ++guitar : ++bass);
  }
}

void LayColumns(const Song& song, int scanEnd, Timing& t) {
  t.ColumnStep.assign(MaxColumns + 2, 0);
  int step = 0;
  for (int col = 1; col <= MaxColumns; ++col) {
    bool anyString = false, allMarks = true, anyBar = false;
    for (const auto& s : t.Strings) {
      anyString = true;
      const std::uint8_t c = song.At(s.Line, col);
      if (c == BarLineChar) anyBar = true;
      if (c != BarLineChar && c != SystemBreakChar) allMarks = false;
    }
    t.ColumnStep[col] = step;
    if (anyString && allMarks && col <= scanEnd) {
      if (anyBar && (t.Bars.empty() || t.Bars.back() != step)) {
        t.Bars.push_back(step);
        t.BarColumns.push_back(col);
      }
      continue;
    }
    if (col <= scanEnd) t.StepColumn.push_back(col);
    ++step;
  }
  t.ColumnStep[MaxColumns + 1] = step;
}

}  // namespace

Tempo ClampedTempo(Tempo t) {
  t.StepsPerBeat = std::clamp(t.StepsPerBeat, MinStepsPerBeat, MaxStepsPerBeat);
  if (!(t.Bpm >= MinBpm)) t.Bpm = t.Bpm > MaxBpm ? MaxBpm : MinBpm;
  t.Bpm = std::min(t.Bpm, MaxBpm);
  return t;
}

int PitchClassOf(std::uint8_t tuning) {
  if (tuning == 0 || tuning >= TuningCount) return -1;
  const std::string_view label = LabelOf(tuning);
  // " e:" is a letter alone, "eb:" a letter and its accidental.
  return label[0] == ' ' ? PitchClass(label[1], 0) : PitchClass(label[0], label[1]);
}

std::vector<int> OpenPitches(const Song& song) {
  std::vector<int> pitch(MaxLines + 1, 0);
  const int count = std::clamp<int>(song.LineCount, 0, MaxLines);
  for (int line = 1; line <= count; ++line) {
    const int pc = PitchClassOf(song.LineTuning[line]);
    if (pc < 0) continue;
    if (line == 1 || pitch[line - 1] == 0) {
      const char top = LabelLetter(song.LineTuning[line]);
      const bool guitar = top >= 'a' && top <= 'z';
      pitch[line] = NearestTo(guitar ? GuitarTopAnchor : BassTopAnchor, pc);
    } else {
      // The nearest pitch of its class at or below the string above.
      const int above = pitch[line - 1];
      pitch[line] = above - (((above - pc) % 12) + 12) % 12;
    }
    pitch[line] = std::max(pitch[line], 0);
  }
  return pitch;
}

int NaturalHarmonicInterval(int fret) {
  // The nodes where a light touch sounds a partial of the open string.
  switch (fret) {
    case 12:
      return 12;
    case 7:
    case 19:
      return 19;
    case 5:
    case 24:
      return 24;
    case 4:
    case 9:
    case 16:
      return 28;
    default:
      return fret + 12;
  }
}

Timing BuildTiming(const Song& song, Tempo tempo) {
  Timing t;
  t.Speed = ClampedTempo(tempo);
  LayGroups(song, t);

  const int length = std::clamp<int>(song.SongLength, 0, MaxColumns);
  const int scanEnd = std::min(MaxColumns, length + EntryOverhang);
  // The song reaches its length, and also the last cell written on a string line.
  int lastColumn = length;
  for (const auto& s : t.Strings)
    for (int col = scanEnd; col > lastColumn; --col)
      if (const std::uint8_t c = song.At(s.Line, col); c != '-' && c != ' ' && c != 0) {
        lastColumn = col;
        break;
      }
  LayColumns(song, lastColumn, t);

  int lastStart = -1;
  for (std::size_t i = 0; i < t.Strings.size(); ++i) {
    StringLine& s = t.Strings[i];
    LineReader(song.Line(s.Line), lastColumn, t.ColumnStep, s, static_cast<int>(i)).Read();
    if (!s.Notes.empty()) lastStart = std::max(lastStart, s.Notes.back().Start);
  }
  // The last note sounds at least a beat even when the song ends on its column.
  t.Steps = std::max(t.ColumnStep[lastColumn + 1], lastStart + t.Speed.StepsPerBeat);
  if (lastStart < 0) t.Steps = t.ColumnStep[lastColumn + 1];
  for (int col = lastColumn + 1; static_cast<int>(t.StepColumn.size()) < t.Steps; ++col)
    t.StepColumn.push_back(std::min(col, MaxColumns));
  while (!t.Bars.empty() && t.Bars.back() >= t.Steps) {
    t.Bars.pop_back();
    t.BarColumns.pop_back();
  }
  if (!t.Bars.empty() && t.Bars.front() == 0) {
    t.Bars.erase(t.Bars.begin());
    t.BarColumns.erase(t.BarColumns.begin());
  }

  for (auto& s : t.Strings) {
    for (std::size_t k = 0; k < s.Notes.size(); ++k) {
      Note& n = s.Notes[k];
      const int next = k + 1 < s.Notes.size() ? s.Notes[k + 1].Start : t.Steps;
      n.Length = std::max(1, next - n.Start);
      // Bend points past the note's end belong to no sound.
      std::erase_if(n.Bends, [&](const BendPoint& b) { return b.Step >= n.Length; });
    }
  }

  if (!t.Bars.empty()) TimeSignatureOf(t.Bars.front(), t.Speed.StepsPerBeat, t.Time);
  return t;
}

bool TimeSignatureOf(int steps, int stepsPerBeat, TimeSignature& time) {
  for (int type : {4, 8, 16}) {
    if ((steps * (type / 4)) % stepsPerBeat != 0) continue;
    const int beats = steps * (type / 4) / stepsPerBeat;
    if (beats < 1 || beats > 32) return false;
    time = {beats, type};
    return true;
  }
  return false;
}

namespace {

constexpr std::uint8_t NoteOff = 0x80, NoteOn = 0x90, Control = 0xB0, ProgramChange = 0xC0,
                       PitchBend = 0xE0;
constexpr std::uint8_t ModulationWheel = 1, DataEntry = 6, DataEntryFine = 38, RpnFine = 100,
                       RpnCoarse = 101;
constexpr int BendCentre = 8192;
constexpr int VibratoDepth = 100;
// Sound of each kind of note: how hard it is struck and how long it rings at most, in
// fractions of a beat (0: as long as the note).
constexpr int PlainVelocity = 96, LegatoVelocity = 72, HarmonicVelocity = 88, PalmVelocity = 84,
              LeftMuteVelocity = 44, DeadVelocity = 52, PickSlideVelocity = 60;

class SequenceBuilder {
 public:
  SequenceBuilder(const Timing& t, MidiRange range) : T_(t) {
    const int spb = t.Speed.StepsPerBeat;
    Seq_.TicksPerQuarter = 480 % spb == 0 ? 480 : spb * 120;
    Seq_.Bpm = t.Speed.Bpm;
    TicksPerStep_ = Seq_.TicksPerQuarter / spb;
    const int first = std::clamp(range.FirstColumn, 1, MaxColumns);
    FirstStep_ = t.ColumnStep[first];
    EndStep_ = t.Steps;
    if (range.LastColumn >= first && range.LastColumn <= MaxColumns)
      EndStep_ = std::min(t.Steps, t.ColumnStep[range.LastColumn] + 1);
  }

  MidiSequence Build() {
    for (std::size_t i = 0; i < T_.Strings.size(); ++i) String(static_cast<int>(i));
    // At one tick: notes end first, then controls and bends, then notes start, so a
    // string's next note is struck with its bend already in place.
    std::stable_sort(Made_.begin(), Made_.end(), [](const Made& a, const Made& b) {
      return a.E.Tick != b.E.Tick ? a.E.Tick < b.E.Tick : a.Order < b.Order;
    });
    for (const auto& m : Made_) Seq_.Events.push_back(m.E);
    return std::move(Seq_);
  }

 private:
  struct Made {
    MidiEvent E;
    int Order;
  };

  void Emit(std::int64_t tick, std::uint8_t status, int d1, int d2) {
    const int order = status == NoteOff ? 0 : status == NoteOn ? 2 : 1;
    Made_.push_back({{tick, static_cast<std::uint8_t>(status | Channel_),
                      static_cast<std::uint8_t>(std::clamp(d1, 0, 127)),
                      static_cast<std::uint8_t>(std::clamp(d2, 0, 127)), Track_},
                     order});
  }
  void Cc(std::int64_t tick, int controller, int value) { Emit(tick, Control, controller, value); }

  void Bend(std::int64_t tick, double semitones) {
    const int v = std::clamp(
        BendCentre + static_cast<int>(std::lround(semitones * BendCentre / BendRangeSemitones)), 0,
        16383);
    if (v == BendValue_) return;
    BendValue_ = v;
    Emit(tick, PitchBend, v & 0x7f, v >> 7);
  }

  // A glide of the bend from where it stands to semitones over [from, to].
  void Glide(std::int64_t from, std::int64_t to, double semitones) {
    const double start =
        (BendValue_ - BendCentre) * static_cast<double>(BendRangeSemitones) / BendCentre;
    const std::int64_t span = std::max<std::int64_t>(1, to - from);
    const int pieces = static_cast<int>(std::clamp<std::int64_t>(span / 10, 1, 16));
    for (int k = 1; k <= pieces; ++k)
      Bend(from + span * k / pieces, start + (semitones - start) * k / pieces);
  }

  std::int64_t Tick(int step) const {
    return static_cast<std::int64_t>(step - FirstStep_) * TicksPerStep_;
  }

  void String(int index) {
    const StringLine& s = T_.Strings[index];
    const InstrumentGroup& g = T_.Groups[s.Group];
    Track_ = index;
    Channel_ = static_cast<std::uint8_t>(ChannelOf(index));
    std::string name = g.Name + " ";
    for (char c : LabelOf(static_cast<std::uint8_t>(s.Tuning)))
      if (c != ' ' && c != ':') name += c;
    Seq_.TrackNames.push_back(name);
    Emit(0, ProgramChange, g.Program, 0);
    Cc(0, RpnCoarse, 0);
    Cc(0, RpnFine, 0);
    Cc(0, DataEntry, BendRangeSemitones);
    Cc(0, DataEntryFine, 0);
    Cc(0, RpnCoarse, 127);
    Cc(0, RpnFine, 127);
    Cc(0, ModulationWheel, 0);
    BendValue_ = -1;
    Bend(0, 0);

    Held_ = -1;
    for (std::size_t k = 0; k < s.Notes.size(); ++k) {
      const Note& n = s.Notes[k];
      if (n.Start < FirstStep_ || n.Start >= EndStep_) continue;
      const Note* next = k + 1 < s.Notes.size() ? &s.Notes[k + 1] : nullptr;
      if (next != nullptr && next->Start >= EndStep_) next = nullptr;
      Play(n, next);
    }
  }

  int Velocity(const Note& n) const {
    switch (n.Mute) {
      case MuteKind::Dead:
        return DeadVelocity;
      case MuteKind::LeftHand:
        return LeftMuteVelocity;
      case MuteKind::Palm:
        return PalmVelocity;
      case MuteKind::None:
        break;
    }
    if (n.PickSlide) return PickSlideVelocity;
    if (n.LegatoIn != LegatoKind::None) return LegatoVelocity;
    if (n.Harmonic != HarmonicKind::None) return HarmonicVelocity;
    return PlainVelocity;
  }

  // How long it rings: muted notes are cut short.
  std::int64_t Sound(const Note& n, std::int64_t length) const {
    const int q = Seq_.TicksPerQuarter;
    switch (n.Mute) {
      case MuteKind::Dead:
        return std::min<std::int64_t>(length, q / 12);
      case MuteKind::LeftHand:
        return std::min<std::int64_t>(length, q / 4);
      case MuteKind::Palm:
        return std::min<std::int64_t>(length, q / 2);
      case MuteKind::None:
        break;
    }
    return length;
  }

  void Play(const Note& n, const Note* next) {
    const std::int64_t t0 = Tick(n.Start);
    const std::int64_t full = Tick(std::min(n.Start + n.Length, EndStep_)) - t0;
    const std::int64_t t1 = t0 + std::max<std::int64_t>(1, Sound(n, full));
    const int q = Seq_.TicksPerQuarter;
    double base = 0;  // where this note's pitch stands on the bend of the held key

    const bool glidedInto = Held_ >= 0 && n.SlideIn != SlideKind::None && HeldUntil_ == t0 &&
                            std::abs(n.Pitch - Held_) <= BendRangeSemitones;
    if (glidedInto) {
      base = n.Pitch - Held_;
      Bend(t0, base);
    } else {
      if (Held_ >= 0 && HeldUntil_ >= t0) Emit(t0, NoteOff, Held_, 0);
      Held_ = -1;
      double startBend = n.PreBend && !n.Bends.empty() ? n.Bends.front().Semitones : 0;
      if (n.SlideIn != SlideKind::None)  // from nowhere: a short scoop into the note
        startBend = n.SlideIn == SlideKind::Up ? -WholeStep : WholeStep;
      Bend(t0, startBend);
      if (n.SlideIn != SlideKind::None) Glide(t0, t0 + std::min<std::int64_t>(full / 2, q / 4), 0);
      Held_ = n.Pitch;
      if (n.Tremolo) {
        const std::int64_t every = std::max(1, q / 4);
        for (std::int64_t t = t0; t < t1; t += every) {
          if (t > t0) Emit(t, NoteOff, Held_, 0);
          Emit(t, NoteOn, Held_, Velocity(n));
        }
      } else {
        Emit(t0, NoteOn, Held_, Velocity(n));
      }
    }

    if (n.Vibrato) Cc(t0 + std::min<std::int64_t>(full / 4, q / 4), ModulationWheel, VibratoDepth);

    for (std::size_t b = 0; b < n.Bends.size(); ++b) {
      const BendPoint& p = n.Bends[b];
      if (b == 0 && n.PreBend && p.Step == 0) continue;
      const std::int64_t from = t0 + static_cast<std::int64_t>(p.Step) * TicksPerStep_;
      const std::int64_t until =
          b + 1 < n.Bends.size()
              ? t0 + static_cast<std::int64_t>(n.Bends[b + 1].Step) * TicksPerStep_
              : t1;
      Glide(from, from + std::min<std::int64_t>((until - from) / 2, q / 2), base + p.Semitones);
    }

    const bool slideOn = next != nullptr && n.SlideOut != SlideKind::None &&
                         next->SlideIn != SlideKind::None && n.Mute == MuteKind::None &&
                         std::abs(next->Pitch - Held_) <= BendRangeSemitones;
    if (n.SlideOut != SlideKind::None && n.Mute == MuteKind::None) {
      const std::int64_t g = std::min<std::int64_t>(full / 2, q / 2);
      if (slideOn) {
        Glide(t1 - g, t1, next->Pitch - Held_);
      } else if (next == nullptr || next->SlideIn == SlideKind::None) {
        // Out of the note into nowhere: the pitch falls or rises away as it fades.
        Glide(t1 - g, t1, base + (n.SlideOut == SlideKind::Up ? 4 : -4));
      }
    }
    if (n.Vibrato) Cc(t1, ModulationWheel, 0);

    HeldUntil_ = t1;
    if (slideOn) return;
    Emit(t1, NoteOff, Held_, 0);
    Held_ = -1;
  }

  const Timing& T_;
  MidiSequence Seq_;
  std::vector<Made> Made_;
  int TicksPerStep_ = 1;
  int FirstStep_ = 0;
  int EndStep_ = 0;
  int Track_ = 0;
  std::uint8_t Channel_ = 0;
  int BendValue_ = -1;
  int Held_ = -1;  // the key that sounds on this string, -1 for none
  std::int64_t HeldUntil_ = 0;
};

}  // namespace

MidiSequence BuildMidiSequence(const Timing& timing, MidiRange range) {
  return SequenceBuilder(timing, range).Build();
}

int ChannelOf(int stringIndex) {
  // Channel 10 (9 from 0) is the drum kit in General MIDI; a sixteenth string shares the
  // last channel.
  if (stringIndex < 9) return stringIndex;
  return std::min(stringIndex + 1, 15);
}

}  // namespace fq
