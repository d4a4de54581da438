#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/midi_event.h"
#include "core/song.h"

namespace fq {

// How fast the staff plays: one column is one step. With the default spacing a plain note
// takes three columns, so three steps to the beat make every typed note a beat (a quarter
// note), and 120 beats per minute plays a typed riff at two notes a second.
constexpr int DefaultStepsPerBeat = 3;
constexpr double DefaultBpm = 120;
constexpr int MinStepsPerBeat = 1;
constexpr int MaxStepsPerBeat = 16;
constexpr double MinBpm = 20;
constexpr double MaxBpm = 400;

struct Tempo {
  int StepsPerBeat = DefaultStepsPerBeat;
  double Bpm = DefaultBpm;
};
// The tempo brought within the limits above.
Tempo ClampedTempo(Tempo t);

// A run of string lines between text lines is one instrument; its label case tells the
// register: a lowercase top label (" e:") is a guitar, an uppercase one (" G:") a bass.
enum class InstrumentKind : std::uint8_t { Guitar, Bass };

// General MIDI programs, counted from 0.
constexpr int GuitarProgram = 25;  // steel-string acoustic guitar
constexpr int BassProgram = 33;    // electric bass, finger

enum class SlideKind : std::uint8_t { None, Up, Down };
enum class LegatoKind : std::uint8_t { None, HammerOn, PullOff };
enum class HarmonicKind : std::uint8_t { None, Natural, Artificial };
enum class MuteKind : std::uint8_t { None, LeftHand, Palm, Dead };

// A point of a bend: from Step steps after the note's start the string sounds Semitones
// above its fretted pitch (below for the whammy bar). A note that starts bent has a point
// at step 0 and PreBend set.
struct BendPoint {
  int Step = 0;
  double Semitones = 0;
};

struct Note {
  int Start = 0;         // step of its first digit's column
  int Length = 0;        // steps until the next note on its string, or the end of the song
  int Column = 0;        // staff column of its first digit
  int String = 0;        // index into Timing::Strings
  int Fret = 0;          // 0 for a dead note written without a fret
  int FrettedPitch = 0;  // MIDI note of open string + fret
  int Pitch = 0;         // the MIDI note it sounds (harmonics differ from the fretted one)

  SlideKind SlideOut = SlideKind::None;     // slides from here into the next note
  int SlideTarget = -1;                     // the fret it slides to
  SlideKind SlideIn = SlideKind::None;      // reached by a slide (from the previous note or,
                                            // with no note before, from nowhere)
  LegatoKind LegatoOut = LegatoKind::None;  // the next note is hammered on or pulled off
  LegatoKind LegatoIn = LegatoKind::None;   // this note is hammered on or pulled off
  std::vector<BendPoint> Bends;             // in step order; empty for an unbent note
  bool PreBend = false;
  bool Whammy = false;  // the bends are the bar's, downwards
  bool Vibrato = false;
  bool Tremolo = false;
  bool PickSlide = false;
  HarmonicKind Harmonic = HarmonicKind::None;
  MuteKind Mute = MuteKind::None;
};

// One string line of the staff.
struct StringLine {
  int Line = 0;             // staff line 1..16
  int Tuning = 0;           // its LineTuning index
  int OpenPitch = 0;        // MIDI note of the open string
  int Group = 0;            // index into Timing::Groups
  int Number = 0;           // 1 for the highest string of its group, counting down the staff
  std::vector<Note> Notes;  // in time order
};

struct InstrumentGroup {
  InstrumentKind Kind = InstrumentKind::Guitar;
  int Program = GuitarProgram;
  int FirstString = 0;  // index into Timing::Strings
  int StringCount = 0;
  std::string Name;  // "Guitar", "Bass", "Guitar 2" ...
  // Text lines of the staff that belong to it: those above the first group are its words,
  // every other text line is a lyric line of the group above it.
  std::vector<int> WordLines;
  std::vector<int> LyricLines;
};

struct TimeSignature {
  int Beats = 4;
  int BeatType = 4;
};

// The time signature of a bar of steps: in quarters, else eighths, else sixteenths, of at
// most 32 beats; false when none writes it.
bool TimeSignatureOf(int steps, int stepsPerBeat, TimeSignature& time);

// The song in time: what the MIDI file, playback and MusicXML all read.
struct Timing {
  Tempo Speed;
  int Steps = 0;  // length of the song in steps
  // Step of each staff column 1..MaxColumns (index 0 unused). A column of bar lines or
  // system breaks across every string line takes no time: it has the step of the column
  // after it.
  std::vector<int> ColumnStep;
  // First column of each step 0..Steps-1: where a play marker stands.
  std::vector<int> StepColumn;
  std::vector<int> Bars;        // steps at which a bar line starts a new measure, ascending
  std::vector<int> BarColumns;  // the bar line columns, in the same order
  std::vector<StringLine> Strings;
  std::vector<InstrumentGroup> Groups;
  TimeSignature Time;  // from the first bar; 4/4 when it has no whole number of beats
};

// The pitch class of a tuning label, 0 = C .. 11 = B; -1 for a blank line.
int PitchClassOf(std::uint8_t tuning);
// The MIDI note of each string line's open string, by line 1..16 (0 for a text line).
std::vector<int> OpenPitches(const Song& song);

// How far above the open string a natural harmonic touched at fret sounds: the nodes at
// 12, 7, 5 (and 19, 24, 4, 9, 16) sound their partial, any other fret an octave above it.
int NaturalHarmonicInterval(int fret);

Timing BuildTiming(const Song& song, Tempo tempo = {});

// Which part of the song a sequence holds: columns first..last (last 0: to the end).
struct MidiRange {
  int FirstColumn = 1;
  int LastColumn = 0;
};

constexpr int BendRangeSemitones = 12;  // set on every channel with the pitch-bend range RPN

// One track and channel per string line (channel 10, the drums, skipped); a bend bends
// only its string. Ticks per quarter note are a multiple of the steps per beat.
MidiSequence BuildMidiSequence(const Timing& timing, MidiRange range = {});
// The MIDI channel (0-15) of a string, as BuildMidiSequence assigns it.
int ChannelOf(int stringIndex);

}  // namespace fq
