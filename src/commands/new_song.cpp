#include "commands/new_song.h"

#include <array>
#include <string_view>

#include "core/program.h"
#include "ui/run_window.h"

namespace fq {
namespace {

constexpr std::uint8_t CustomLinesWindow = 12;
constexpr int SlotCount = 5;
constexpr int ChoiceCount = 10;
constexpr int NoneChoice = 10;
// The place in a choice text of the digit that gives the group's number of lines.
constexpr std::size_t CountPlace = 15;

// The tuning indices a group lays from top to bottom; 0 is a blank line.
struct Group {
  std::uint8_t Count;
  std::array<std::uint8_t, 7> Tuning;
};
// By the number of the choice in LineLayoutChoices.
constexpr Group Groups[ChoiceCount + 1] = {
    {0, {}},
    {1, {0}},
    {2, {0, 0}},
    {3, {0, 0, 0}},
    {4, {0, 0, 0, 0}},
    {4, {18, 25, 15, 22}},
    {5, {18, 25, 15, 22, 11}},
    {6, {12, 18, 25, 15, 22, 11}},
    {6, {5, 12, 18, 25, 15, 22}},
    {7, {15, 22, 12, 18, 25, 15, 22}},
    {0, {}},
};

constexpr int Blank1 = 1, Blank2 = 2, Blank3 = 3, Bass4 = 5, Bass5 = 6, Guitar6 = 8;

// The fixed layouts of the New menu, items 1 to 5, as groups from the top; the unused
// places hold 0, a group of no lines.
constexpr int FixedLayouts[5][SlotCount] = {
    {Blank3, Guitar6, Blank1},                 // Guitar
    {Blank3, Guitar6, Blank1, Guitar6},        // Two Guitars
    {Blank3, Bass4, Blank2},                   // Bass
    {Blank3, Guitar6, Blank1, Bass4, Blank2},  // Guitar & Bass
    {Blank3, Bass5, Blank2},                   // 5 fret Bass
};

// Lays group k from line on; line ends on the line after the group.
void LayGroup(Song& s, int k, int& line) {
  const Group& g = Groups[k];
  for (int i = 0; i < g.Count && line <= MaxLines; ++i) s.LineTuning[line++] = g.Tuning[i];
}

int ChoiceOf(const Program& p, std::string_view text) {
  for (int k = 1; k <= ChoiceCount; ++k)
    if (p.Win.LineLayoutChoices[k] == text) return k;
  return 0;
}

int LinesOf(std::string_view text) {
  const char c = text.size() >= CountPlace ? text[CountPlace - 1] : ' ';
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

// The slots as the open list shows them; the definition alone when no list is open.
ItemText* OpenSlots(Program& p) {
  if (p.Win.WindowDepth == 0) return nullptr;
  return p.Win.Top().Items.data();
}

void SetSlot(Program& p, int slot, const ItemText& text) {
  if (ItemText* open = OpenSlots(p)) open[slot] = text;
  p.Win.MenuDefs[CustomLinesWindow].Items[slot] = text;
}

const ItemText& Slot(Program& p, int slot) {
  if (ItemText* open = OpenSlots(p)) return open[slot];
  return p.Win.MenuDefs[CustomLinesWindow].Items[slot];
}

}  // namespace

void NewSong(Program& p, std::uint8_t item) {
  Song& s = p.Song;
  EditorState& ed = p.Ed;
  const int oldCount = s.LineCount;
  const auto oldTuning = s.LineTuning;

  s.LineCount = MaxLines;
  s.LineTuning.fill(0);
  bool chosen = false;
  if (item >= 1 && item <= 5) {
    int line = 1;
    for (int k : FixedLayouts[item - 1]) LayGroup(s, k, line);
    s.LineCount = line - 1;
    chosen = true;
  } else if (item == 6) {
    RunWindow(p, CustomLinesWindow);
    chosen = p.Win.MenuState < MenuStateExit;
  }

  if (chosen) {
    ed.CursorCol = 1;
    ed.CursorLine = 3;
    ed.ViewLeft = 1;
    s.SongLength = 10;
    ed.SavedFlag = 1;
    ed.UntitledFlag = 1;
    p.SongNameItem() = NameItem("NONAME.FQS");
    p.LoadNameItem() = p.SongNameItem();
    s.FillLines(MaxLines);
  } else {
    s.LineCount = oldCount;
    s.LineTuning = oldTuning;
  }

  p.Win.MenuState = MenuStateExit;
  ed.TechniqueMode = Technique::None;
  ed.TechniqueRepeat = 0;
  ed.RequestStaffClear();
}

void CycleLayoutChoice(Program& p, std::uint8_t slot, int step) {
  if (slot < 1 || slot > SlotCount) return;
  int k = ChoiceOf(p, Slot(p, slot));
  if (k == 0) k = 1;
  k += step;
  if (k > ChoiceCount) k = 1;
  if (k < 1) k = ChoiceCount;
  SetSlot(p, slot, p.Win.LineLayoutChoices[k]);

  // Too many lines: the slots give way from the last one up, whichever was stepped.
  for (int m = SlotCount; m >= 1; --m) {
    int total = 0;
    for (int i = 1; i <= m; ++i) total += LinesOf(Slot(p, i));
    if (total <= MaxLines) break;
    SetSlot(p, m, p.Win.LineLayoutChoices[NoneChoice]);
  }
}

void ComposeCustomLines(Program& p) {
  Song& s = p.Song;
  int line = 1;
  for (int slot = 1; slot <= SlotCount; ++slot) LayGroup(s, ChoiceOf(p, Slot(p, slot)), line);
  // A layout of no lines cannot be edited: the list stays open.
  if (line == 1) return;
  s.LineCount = line - 1;
  p.Win.MenuState = MenuStateReopen;
}

}  // namespace fq
