/*
 * Turns a choice, given as a window number and an item number, into the function that carries it
 * out. DispatchCommand puts MenuState at MenuStateStay and runs the first row of Commands that
 * matches, so an action that wants the menu closed or reopened must set MenuState itself. Some
 * actions open a further window through RunWindow; others change a preference and refresh the item
 * texts that show it. State passes between them through the Program: its preferences, the editor
 * flags and the window system.
 */
#include "commands/dispatch.h"

#include <string>

#include "commands/new_song.h"
#include "commands/settings_file.h"
#include "commands/song_files.h"
#include "core/program.h"
#include "output/tab_output.h"
#include "ui/preference_items.h"
#include "ui/run_window.h"

namespace fq {
namespace {

using Action = void (*)(Program& p, std::uint8_t item, InputText& input);

// New and Load ask first when the song has unsaved changes, and go on only after Yes.
void AfterUnsavedQuestion(Program& p, std::uint8_t window) {
  // SavedFlag 1 skips the question altogether, since && stops at its first operand.
  if (p.Ed.SavedFlag == 0 && !AskYes(p, UnsavedQuestion)) return;
  RunWindow(p, window);
}

void FileNew(Program& p, std::uint8_t, InputText&) {
  AfterUnsavedQuestion(p, 10);
}
void FileLoad(Program& p, std::uint8_t, InputText&) {
  AfterUnsavedQuestion(p, 7);
}
void FileSave(Program& p, std::uint8_t, InputText&) {
  // An untitled song has no name of its own to save under, so Save opens the same box as Save As.
  if (p.Ed.UntitledFlag == 1) {
    RunWindow(p, 6);
    return;
  }
  SaveUnderSongName(p);
  p.Win.MenuState = MenuStateExit;
}
void FileSaveAs(Program& p, std::uint8_t, InputText&) {
  RunWindow(p, 6);
}
void FileExit(Program& p, std::uint8_t, InputText&) {
  if (p.Ed.SavedFlag == 1 || AskYes(p, UnsavedQuestion)) {
    p.Ed.QuitFlag = 1;
    p.Win.MenuState = MenuStateExit;
  }
}

// A switch of the Options or Create menu: the open menu stays with the item's new text.
template <std::uint8_t Window>
void Toggle(Program& p, std::uint8_t item, InputText&) {
  // An open window carries its own Items, so the top one is passed along for its text to change
  // too; with no window open there is only the definition.
  TogglePreference(p, Window, item, p.Win.WindowDepth > 0 ? &p.Win.Top() : nullptr);
}

void OptionsSaveSettings(Program& p, std::uint8_t, InputText&) {
  SaveSettings(p);
}

void CreateOutput(Program& p, std::uint8_t item, InputText&) {
  OutputTab(p, item);
}

template <std::uint8_t Window>
void Open(Program& p, std::uint8_t, InputText&) {
  RunWindow(p, Window);
}

// The number boxes: their range, the preference they set and the Create menu item that
// shows it.
struct NumberEntry {
  std::uint8_t Window;
  int Min, Max;
  // A pointer to member lets one handler set whichever preference the row names.
  std::uint8_t Preferences::*Field;
  std::uint8_t CreateItem;
};
// Each Max must fit the one-byte field: window 9 takes 10 to 255 into LineWidth and shows it as
// item 4 of the Create menu.
constexpr NumberEntry NumberEntries[] = {
    {9, 10, 255, &Preferences::LineWidth, 4},
    {5, 20, 255, &Preferences::PageLength, 5},
    {8, 0, 9, &Preferences::StaffSpace, 9},
};

// Reads a decimal integer the way the number boxes take it: leading blanks, an optional
// sign, then digits and nothing after them.
bool ReadNumber(std::string_view s, int& value) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Blanks alone or a lone sign are no number; value is written only on success.
  if (i == s.size()) return false;
  long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    // Once v reaches 100000 further digits are checked but not added, so a long entry cannot
    // overflow: 1234567 gives 123456, still far outside the ranges in NumberEntries.
    if (v < 100000) v = v * 10 + (s[i] - '0');
  }
  value = static_cast<int>(negative ? -v : v);
  return true;
}

