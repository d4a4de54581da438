#include "core/musicxml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string_view>
#include <vector>

#include "console/cp437.h"

namespace fq {
namespace {

// A written note value: its type, dots and whether it is a tuplet note, and how many
// divisions (steps) it lasts.
struct Value {
  std::string_view Type;
  int Dots = 0;
  bool Tuplet = false;
  int Duration = 0;
};

// The tuplet a beat of steps needs: its odd part against the power of two below it
// (3 steps a beat are triplets, 5 quintuplets); none when the steps are a power of two.
struct Ratio {
  int Actual = 1, Normal = 1;
};

Ratio RatioOf(int stepsPerBeat) {
  int odd = stepsPerBeat;
  while (odd % 2 == 0) odd /= 2;
  if (odd == 1) return {};
  int normal = 1;
  while (normal * 2 < odd) normal *= 2;
  return {odd, normal};
}

// Every value that lasts a whole number of steps, longest first; at equal length the plain
// value comes first.
std::vector<Value> ValuesFor(int spb, Ratio r) {
  // Types by their length in 128ths of a quarter note.
  static constexpr std::pair<std::string_view, int> Types[] = {
      {"whole", 512}, {"half", 256}, {"quarter", 128}, {"eighth", 64},
      {"16th", 32},   {"32nd", 16},  {"64th", 8},      {"128th", 4},
  };
  std::vector<Value> out;
  for (bool tuplet : {false, true}) {
    if (tuplet && r.Actual == 1) continue;
    for (auto [type, len] : Types) {
      for (int dots = 0; dots <= 2; ++dots) {
        // length with dots: len * (2 - 2^-dots), in 128ths of a quarter; times spb steps.
        long num = static_cast<long>(len) * ((2 << dots) - 1) * spb;
        long den = 128L * (1 << dots);
        if (tuplet) {
          num *= r.Normal;
          den *= r.Actual;
        }
        if (num % den != 0) continue;
        out.push_back({type, dots, tuplet, static_cast<int>(num / den)});
      }
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Value& a, const Value& b) { return a.Duration > b.Duration; });
  return out;
}

// A length in steps as written values: the longest plain value that fits, tuplet values
// only for what no plain value can write.
std::vector<Value> Split(int length, const std::vector<Value>& values) {
  std::vector<Value> out;
  while (length > 0) {
    const Value* pick = nullptr;
    for (const auto& v : values)
      if (!v.Tuplet && v.Duration <= length) {
        pick = &v;
        break;
      }
    if (pick == nullptr)
      for (const auto& v : values)
        if (v.Duration <= length) {
          pick = &v;
          break;
        }
    if (pick == nullptr) break;  // cannot happen: one step is always a value
    out.push_back(*pick);
    length -= pick->Duration;
  }
  return out;
}

// The steps [from, to) as written values that keep to the beats of a measure starting at
// measureStart: up to the next beat, whole beats, then what is left, so the tuplet values
// of a beat's parts come together as whole tuplets.
std::vector<Value> SplitOnBeats(int from, int to, int measureStart, int spb,
                                const std::vector<Value>& values) {
  std::vector<Value> out;
  const int intoBeat = (from - measureStart) % spb;
  const int head = intoBeat == 0 ? 0 : std::min(to - from, spb - intoBeat);
  const int beats = (to - from - head) / spb * spb;
  for (int part : {head, beats, to - from - head - beats})
    for (const Value& v : Split(part, values)) out.push_back(v);
  return out;
}

// Overlapping lines of one kind a reader of MusicXML before 4.0 tells apart.
constexpr int MaxLevel = 6;

struct Spelling {
  char Step;
  int Alter;
};
constexpr Spelling Spellings[12] = {{'C', 0}, {'C', 1}, {'D', 0},  {'E', -1}, {'E', 0},  {'F', 0},
                                    {'F', 1}, {'G', 0}, {'A', -1}, {'A', 0},  {'B', -1}, {'B', 0}};

// A tuning as its label spells it: "eb:" is E flat, "d#:" D sharp.
Spelling TuningSpelling(std::uint8_t tuning) {
  const std::string_view label = LabelOf(tuning);
  const bool twoLetters = label[0] != ' ';
  char letter = twoLetters ? label[0] : label[1];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  int alter = 0;
  if (twoLetters && label[1] == 'b') alter = -1;
  if (twoLetters && label[1] == '#') alter = 1;
  return {letter, alter};
}

int OctaveOf(int pitch, Spelling s) {
  // The octave of the written letter: B sharp or C flat cross the octave's boundary.
  return (pitch - s.Alter) / 12 - 1;
}

void Escaped(std::string& out, std::string_view cells) {
  for (char ch : cells) {
    const auto b = static_cast<std::uint8_t>(ch);
    switch (b) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += Cp437Utf8(b);
    }
  }
}

std::string Number(double v) {
  char buf[32];
  if (v == std::floor(v))
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v));
  else
    std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// A word of a text line and the step it stands at.
