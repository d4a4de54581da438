#include "editor/key_loop.h"

#include <algorithm>

#include "core/program.h"
#include "editor/columns.h"
#include "editor/entry.h"
#include "editor/history_keys.h"
#include "editor/playback.h"
#include "editor/screen_draw.h"
#include "ui/help_window.h"
#include "ui/import_box.h"
#include "ui/menu_bar.h"
#include "ui/preference_items.h"
#include "ui/run_window.h"

namespace fq {
namespace {

// The technique keys of a string line. Direct ones set their mode and take the repeat off
// instead of toggling it.
struct TechniqueKey {
  std::uint8_t Key;
  std::uint8_t Mode;
  bool NeedsFastNumbers;
  bool Direct;
};
constexpr TechniqueKey TechniqueKeys[] = {
    {Key::CtrlV, Technique::Vibrato, false, false},
    {Key::CtrlS, Technique::SlideUp, false, false},
    {Key::CtrlG, Technique::SlideDown, false, false},
    {Key::CtrlE, Technique::Bend, true, false},
    {Key::CtrlU, Technique::ReleaseBend, true, true},
    {Key::CtrlW, Technique::WhammyBend, true, false},
    {Key::CtrlN, Technique::Harmonic, false, false},
    {Key::CtrlO, Technique::SemiHarmonic, false, false},
    {Key::CtrlL, Technique::LeftMute, false, false},
    {Key::CtrlR, Technique::RightMute, false, false},
    {Key::CtrlK, Technique::PickSlide, true, true},
    {Key::CtrlT, Technique::Tremolo, false, false},
};

// Shifted digits give frets 10 to 19: ')' is 10, '!' 11 ... '(' 19.
constexpr std::string_view ShiftedDigits = ")!@#$%^&*(";

// Horizontal cursor moves: by a step, or to a column; the larger ones redraw the staff.
struct Move {
  std::uint8_t Code;
  int Step;
  bool ToHome;
  bool ToEnd;
  bool Redraw;
};
constexpr Move Moves[] = {
    {Key::Right, 1, false, false, false},    {Key::Left, -1, false, false, false},
    {Key::CtrlRight, 3, false, false, true}, {Key::CtrlLeft, -3, false, false, true},
    {Key::PgDn, 20, false, false, true},     {Key::PgUp, -20, false, false, true},
    {Key::Home, 0, true, false, true},       {Key::End, 0, false, true, true},
};

bool OnStringLine(const Program& p) {
  return p.Song.IsStringLine(p.Ed.CursorLine);
}

void ClampAndScroll(Program& p) {
  EditorState& ed = p.Ed;
  if (ed.CursorCol < 1) ed.CursorCol = 1;
  if (ed.CursorCol > MaxCursorCol) ed.CursorCol = MaxCursorCol;
  if (ed.CursorLine < 1) ed.CursorLine = 1;
  if (ed.CursorLine > p.Song.LineCount) ed.CursorLine = p.Song.LineCount;
  if (ed.CursorCol > ed.ViewLeft + (ViewWidth - 1)) {
    ed.RequestStaffRedraw();
    ed.ViewLeft = ed.CursorCol - (ViewWidth - 1);
  }
  if (ed.CursorCol < ed.ViewLeft) {
    ed.RequestStaffRedraw();
    ed.ViewLeft = ed.CursorCol;
  }
  if (ed.ViewLeft == 0) {
    ed.RequestStaffRedraw();
    ed.ViewLeft = 1;
  }
  // A loaded song can bring a view beyond the last full screen; the view never passes 2995.
  constexpr int LastViewLeft = MaxCursorCol - (ViewWidth - 1);
  if (ed.ViewLeft > LastViewLeft) {
    ed.RequestStaffRedraw();
    ed.ViewLeft = LastViewLeft;
  }
}

void ExtendedKey(Program& p, const KeyPress& key) {
  EditorState& ed = p.Ed;
  const std::uint8_t code = key.Code;
  for (const auto& m : Moves) {
    if (m.Code != code) continue;
    MarkMove(p, key);
    if (m.ToHome)
      ed.CursorCol = 1;
    else if (m.ToEnd)
      ed.CursorCol = p.Song.SongLength;
    else
      ed.CursorCol += m.Step;
    if (m.Redraw) ed.RequestStaffRedraw();
    return;
  }
  switch (code) {
    case Key::Up:
      MarkLineMove(p, key);
      ed.RequestUnhighlight(ed.CursorLine);
      --ed.CursorLine;
      break;
    case Key::Down:
      MarkLineMove(p, key);
      ed.RequestUnhighlight(ed.CursorLine);
      ++ed.CursorLine;
      break;
    // Ins and Del with Shift, Alt or Ctrl are the clipboard's.
    case Key::Ins:
      if (key.Mods & Mod::Shift) {
        PasteKey(p, false);
      } else if (key.Mods & Mod::Alt) {
        PasteKey(p, true);
      } else if (key.Mods & Mod::Ctrl) {
        CopyKey(p);
      } else {
        RecordColumn(p, StepKind::InsertColumn);
        InsertColumn(p);
      }
      break;
    case CtrlInsCode:
      CopyKey(p);
      break;
    case Key::Del:
      if (key.Mods & Mod::Shift) {
        CutKey(p);
      } else {
        RecordColumn(p, StepKind::DeleteColumn);
        DeleteColumn(p);
      }
      break;
    // The menus can replace the song: the mark ends first.
    case Key::AltF:
      EndMark(p);
      RunMenuBar(p, 1);
      break;
    case Key::AltO:
      EndMark(p);
      RunMenuBar(p, 2);
      break;
    case Key::AltC:
      EndMark(p);
      RunMenuBar(p, 3);
      break;
    case Key::F1:
      ShowKeyHelp(p);
      break;
    case Key::AltX:
      EndMark(p);
      if (ed.SavedFlag == 1 || AskYes(p, UnsavedQuestion)) ed.QuitFlag = 1;
      break;
    case Key::F(5):
      StartPlayback(p);
      break;
    case Key::F(6):
    case Key::F(7):
      if (p.Export) p.Export(p, code == Key::F(6) ? ExportKind::Midi : ExportKind::MusicXml);
      break;
    default:
      break;
  }
}

// The wheel moves the view; the cursor stays on the screen, pushed along at its edge.
void ScrollView(Program& p, int step) {
  EditorState& ed = p.Ed;
  constexpr int LastViewLeft = MaxCursorCol - (ViewWidth - 1);
  const int view = std::clamp(ed.ViewLeft + step, 1, LastViewLeft);
  if (view == ed.ViewLeft) return;
  ed.ViewLeft = static_cast<std::uint16_t>(view);
  ed.CursorCol =
      static_cast<std::int16_t>(std::clamp<int>(ed.CursorCol, view, view + ViewWidth - 1));
  ed.RequestStaffRedraw();
}

}  // namespace

void EditorMouse(Program& p, const MouseEvent& m) {
  EditorState& ed = p.Ed;
  if (m.Button == MouseButton::WheelUp || m.Button == MouseButton::WheelDown) {
    ScrollView(p, m.Button == MouseButton::WheelUp ? -WheelColumns : WheelColumns);
    return;
  }
  if (m.Button != MouseButton::Left || !m.Press || m.Motion) return;
  if (m.Row == 1) {
    if (const int menu = MenuTitleAt(p, m.Col)) RunMenuBar(p, static_cast<std::uint8_t>(menu));
    return;
  }
  // A staff cell: the cursor goes there, and the view stays as it is.
  const int line = m.Row - 2;
  if (line < 1 || line > p.Song.LineCount || m.Col < 4 || m.Col > 3 + ViewWidth) return;
  if (line != ed.CursorLine) ed.RequestUnhighlight(ed.CursorLine);
  ed.CursorLine = static_cast<std::int16_t>(line);
  ed.CursorCol = static_cast<std::int16_t>(ed.ViewLeft + m.Col - 4);
}

void SelectTechnique(Program& p, std::uint8_t t) {
  if (p.Ed.TechniqueMode == t)
    p.Ed.TechniqueRepeat = p.Ed.TechniqueRepeat ? 0 : 1;
  else
    p.Ed.TechniqueMode = t;
}

void ToggleFastNumbers(Program& p) {
  TogglePreference(p, 2, 4, nullptr);
}

namespace {

// What a key does; each change of the staff opens its step of the history first.
void KeyAction(Program& p, const KeyPress& key) {
  EditorState& ed = p.Ed;
  const std::uint8_t first = key.Char;
  ed.KeyConsumed = 0;

  switch (first) {
    case Key::CtrlP:
      RecordColumn(p, StepKind::SystemBreak);
      InsertSystemBreak(p);
      break;
    case Key::Esc:
      EndMark(p);
      RecordCells(p, StepKind::EndTechnique);
      EndTechnique(p);
      break;
    case Key::Backspace:
      RecordCells(p, StepKind::Erase);
      EnterNote(p, 51);
      break;
    case ' ':
      RecordCells(p, StepKind::Typing);
      EnterNote(p, 50);
      break;
    case Key::CtrlA:
      ed.TechniqueMode = Technique::NoSpaces;
      break;
    case CtrlZ:
    case CtrlY:
      UndoKey(p, first == CtrlZ);
      break;
    case CtrlC:
      CopyKey(p);
      break;
    case CtrlX:
      CutKey(p);
      break;
    default:
      break;
  }

  if (OnStringLine(p)) {
    if (first == Key::CtrlB) {
      RecordColumn(p, StepKind::BarLine);
      InsertBarLine(p);
    }
    if (first == Key::CtrlF) ToggleFastNumbers(p);
    for (const auto& tk : TechniqueKeys) {
      if (tk.Key != first || (tk.NeedsFastNumbers && p.Prefs.FastNumbers != 1)) continue;
      if (tk.Direct) {
        ed.TechniqueMode = tk.Mode;
        ed.TechniqueRepeat = 0;
      } else {
        SelectTechnique(p, tk.Mode);
      }
    }
    if (first >= '0' && first <= '9') {
      RecordCells(p, StepKind::Note);
      EnterNote(p, static_cast<std::uint8_t>(first - '0'));
    }
  }

  if (OnStringLine(p) && p.Prefs.FastNumbers == 1) {
    const auto pos = ShiftedDigits.find(static_cast<char>(first));
    if (first != 0 && pos != std::string_view::npos) {
      RecordCells(p, StepKind::Note);
      EnterNote(p, static_cast<std::uint8_t>(10 + pos));
    }
  }

  if (first > 32 && ed.KeyConsumed == 0) {
    RecordCells(p, StepKind::Typing);
    InsertPlainChar(p, first);
  }

  if (first == Key::Extended) {
    const std::uint8_t code = key.Code;
    ExtendedKey(p, key);
    if (OnStringLine(p) && p.Prefs.FastNumbers == 1 && code >= Key::Alt1 && code <= Key::Alt0) {
      RecordCells(p, StepKind::Note);
      EnterNote(p, static_cast<std::uint8_t>(code == Key::Alt0 ? 20 : 21 + (code - Key::Alt1)));
    }
  }
}

// After a key's work: the cursor kept in reach, and the step of the history the key
// opened closed.
void FinishKey(Program& p) {
  ClampAndScroll(p);
  if (p.History.StepOpen())
    EndKey(p);
  else
    p.Ed.TypingRun = false;
}

}  // namespace

void EditorKey(Program& p, KeyPress key) {
  KeyAction(p, key);
  FinishKey(p);
}

void EditorPass(Program& p) {
  EditorEnter(p);
  while (EditorStep(p)) {
  }
}

void EditorEnter(Program& p) {
  EditorState& ed = p.Ed;
  ed.CursorCol = 1;
  ed.CursorLine = 3;
  ed.ViewLeft = 1;
  ed.QuitFlag = 0;
  ed.FastRedrawCount = 0;
  ed.UnhighlightLine = 0;
  ed.AwaitingInput = false;
  // A layout of fewer than three lines: the cursor starts on the last line.
  ClampAndScroll(p);
  DrawFrame(p);
  // The byte dropped here is the first byte of the key: an extended key's code then
  // arrives as a key of its own.
  if (p.Con.KeyPressed()) p.Con.ReadKey();
}

void EditorDraw(Program& p, bool keysWaiting) {
  EditorState& ed = p.Ed;
  if (ed.UnhighlightLine != 0) {
    const int line = ed.CursorLine;
    ed.CursorLine = ed.UnhighlightLine;
    DrawCursorLine(p, Colour::Black);
    ed.CursorLine = line;
    ed.UnhighlightLine = 0;
  }
  if (ed.RedrawFlag == 1 || ed.FastRedrawCount > 1) RedrawStaff(p, keysWaiting);
  if (ed.Marking() || ed.MarkShown) DrawMark(p);
  DrawStatus(p);
  if (!keysWaiting) DrawCursorLine(p, Colour::Red);
}

void EditorPaste(Program& p, std::string_view text) {
  std::vector<std::string> notes;
  if (!PasteTab(p, text, notes)) {
    p.Con.TypeOutPaste(text);
    return;
  }
  FinishKey(p);
  if (!notes.empty()) {
    // The staff as the paste left it, under the box.
    EditorDraw(p, false);
    ShowImportNotes(p, "Tab pasted, but", notes);
  }
}

bool EditorStep(Program& p) {
  if (p.Play.Active) {
    PlaybackStep(p);
    return true;
  }
  EditorState& ed = p.Ed;
  // A step whose wait was cut short (a test's key queue ran dry) goes on at the wait.
  if (!ed.AwaitingInput) {
    EditorDraw(p, p.Con.KeyPressed());
    ed.AwaitingInput = true;
  }
  const InputEvent in = p.Con.ReadInput();
  ed.AwaitingInput = false;
  // The column marker goes before anything the key opens; the next highlight draws it again.
  p.Scr().SetCell(p.Ed.CursorCol - p.Ed.ViewLeft + 4, 2, {' ', p.Scr().Attr()});
  if (in.IsKey()) EditorKey(p, in.Key);
  if (in.Kind == InputEvent::Type::Mouse) {
    EditorMouse(p, in.Mouse);
    ClampAndScroll(p);
  }
  if (in.Kind == InputEvent::Type::Paste) EditorPaste(p, in.Paste);
  return p.Ed.QuitFlag == 0;
}

}  // namespace fq