template <std::uint8_t Window>
void EnterNumber(Program& p, std::uint8_t, InputText& input) {
  // Stays null for a window without a row in NumberEntries, so this may be instantiated only for
  // the windows listed there.
  const NumberEntry* e = nullptr;
  for (const auto& ne : NumberEntries)
    if (ne.Window == Window) e = &ne;
  const std::string_view typed = input;
  std::string_view s = typed;
  // ReadNumber refuses anything after the digits, so what follows a blank in third place is cut
  // off first: "72 5" is read as 72. The one-digit box also cuts at a blank in second place.
  if (s.size() >= 3 && s[2] == ' ') s = s.substr(0, 2);
  if (Window == 8 && s.size() >= 2 && s[1] == ' ') s = s.substr(0, 1);
  int value = 0;
  if (ReadNumber(s, value) && value >= e->Min && value <= e->Max) {
    p.Prefs.*e->Field = static_cast<std::uint8_t>(value);
    WindowSystem& win = p.Win;
    // The new texts go both into the definitions, for the next opening, and into the open windows,
    // which hold items of their own. The preference is set before the texts are made.
    const ItemText own = PreferenceItemTextShowing(p, Window, 1, typed);
    const ItemText shown = PreferenceItemTextShowing(p, 3, e->CreateItem, typed);
    win.MenuDefs[Window].Items[1] = own;
    win.MenuDefs[3].Items[e->CreateItem] = shown;
    if (win.WindowDepth >= 1) win.Top().Items[1] = own;
    if (win.WindowDepth >= 2) win.WindowStack[win.WindowDepth - 1].Items[e->CreateItem] = shown;
  }
  // A refused entry ends here as well, with the preference and the texts unchanged.
  p.Win.MenuState = MenuStateReopen;
}

void SaveBoxEnter(Program& p, std::uint8_t, InputText& input) {
  SaveFileBoxEnter(p, input);
}
void LoadBoxEnter(Program& p, std::uint8_t, InputText& input) {
  LoadFileBoxEnter(p, input);
}
void ChooseLayout(Program& p, std::uint8_t item, InputText&) {
  NewSong(p, item);
}

void AnswerYes(Program& p, std::uint8_t, InputText&) {
  p.Win.AnsweredYes = true;
  p.Win.MenuState = MenuStateReopen;
}
// AnsweredYes is not touched here, so it must already be false when the question opens for No to
// count as no.
void AnswerNo(Program& p, std::uint8_t, InputText&) {
  p.Win.MenuState = MenuStateReopen;
}

// The slot is ignored: Enter on any of them composes the whole list.
void ListEnter(Program& p, std::uint8_t, InputText&) {
  ComposeCustomLines(p);
}
void ListNext(Program& p, std::uint8_t slot, InputText&) {
  CycleLayoutChoice(p, slot, +1);
}
void ListPrevious(Program& p, std::uint8_t slot, InputText&) {
  CycleLayoutChoice(p, slot, -1);
}

// Window, first and last item, action; a pair not listed does nothing.
struct Command {
  std::uint8_t Window;
  std::uint8_t First, Last;
  Action Run;
};
// For the last two rows the window number stands for a step forward or back, and the item is the
// slot to step. The ranges include both ends and do not overlap.
constexpr Command Commands[] = {
    {1, 1, 1, FileNew},
    {1, 2, 2, FileLoad},
    {1, 3, 3, FileSave},
    {1, 4, 4, FileSaveAs},
    {1, 5, 5, FileExit},
    {2, 1, 4, Toggle<2>},
    {2, 5, 5, OptionsSaveSettings},
    {3, 1, 3, CreateOutput},
    {3, 4, 4, Open<9>},
    {3, 5, 5, Open<5>},
    {3, 6, 8, Toggle<3>},
    {3, 9, 9, Open<8>},
    {5, 1, 1, EnterNumber<5>},
    {6, 1, 1, SaveBoxEnter},
    {7, 1, 1, LoadBoxEnter},
    {8, 1, 1, EnterNumber<8>},
    {9, 1, 1, EnterNumber<9>},
    {10, 1, 6, ChooseLayout},
    {11, 1, 1, AnswerYes},
    {11, 2, 2, AnswerNo},
    {12, 0, 255, ListEnter},
    {14, 1, 1, AnswerYes},
    {14, 2, 2, AnswerNo},
    {ListNextChoice, 0, 255, ListNext},
    {ListPreviousChoice, 0, 255, ListPrevious},
};

}  // namespace

void DispatchCommand(Program& p, std::uint8_t window, std::uint8_t item, InputText& input) {
  // Set before the action runs, as setting it afterwards would wipe out the state the action
  // chose. An unlisted pair leaves it at this value.
  p.Win.MenuState = MenuStateStay;
  for (const auto& c : Commands) {
    if (c.Window == window && item >= c.First && item <= c.Last) {
      c.Run(p, item, input);
      return;
    }
  }
}

}  // namespace fq