struct Word {
  int Step;
  std::string Text;  // code page 437 cells
};

std::vector<Word> WordsOf(const Song& song, const Timing& t, int line) {
  std::vector<Word> out;
  const int end = std::clamp<int>(song.SongLength, 0, MaxColumns);
  for (int col = 1; col <= end;) {
    auto blank = [&](int c) {
      const std::uint8_t b = song.At(line, c);
      return b == ' ' || b == 0 || b == SystemBreakChar;
    };
    if (blank(col)) {
      ++col;
      continue;
    }
    Word w{t.ColumnStep[col], {}};
    while (col <= end && !blank(col)) w.Text += static_cast<char>(song.At(line, col++));
    out.push_back(std::move(w));
  }
  return out;
}

struct Chord {
  int Start = 0, End = 0;
  std::vector<const Note*> Notes;     // from the highest string down
  std::map<int, std::string> Lyrics;  // verse -> text
};

struct Measure {
  int Start = 0, End = 0;
  bool NewTime = false;
  TimeSignature Time;
};

std::vector<Measure> MeasuresOf(const Timing& t) {
  const int spb = t.Speed.StepsPerBeat;
  const int regular = t.Time.Beats * spb * 4 / t.Time.BeatType;
  std::vector<Measure> out;
  int start = 0;
  for (int bar : t.Bars) {
    out.push_back({start, bar, false, {}});
    start = bar;
  }
  // After the last bar line (or in a song without any) measures of the first bar's time.
  while (start < t.Steps || out.empty()) {
    const int end = std::min(t.Steps, start + regular);
    out.push_back({start, std::max(end, start + (t.Steps == 0 ? regular : 0)), false, {}});
    start = out.back().End;
    if (start >= t.Steps) break;
  }
  TimeSignature current{0, 0};
  for (std::size_t i = 0; i < out.size(); ++i) {
    Measure& m = out[i];
    const int len = m.End - m.Start;
    const bool last = i + 1 == out.size();
    TimeSignature time;
    const int currentLen = current.Beats == 0 ? -1 : current.Beats * spb * 4 / current.BeatType;
    if (i == 0) {
      m.NewTime = true;
      m.Time = t.Time;
      current = t.Time;
    } else if (len != currentLen && !(last && len < currentLen) &&
               TimeSignatureOf(len, spb, time)) {
      m.NewTime = true;
      m.Time = time;
      current = time;
    }
  }
  return out;
}

class Writer {
 public:
  Writer(const Song& song, const Timing& t, std::string& out)
      : Song_(song),
        T_(t),
        Out_(out),
        Spb_(t.Speed.StepsPerBeat),
        Ratio_(RatioOf(Spb_)),
        Values_(ValuesFor(Spb_, Ratio_)),
        Measures_(MeasuresOf(t)) {}

  void Part(int groupIndex) {
    const InstrumentGroup* g = groupIndex >= 0 ? &T_.Groups[groupIndex] : nullptr;
    if (g != nullptr) Gather(*g);

    Out_ += "  <part id=\"P" + std::to_string(std::max(groupIndex, 0) + 1) + "\">\n";
    for (std::size_t m = 0; m < Measures_.size(); ++m) {
      const Measure& meas = Measures_[m];
      Out_ += "    <measure number=\"" + std::to_string(m + 1) + "\">\n";
      if (m == 0 || meas.NewTime) Attributes(g, m == 0, meas.Time);
      if (m == 0 && groupIndex <= 0) Tempo();
      Elements(meas);
      if (m + 1 == Measures_.size()) {
        DirectionsIn(meas.End, std::numeric_limits<int>::max());  // words past the last note
        Out_ += "      <barline location=\"right\"><bar-style>light-heavy</bar-style></barline>\n";
      }
      Out_ += "    </measure>\n";
    }
    Out_ += "  </part>\n";
  }

