#include "editor/playback.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/program.h"
#include "core/timing.h"
#include "ui/message_box.h"

namespace fq {
namespace {

// Often enough for a marker that moves a column every few tenths of a second, seldom
// enough to cost next to nothing.
constexpr int MarkerPeriodMs = 40;
constexpr double TempoStep = 5;
constexpr int TempoRow = 19;
constexpr int LastViewLeft = MaxCursorCol - (ViewWidth - 1);

constexpr std::uint8_t PlainAttr = MakeAttr(Colour::LightGrey, Colour::Black);
constexpr std::uint8_t MarkedAttr = MakeAttr(Colour::Black, Colour::LightGrey);
constexpr std::uint8_t MarkerAttr = MakeAttr(Colour::White, Colour::Blue);
// Code page 437's triangle pointing down, over the column being played.
constexpr std::uint8_t MarkerGlyph = 31;

int MarkerColumn(const Program& p) {
  const PlayState& play = p.Play;
  const std::int64_t step = play.FirstStep + p.Con.Sound().Position() / play.TicksPerStep;
  const int col = step >= 0 && step < static_cast<std::int64_t>(play.StepColumn.size())
                      ? play.StepColumn[static_cast<std::size_t>(step)]
                      : play.LastColumn;
  return std::clamp(col, play.FirstColumn, play.LastColumn);
}

void FollowMarker(EditorState& ed, int col) {
  if (col > ed.ViewLeft + (ViewWidth - 1)) ed.ViewLeft = col - (ViewWidth - 1);
  if (col < ed.ViewLeft) ed.ViewLeft = col;
  ed.ViewLeft = std::clamp(ed.ViewLeft, 1, LastViewLeft);
}

// The staff with the marker's column, the mark's columns plain highlighted, the cursor's
// highlight off (it would stand at the wrong place once the view moves); the tempo below.
void DrawPlayback(Program& p) {
  Screen& s = p.Scr();
  const EditorState& ed = p.Ed;
  PlayState& play = p.Play;
  const int marker = play.MarkerCol;
  const int bpm = static_cast<int>(std::lround(p.Con.Sound().Tempo()));
  if (marker == play.DrawnMarkerCol && ed.ViewLeft == play.DrawnViewLeft && bpm == play.DrawnBpm)
    return;
  play.DrawnMarkerCol = marker;
  play.DrawnViewLeft = ed.ViewLeft;
  play.DrawnBpm = bpm;
  for (int j = 0; j < ViewWidth; ++j)
    s.SetCell(j + 4, 2, {ed.ViewLeft + j == marker ? MarkerGlyph : std::uint8_t{' '}, PlainAttr});
  for (int line = 1; line <= p.Song.LineCount; ++line) {
    const std::uint8_t* cells = p.Song.Line(line) + (ed.ViewLeft - 1);
    for (int j = 0; j < ViewWidth; ++j) {
      const int col = ed.ViewLeft + j;
      const bool marked = ed.Marking() && col >= ed.MarkFirst() && col <= ed.MarkLast();
      const std::uint8_t attr = col == marker ? MarkerAttr : marked ? MarkedAttr : PlainAttr;
      s.SetCell(j + 4, line + 2, {cells[j], attr});
    }
  }
  s.SetColours(Colour::LightGrey, Colour::Black);
  s.GotoXY(1, TempoRow);
  s.Write("Playing at ");
  s.WriteInt(bpm, 3);
  s.Write(" BPM    Up/Down: tempo    any other key: stop");
  s.GotoXY(marker - ed.ViewLeft + 4, 2);
}

void ChangeTempo(Program& p, double by) {
  SoundSink& sound = p.Con.Sound();
  const double bpm = std::clamp(std::round(sound.Tempo()) + by, MinBpm, MaxBpm);
  if (bpm == sound.Tempo()) return;
  sound.SetTempo(bpm);
  // The next playback and the exported files keep the tempo chosen by ear.
  p.Tempo.Bpm = bpm;
}

}  // namespace

void StartPlayback(Program& p) {
  const EditorState& ed = p.Ed;
  const Timing timing = BuildTiming(p.Song, p.Tempo);
  const bool marked = ed.Marking();
  const int firstCol = marked ? ed.MarkFirst() : ed.CursorCol;
  const MidiSequence seq = marked ? BuildMidiSequence(timing, {ed.MarkFirst(), ed.MarkLast()})
                                  : BuildMidiSequence(timing);
  const int ticksPerStep = std::max(1, seq.TicksPerQuarter / timing.Speed.StepsPerBeat);
  const int firstStep = timing.ColumnStep[static_cast<std::size_t>(firstCol)];
  // A mark's sequence starts at its first column; the whole song's is played from the
  // cursor's step on.
  const std::int64_t fromTick = marked ? 0 : std::int64_t{firstStep} * ticksPerStep;
  if (const SoundError error = p.Con.Sound().Play(seq, fromTick); error != SoundError::None) {
    SetBoxLine(p, SoundErrorBox, 3, SoundErrorText(error));
    ShowMessageBoxUntilKey(p, SoundErrorBox, true);
    return;
  }
  PlayState& play = p.Play;
  play.Active = true;
  play.FirstStep = marked ? firstStep : 0;
  play.TicksPerStep = ticksPerStep;
  play.StepColumn = timing.StepColumn;
  play.FirstColumn = firstCol;
  const int songEnd = timing.StepColumn.empty() ? firstCol : timing.StepColumn.back();
  play.LastColumn = std::clamp(marked ? ed.MarkLast() : songEnd, firstCol, MaxCursorCol);
  play.MarkerCol = firstCol;
  play.DrawnMarkerCol = play.DrawnViewLeft = play.DrawnBpm = 0;
  play.SavedScreen = p.Scr();
  play.SavedViewLeft = ed.ViewLeft;
}

void PlaybackStep(Program& p) {
  SoundSink& sound = p.Con.Sound();
  PlayState& play = p.Play;
  if (!sound.Playing()) {
    p.Scr() = play.SavedScreen;
    p.Ed.ViewLeft = play.SavedViewLeft;
    play.Active = false;
    return;
  }
  play.MarkerCol = MarkerColumn(p);
  FollowMarker(p.Ed, play.MarkerCol);
  DrawPlayback(p);
  if (!p.Con.WaitForKeyFor(MarkerPeriodMs)) return;
  const InputEvent in = p.Con.ReadInput();
  if (in.IsKey() && (in.Key.IsCode(Key::Up) || in.Key.IsCode(Key::Down)))
    ChangeTempo(p, in.Key.IsCode(Key::Up) ? TempoStep : -TempoStep);
  else
    sound.Stop();
}

}  // namespace fq