 private:
  void Gather(const InstrumentGroup& g) {
    std::vector<const Note*> notes;
    for (int s = g.FirstString; s < g.FirstString + g.StringCount; ++s)
      for (const auto& n : T_.Strings[s].Notes) notes.push_back(&n);
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Note* a, const Note* b) { return a->Start < b->Start; });
    for (const Note* n : notes) {
      if (Chords_.empty() || Chords_.back().Start != n->Start)
        Chords_.push_back({n->Start, 0, {}, {}});
      Chords_.back().Notes.push_back(n);
    }
    for (std::size_t i = 0; i < Chords_.size(); ++i)
      Chords_[i].End = i + 1 < Chords_.size() ? Chords_[i + 1].Start : T_.Steps;

    for (int line : g.WordLines)
      for (auto& w : WordsOf(Song_, T_, line)) Directions_.push_back(std::move(w));
    std::stable_sort(Directions_.begin(), Directions_.end(),
                     [](const Word& a, const Word& b) { return a.Step < b.Step; });
    // A lyric's word goes to the chord struck nearest to it.
    int verse = 0;
    for (int line : g.LyricLines) {
      ++verse;
      if (Chords_.empty()) continue;
      for (auto& w : WordsOf(Song_, T_, line)) {
        auto it = std::lower_bound(Chords_.begin(), Chords_.end(), w.Step,
                                   [](const Chord& c, int step) { return c.Start < step; });
        if (it == Chords_.end() ||
            (it != Chords_.begin() && w.Step - std::prev(it)->Start <= it->Start - w.Step))
          it = std::prev(it);
        std::string& text = it->Lyrics[verse];
        if (!text.empty()) text += ' ';
        text += w.Text;
      }
    }
  }

  void Attributes(const InstrumentGroup* g, bool first, TimeSignature time) {
    Out_ += "      <attributes>\n";
    if (first) {
      Out_ += "        <divisions>" + std::to_string(Spb_) + "</divisions>\n";
      Out_ += "        <key><fifths>0</fifths></key>\n";
    }
    Out_ += "        <time><beats>" + std::to_string(time.Beats) + "</beats><beat-type>" +
            std::to_string(time.BeatType) + "</beat-type></time>\n";
    if (first && g != nullptr) {
      Out_ += "        <clef><sign>TAB</sign><line>5</line></clef>\n";
      Out_ += "        <staff-details>\n";
      Out_ += "          <staff-lines>" + std::to_string(g->StringCount) + "</staff-lines>\n";
      // Staff lines count from the bottom: line 1 is the lowest string.
      for (int k = 0; k < g->StringCount; ++k) {
        const StringLine& s = T_.Strings[g->FirstString + g->StringCount - 1 - k];
        const Spelling sp = TuningSpelling(static_cast<std::uint8_t>(s.Tuning));
        Out_ += "          <staff-tuning line=\"" + std::to_string(k + 1) + "\"><tuning-step>";
        Out_ += sp.Step;
        Out_ += "</tuning-step>";
        if (sp.Alter != 0) Out_ += "<tuning-alter>" + std::to_string(sp.Alter) + "</tuning-alter>";
        Out_ += "<tuning-octave>" + std::to_string(OctaveOf(s.OpenPitch, sp)) +
                "</tuning-octave></staff-tuning>\n";
      }
      Out_ += "        </staff-details>\n";
    } else if (first) {
      Out_ += "        <clef><sign>G</sign><line>2</line></clef>\n";
    }
    Out_ += "      </attributes>\n";
  }

  void Tempo() {
    const std::string bpm = Number(std::round(T_.Speed.Bpm * 100) / 100);
    Out_ +=
        "      <direction placement=\"above\"><direction-type><metronome><beat-unit>quarter"
        "</beat-unit><per-minute>" +
        bpm + "</per-minute></metronome></direction-type><sound tempo=\"" + bpm +
        "\"/></direction>\n";
  }

  // Words that stand before step to, written before the element that starts at from.
  void DirectionsIn(int from, int to) {
    while (NextDirection_ < Directions_.size() && Directions_[NextDirection_].Step < to) {
      const Word& w = Directions_[NextDirection_++];
      Out_ += "      <direction placement=\"above\"><direction-type><words>";
      Escaped(Out_, w.Text);
      Out_ += "</words></direction-type>";
      const int offset = std::min(w.Step, T_.Steps) - from;
      if (offset > 0) Out_ += "<offset>" + std::to_string(offset) + "</offset>";
      Out_ += "</direction>\n";
    }
  }

  void TypeOf(const Value& v) {
    Out_ += "<type>";
    Out_ += v.Type;
    Out_ += "</type>";
    for (int d = 0; d < v.Dots; ++d) Out_ += "<dot/>";
    if (v.Tuplet)
      Out_ += "<time-modification><actual-notes>" + std::to_string(Ratio_.Actual) +
              "</actual-notes><normal-notes>" + std::to_string(Ratio_.Normal) +
              "</normal-notes></time-modification>";
  }

  // One written note, chord or rest of a measure.
  struct Element {
    const Chord* C = nullptr;  // none for a rest
    Value V;
    int At = 0;
    bool Struck = false;     // the chord is struck here (not tied from before)
    bool LastPiece = false;  // the chord ends here (not tied on)
    bool TupletStart = false, TupletStop = false;
    bool Final = false;  // the last thing the part writes
  };

  // One of the wavy lines waiting for a later note to end them.
  std::string WavyStop() {
    if (PendingWavyStops_.empty()) return {};
    const int number = PendingWavyStops_.front();
    PendingWavyStops_.erase(PendingWavyStops_.begin());
    Wavy_.Release(number);
    return "<wavy-line type=\"stop\"" + NumberAttr(number) + "/>";
  }
  static std::string NumberAttr(int number) { return " number=\"" + std::to_string(number) + "\""; }

  void Elements(const Measure& m) {
    std::vector<Element> els;
    auto add = [&](const Chord* c, int from, int to) {
      const std::vector<Value> pieces = SplitOnBeats(from, to, m.Start, Spb_, Values_);
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        Element e;
        e.C = c;
        e.V = pieces[i];
        e.At = from;
        e.Struck = c != nullptr && i == 0 && c->Start == from;
        e.LastPiece = c != nullptr && i + 1 == pieces.size() && c->End == to;
        els.push_back(e);
        from += pieces[i].Duration;
      }
    };
    const int firstStart = Chords_.empty() ? T_.Steps : Chords_.front().Start;
    const bool allRest = firstStart >= m.End;
    if (m.Start < firstStart && !allRest) add(nullptr, m.Start, firstStart);
    while (NextChord_ < Chords_.size() && Chords_[NextChord_].End <= m.Start) ++NextChord_;
    for (std::size_t c = NextChord_; c < Chords_.size() && Chords_[c].Start < m.End; ++c)
      add(&Chords_[c], std::max(Chords_[c].Start, m.Start), std::min(Chords_[c].End, m.End));

    if (!els.empty() && &m == &Measures_.back()) els.back().Final = true;
    // Tuplet brackets around each run of tuplet values, closed at every full tuplet.
    bool open = false;
    for (std::size_t i = 0; i < els.size(); ++i) {
      if (!els[i].V.Tuplet) continue;
      if (!open) els[i].TupletStart = open = true;
      const int end = els[i].At + els[i].V.Duration - m.Start;
      if (end % Ratio_.Actual == 0 || i + 1 == els.size() || !els[i + 1].V.Tuplet) {
        els[i].TupletStop = true;
        open = false;
      }
    }

    if (allRest) {
      DirectionsIn(m.Start, m.End);
      const std::string stops = WavyStop();
      Out_ += "      <note><rest measure=\"yes\"/><duration>" + std::to_string(m.End - m.Start) +
              "</duration><voice>1</voice>" +
              (stops.empty() ? "" : "<notations><ornaments>" + stops + "</ornaments></notations>") +
              "</note>\n";
      CommitLevels();
      return;
    }
    for (const Element& e : els) {
      DirectionsIn(e.At, e.At + e.V.Duration);
      if (e.C == nullptr) {
        Out_ += "      <note><rest/><duration>" + std::to_string(e.V.Duration) +
                "</duration><voice>1</voice>";
        TypeOf(e.V);
        const std::string stops = WavyStop();
        if (e.TupletStart || e.TupletStop || !stops.empty()) {
          Out_ += "<notations>";
          if (e.TupletStart) Out_ += "<tuplet type=\"start\" bracket=\"yes\"/>";
          if (e.TupletStop) Out_ += "<tuplet type=\"stop\"/>";
          if (!stops.empty()) Out_ += "<ornaments>" + stops + "</ornaments>";
          Out_ += "</notations>";
        }
        Out_ += "</note>\n";
        CommitLevels();
        continue;
      }
      if (e.Struck && std::any_of(e.C->Notes.begin(), e.C->Notes.end(),
                                  [](const Note* n) { return n->Mute == MuteKind::Palm; }))
        Out_ +=
            "      <direction placement=\"above\"><direction-type><words>P.M.</words>"
            "</direction-type><sound><play><mute>palm</mute></play></sound></direction>\n";
      for (std::size_t k = 0; k < e.C->Notes.size(); ++k) NoteOf(*e.C->Notes[k], e, k > 0);
      CommitLevels();
    }
  }

  void NoteOf(const Note& n, const Element& e, bool inChord) {
    const StringLine& s = T_.Strings[n.String];
    const Value& v = e.V;
    const bool struck = e.Struck, lastPiece = e.LastPiece;
    const bool tieStop = !struck, tieStart = !lastPiece;
    const bool tupletStart = !inChord && e.TupletStart, tupletStop = !inChord && e.TupletStop;
    const Spelling sp = Spellings[n.FrettedPitch % 12];
    Out_ += "      <note>";
    if (inChord) Out_ += "<chord/>";
    Out_ += "<pitch><step>";
    Out_ += sp.Step;
    Out_ += "</step>";
    if (sp.Alter != 0) Out_ += "<alter>" + std::to_string(sp.Alter) + "</alter>";
    Out_ += "<octave>" + std::to_string(OctaveOf(n.FrettedPitch, sp)) + "</octave></pitch>";
    Out_ += "<duration>" + std::to_string(v.Duration) + "</duration>";
    if (tieStop) Out_ += "<tie type=\"stop\"/>";
    if (tieStart) Out_ += "<tie type=\"start\"/>";
    Out_ += "<voice>1</voice>";
    TypeOf(v);
    if (struck && (n.Mute == MuteKind::Dead || n.Mute == MuteKind::LeftHand))
      Out_ += "<notehead>x</notehead>";

    Out_ += "<notations>";
    if (tieStop) Out_ += "<tied type=\"stop\"/>";
    if (tieStart) Out_ += "<tied type=\"start\"/>";
    if (tupletStart) Out_ += "<tuplet type=\"start\" bracket=\"yes\"/>";
    if (tupletStop) Out_ += "<tuplet type=\"stop\"/>";
    if (struck) StopAt(n, SlideStops_, Slides_, "<slide type=\"stop\"", "/>");
    if (lastPiece && n.SlideOut != SlideKind::None && n.SlideTarget >= 0)
      StartTo(n, SlideStops_, Slides_, "<slide type=\"start\"", " line-type=\"solid\"/>");
    // A vibrato's wavy line ends on the note's last tied piece, or else on a later note:
    // a line that starts and stops on one note, or two lines ending on one note, are lost
    // on some readers, so each note carries one wavy line at most.
    std::string ornaments;
    bool wavyDone = false;
    if (struck && n.Vibrato) {
      const int wavy = Wavy_.Take();
      if (wavy > 0) {
        ornaments += "<wavy-line type=\"start\"" + NumberAttr(wavy) + "/>";
        OpenWavy_[&n] = wavy;
        wavyDone = true;
      }
    }
    if (n.Vibrato && lastPiece && OpenWavy_.count(&n) != 0) {
      const int wavy = OpenWavy_[&n];
      OpenWavy_.erase(&n);
      if (!wavyDone || e.Final) {
        ornaments += "<wavy-line type=\"stop\"" + NumberAttr(wavy) + "/>";
        Wavy_.Release(wavy);
        wavyDone = true;
      } else {
        PendingWavyStops_.push_back(wavy);
      }
    }
    if (!wavyDone) ornaments += WavyStop();
    if (struck && n.Tremolo) ornaments += "<tremolo type=\"single\">2</tremolo>";
    if (!ornaments.empty()) Out_ += "<ornaments>" + ornaments + "</ornaments>";
    Out_ += "<technical><string>" + std::to_string(s.Number) + "</string><fret>" +
            std::to_string(n.Fret) + "</fret>";
    if (struck && n.LegatoIn == LegatoKind::HammerOn)
      StopAt(n, HammerStops_, Hammers_, "<hammer-on type=\"stop\"", "/>");
    if (struck && n.LegatoIn == LegatoKind::PullOff)
      StopAt(n, PullStops_, Pulls_, "<pull-off type=\"stop\"", "/>");
    if (lastPiece && n.LegatoOut == LegatoKind::HammerOn && HasNoteAfter(n))
      StartTo(n, HammerStops_, Hammers_, "<hammer-on type=\"start\"", ">H</hammer-on>");
    if (lastPiece && n.LegatoOut == LegatoKind::PullOff && HasNoteAfter(n))
      StartTo(n, PullStops_, Pulls_, "<pull-off type=\"start\"", ">P</pull-off>");
    if (struck) Bends(n);
    if (struck && n.Harmonic == HarmonicKind::Natural)
      Out_ += "<harmonic><natural/><touching-pitch/></harmonic>";
    if (struck && n.Harmonic == HarmonicKind::Artificial)
      Out_ += "<harmonic><artificial/><base-pitch/></harmonic>";
    if (struck && n.PickSlide) Out_ += "<other-technical>pick slide</other-technical>";
    Out_ += "</technical>";
    // A slide into a note from nowhere scoops or plops; one out of it into nowhere falls.
    const bool slideIn = struck && n.SlideIn != SlideKind::None && !HasNoteBefore(n);
    const bool slideOut = lastPiece && n.SlideOut != SlideKind::None && n.SlideTarget < 0;
    if (slideIn || slideOut) {
      Out_ += "<articulations>";
      if (slideIn) Out_ += n.SlideIn == SlideKind::Up ? "<scoop/>" : "<plop/>";
      if (slideOut) Out_ += n.SlideOut == SlideKind::Up ? "<doit/>" : "<falloff/>";
      Out_ += "</articulations>";
    }
    Out_ += "</notations>";
    if (struck && !inChord)
      for (const auto& [verse, text] : e.C->Lyrics) {
        Out_ += "<lyric number=\"" + std::to_string(verse) + "\"><syllabic>single</syllabic><text>";
        Escaped(Out_, text);
        Out_ += "</text></lyric>";
      }
    Out_ += "</note>\n";
  }

  bool HasNoteBefore(const Note& n) const { return &T_.Strings[n.String].Notes.front() != &n; }
  bool HasNoteAfter(const Note& n) const { return &T_.Strings[n.String].Notes.back() != &n; }

  // Lines that may overlap (slides, hammer-ons, wavy lines) are told apart by number. Readers
  // of MusicXML before 4.0 allow six; a number freed by a stop is taken again only after the
  // element that stopped it, so no line stops and starts on one number in one note.
  class Levels {
   public:
    // The free number after the one taken last, so a number is not taken again at once
    // (a reader may count a line as running until the end of the note that stops it).
    int Take() {
      for (int i = 1; i <= MaxLevel; ++i) {
        const int k = (Last_ + i - 1) % MaxLevel + 1;
        if (!Used_[k]) {
          Used_[k] = true;
          Last_ = k;
          return k;
        }
      }
      return 0;
    }
    void Release(int k) { Released_.push_back(k); }
    void Commit() {
      for (int k : Released_) Used_[k] = false;
      Released_.clear();
    }

   private:
    bool Used_[MaxLevel + 1] = {};
    int Last_ = 0;
    std::vector<int> Released_;
  };

  // Starts a line from n to the next note on its string, which stops it.
  void StartTo(const Note& n, std::map<const Note*, int>& stops, Levels& levels,
               std::string_view open, std::string_view close) {
    const int k = levels.Take();
    if (k == 0) return;
    stops[&n + 1] = k;
    Out_ += open;
    Out_ += NumberAttr(k);
    Out_ += close;
  }
  void StopAt(const Note& n, std::map<const Note*, int>& stops, Levels& levels,
              std::string_view open, std::string_view close) {
    const auto it = stops.find(&n);
    if (it == stops.end()) return;
    Out_ += open;
    Out_ += NumberAttr(it->second);
    Out_ += close;
    levels.Release(it->second);
    stops.erase(it);
  }
  void CommitLevels() {
    for (Levels* l : {&Slides_, &Hammers_, &Pulls_, &Wavy_}) l->Commit();
  }

  void Bends(const Note& n) {
    double at = 0;
    for (std::size_t b = 0; b < n.Bends.size(); ++b) {
      const BendPoint& p = n.Bends[b];
      const double delta = p.Semitones - at;
      at = p.Semitones;
      if (delta == 0 && !(b == 0 && n.PreBend)) continue;
      Out_ += "<bend><bend-alter>" + Number(delta) + "</bend-alter>";
      if (b == 0 && n.PreBend)
        Out_ += "<pre-bend/>";
      else if (!n.Whammy && delta < 0)
        Out_ += "<release/>";
      if (n.Whammy) Out_ += "<with-bar/>";
      Out_ += "</bend>";
    }
  }

  const Song& Song_;
  const Timing& T_;
  std::string& Out_;
  int Spb_;
  Ratio Ratio_;
  std::vector<Value> Values_;
  std::vector<Measure> Measures_;
  std::vector<Chord> Chords_;
  std::vector<Word> Directions_;
  std::size_t NextDirection_ = 0;
  std::size_t NextChord_ = 0;
  std::vector<int> PendingWavyStops_;
  std::map<const Note*, int> OpenWavy_;
  Levels Slides_, Hammers_, Pulls_, Wavy_;
  std::map<const Note*, int> SlideStops_, HammerStops_, PullStops_;
};

}  // namespace

std::string MusicXmlText(const Song& song, const Timing& t, const std::string& title) {
  std::string out;
  out.reserve(1024 + 400 * t.Steps);
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
      "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
      "<score-partwise version=\"4.0\">\n";
  if (!title.empty()) {
    out += "  <work><work-title>";
    Escaped(out, title);
    out += "</work-title></work>\n";
  }
  out += "  <identification><encoding><software>FRETQUILL</software></encoding></identification>\n";
  out += "  <part-list>\n";
  const int parts = std::max<int>(1, static_cast<int>(t.Groups.size()));
  for (int i = 0; i < parts; ++i) {
    const std::string id = "P" + std::to_string(i + 1);
    const InstrumentGroup* g = t.Groups.empty() ? nullptr : &t.Groups[i];
    const std::string name = g != nullptr ? g->Name : "Staff";
    out += "    <score-part id=\"" + id + "\"><part-name>" + name + "</part-name>";
    if (g != nullptr)
      out += "<score-instrument id=\"" + id + "-I1\"><instrument-name>" + name +
             "</instrument-name></score-instrument><midi-instrument id=\"" + id +
             "-I1\"><midi-channel>" + std::to_string(ChannelOf(g->FirstString) + 1) +
             "</midi-channel><midi-program>" + std::to_string(g->Program + 1) +
             "</midi-program></midi-instrument>";
    out += "</score-part>\n";
  }
  out += "  </part-list>\n";
  for (int i = 0; i < parts; ++i) Writer(song, t, out).Part(t.Groups.empty() ? -1 : i);
  out += "</score-partwise>\n";
  return out;
}

std::string ExportMusicXml(const Song& song, Tempo tempo, const std::string& title) {
  return MusicXmlText(song, BuildTiming(song, tempo), title);
}

}  // namespace fq
