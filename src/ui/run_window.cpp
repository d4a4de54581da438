/*
 * Runs one menu, question, list or input box from opening to closing. RunWindow pushes the window,
 * draws its frame and hands control to the loop for its kind; the loop reads keys and clicks
 * through WaitKey and passes choices to the program's dispatcher. MenuState is shared by the
 * loops, the dispatcher and the callers: a loop goes on until it rises above 10, and its value
 * then tells the caller why the window ended. Since a choice may open another window, Running
 * finds its own record by depth and not by the top of the stack.
 */
#include "ui/run_window.h"

#include <array>
#include <utility>

#include "core/program.h"
#include "ui/window_stack.h"

namespace fq {
namespace {

// Subtracted from an item's last character: '=' gives 1, '?' gives 3 and 'B' gives 6.
constexpr int CodeBase = 60;

// The number an item's last character carries: its hot letter's place, or a field width.
int ItemCode(std::string_view item) {
  return item.empty() ? 0 : static_cast<std::uint8_t>(item.back()) - CodeBase;
}

std::string_view Shown(std::string_view item) {
  return item.empty() ? item : item.substr(0, item.size() - 1);
}

std::uint8_t Upper(std::uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

// One call of RunWindow: the window's number, its record on the stack and its hot letters.
struct Running {
  Program& P;
  std::uint8_t N;
  // Index of this window's record, taken just after the push; it stays right while other windows
  // lie above.
  int Depth;
  // Counted from 1 like the items, in upper case; MenuLoop alone reads it.
  std::array<std::uint8_t, 10> HotLetter{};
  InputText Input;

  OpenWindow& W() { return P.Win.WindowStack[Depth]; }
  // Skips the border and one blank.
  int ItemCol() { return W().Left + 2; }
  int ItemRow(int i) { return W().Top + i; }
  // Left, Right, Reopen and Exit all lie above 10; Stay is 0.
  bool Ended() { return P.Win.MenuState > 10; }

  void TakeHotLetters() {
    for (int i = 1; i <= W().Count; ++i) {
      const ItemText& item = W().Items[i];
      // "Save AsB" has code 6, so its letter is the sixth character, A.
      HotLetter[i] = Upper(static_cast<std::uint8_t>(item.At(ItemCode(item))));
    }
  }

  void DrawNormal(int i) { DrawItem(P, ItemCol(), ItemRow(i), W().Items[i]); }
  void DrawAll() {
    for (int i = 1; i <= W().Count; ++i) DrawNormal(i);
  }
  void DrawHighlighted(int i) {
    Screen& s = P.Scr();
    s.SetColours(Colour::White, Colour::Black);
    s.GotoXY(ItemCol(), ItemRow(i));
    s.Write(Shown(W().Items[i]));
    // Parks the cursor away from the highlighted item.
    s.GotoXY(1, 1);
  }

  // A mouse report met where a key is read: taken whole, never read as a key. A left
  // click lands on an item of the window, elsewhere in it, or outside it.
  struct Click {
    bool Taken = false;
    int Item = 0;
    bool Outside = false;
  };
  // Reset by each WaitKey, so it describes the latest input alone. Callers must test Taken before
  // they use the returned byte.
  Click Pointer;

  // The next key byte; a mouse report is taken instead and told in Pointer.
  std::uint8_t WaitKey() {
    P.Con.WaitForKey();
    Pointer = {};
    // Peeking leaves a key byte in the queue for ReadKey.
    const InputEvent* next = P.Con.PeekInput();
    if (!next || next->Kind != InputEvent::Type::Mouse) return P.Con.ReadKey();
    const MouseEvent m = P.Con.ReadInput().Mouse;
    Pointer.Taken = true;
    // Releases, motion and other buttons are taken but set neither Item nor Outside, so the loops
    // ignore them. The byte returned here has no second byte behind it; a loop that treated it as
    // a key would wait for one.
    if (m.Button != MouseButton::Left || !m.Press || m.Motion) return Key::Extended;
    const OpenWindow& w = W();
    // Border columns are left out: with Left 4 and Width 11, columns 5 to 13 count. A click on the
    // border is neither on an item nor outside.
    const bool inCols = m.Col > w.Left && m.Col < w.Left + w.Width - 1;
    Pointer.Outside =
        m.Col < w.Left || m.Col >= w.Left + w.Width || m.Row < w.Top || m.Row >= w.Top + w.Height;
    for (int i = 1; i <= w.Count; ++i)
      if (inCols && m.Row == ItemRow(i)) Pointer.Item = i;
    return Key::Extended;
  }

  // With five items, 0 becomes 5 and 6 becomes 1.
  int Wrap(int r) {
    if (r < 1) return W().Count;
    if (r > W().Count) return 1;
    return r;
  }

  // Hands the choice to the program's dispatcher.
  void Choose(std::uint8_t window, std::uint8_t item, InputText& input) {
    if (P.Dispatch) P.Dispatch(P, window, item, input);
  }

  void MenuLoop();
  void InputLoop();
  void ListLoop();
};

// Serves menus and questions. Each turn highlights the selected item, takes one key or click and
// stores the new selection; Enter, a hot letter or a click on an item calls the dispatcher, which
// may change MenuState and so end the loop.
void Running::MenuLoop() {
  DrawAll();
  // Clears the value an earlier window ended with, which would otherwise stop the loop after one
  // turn.
  P.Win.MenuState = MenuStateStay;
  do {
    int r = W().Selected;
    DrawHighlighted(r);
    const std::uint8_t key = WaitKey();
    if (Pointer.Taken) {
      // A click outside closes the window as Esc; one on an item chooses it.
      if (Pointer.Outside) P.Win.MenuState = MenuStateExit;
      if (Pointer.Item > 0) {
        DrawNormal(r);
        r = Pointer.Item;
        DrawHighlighted(r);
        Choose(N, static_cast<std::uint8_t>(r), Input);
        DrawNormal(r);
        W().Selected = static_cast<std::uint8_t>(r);
      }
      // In a do-while loop this still goes to the Ended test, so a click can close the window.
      continue;
    }
    if (key == Key::Esc) P.Win.MenuState = MenuStateExit;
    if (key == Key::Enter) Choose(N, static_cast<std::uint8_t>(r), Input);
    // The loop does not stop at a match, so hot letters must differ within a window or one key
    // makes several choices.
    for (int i = 1; i <= W().Count; ++i) {
      if (key == Key::Extended || Upper(key) != HotLetter[i]) continue;
      DrawNormal(r);
      r = i;
      DrawHighlighted(r);
      Choose(N, static_cast<std::uint8_t>(i), Input);
    }
    // Drawn after the choice, so a text that the choice rewrote in the open window appears.
    DrawNormal(r);
    if (key == Key::Extended) {
      // An extended key is two bytes; the second must be read here or the next turn would take it
      // for a key.
      switch (P.Con.ReadKey()) {
        case Key::Up:
          --r;
          break;
        case Key::Down:
          ++r;
          break;
        case Key::Left:
          P.Win.MenuState = MenuStateLeft;
          break;
        case Key::Right:
          P.Win.MenuState = MenuStateRight;
          break;
        default:
          break;
      }
    }
    W().Selected = static_cast<std::uint8_t>(Wrap(r));
  } while (!Ended());
}

// Edits the field at the end of the single item's text. For "Page Length: 64 ?" the length is 17
// and the code 3, so the field starts at offset 13 and holds "64 "; with Left 35 it stands at
// column 50. Typing overwrites and does not insert.
void Running::InputLoop() {
  Screen& s = P.Scr();
  const std::string_view label = W().Items[1];
  const int len = static_cast<int>(label.size());
  int w = ItemCode(label);
  // Keeps the field between one character and the text before the code.
  if (w > len - 1) w = len - 1;
  if (w < 1) w = 1;
  const int start = len - 1 - w < 0 ? 0 : len - 1 - w;
  Input = label.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(w));
  const int x = W().Left + 1 + len - w;
  const int y = W().Top + 1;
  int pos = 1;
  // While set, the first printable key blanks the old entry. An extended key such as an arrow
  // clears it, so the old text can be edited.
  bool firstKey = true;
  P.Win.MenuState = MenuStateStay;
  s.SetColours(Colour::Black, Colour::LightGrey);
  s.GotoXY(ItemCol(), y);
  s.Write(Shown(label));

  // Removes the character at position at; the rest moves left and a blank fills the end.
  auto removeAt = [&](int at) {
    // In a field of three, removing position 2 of "640" gives "60 ".
    for (int i = at; i < w; ++i) Input.Set(i, Input.At(i + 1));
    Input.Set(w, ' ');
  };

  do {
    s.SetColours(Colour::LightGrey, Colour::Black);
    s.GotoXY(x, y);
    s.Write(Input);
    s.GotoXY(x + pos - 1, y);
    const std::uint8_t key = WaitKey();
    if (Pointer.Taken) {
      if (Pointer.Outside) P.Win.MenuState = MenuStateReopen;
      continue;
    }
    if (key >= 32) {
      if (firstKey) {
        Input = std::string(static_cast<std::size_t>(w), ' ');
        firstKey = false;
      }
      Input.Set(pos, static_cast<char>(key));
      ++pos;
    }
    // Enter does not close the box by itself; it stays open for more typing unless the dispatcher
    // raises MenuState.
    if (key == Key::Enter) Choose(N, 1, Input);
    // Not Exit: on this value RunMenuBar opens the same menu again.
    if (key == Key::Esc) P.Win.MenuState = MenuStateReopen;
    if (key == Key::Backspace && pos > 1) {
      removeAt(pos - 1);
      --pos;
    }
    if (key == Key::Extended) {
      firstKey = false;
      switch (P.Con.ReadKey()) {
        case Key::Left:
          --pos;
          break;
        case Key::Right:
          ++pos;
          break;
        case Key::Del:
          removeAt(pos);
          break;
        default:
          break;
      }
    }
    if (pos < 1) pos = 1;
    // Typing past the end stays on the last cell and overwrites it.
    if (pos > w) pos = w;
  } while (!Ended());
}

// Like MenuLoop, but without hot letters, and a click only moves the selection. '+' and '-' reach
// the dispatcher under window numbers of their own, with the slot as the item.
void Running::ListLoop() {
  DrawAll();
  P.Win.MenuState = MenuStateStay;
  do {
    int r = W().Selected;
    DrawHighlighted(r);
    const std::uint8_t key = WaitKey();
    if (Pointer.Taken) {
      // A click on a slot selects it; Enter still takes the list.
      if (Pointer.Outside) P.Win.MenuState = MenuStateExit;
      if (Pointer.Item > 0) {
        DrawNormal(r);
        W().Selected = static_cast<std::uint8_t>(Pointer.Item);
      }
      continue;
    }
    const auto item = static_cast<std::uint8_t>(r);
    if (key == Key::Esc) P.Win.MenuState = MenuStateExit;
    if (key == '+') Choose(ListNextChoice, item, Input);
    if (key == '-') Choose(ListPreviousChoice, item, Input);
    if (key == Key::Enter) Choose(N, item, Input);
    // Repaints every slot, since a choice may have changed their texts; this also removes the
    // highlight.
    DrawAll();
    if (key == Key::Extended) {
      const std::uint8_t code = P.Con.ReadKey();
      if (code == Key::Up) --r;
      if (code == Key::Down) ++r;
    }
    W().Selected = static_cast<std::uint8_t>(Wrap(r));
  } while (!Ended());
}

}  // namespace

void RunWindow(Program& p, std::uint8_t n) {
  MenuDef& d = p.Win.MenuDefs[n];
  if (!PushWindow(p, d)) {
    // Only a fault in the tables gets here; leave every window as if Esc had been pressed.
    p.Win.MenuState = MenuStateExit;
    return;
  }
  // Must follow the push, which sets WindowDepth to this window's record.
  Running run{p, n, p.Win.WindowDepth, {}, {}, {}};
  run.TakeHotLetters();
  OpenWindow& w = run.W();
  Screen& s = p.Scr();
  if (w.Kind == KindQuestion) {
    DrawWindowFrame(p, Colour::White, Colour::Red);
    const int title = static_cast<int>(w.Title.size());
    s.SetColours(Colour::White, Colour::Red);
    // Centres the title with a blank on each side: width 35, Left 20 and 29 characters put the
    // first blank at column 22 and the title at 23.
    s.GotoXY((w.Width - title) / 2 + w.Left - 1, w.Top);
    s.WriteChar(' ');
    s.Write(w.Title);
    s.WriteChar(' ');
  } else {
    DrawWindowFrame(p, Colour::Black, Colour::LightGrey);
  }

  switch (w.Kind) {
    case KindInput:
      run.InputLoop();
      break;
    case KindList:
      run.ListLoop();
      break;
    default:
      run.MenuLoop();
      break;
  }

  // The next opening starts at the item last selected. An input box has one item and no selection
  // to keep.
  if (w.Kind != KindInput) d.Selected = w.Selected;
  PopWindow(p);
}

bool AskYes(Program& p, std::uint8_t n) {
  // Cleared before and after the run, so Esc counts as No and an old answer is not read again.
  p.Win.AnsweredYes = false;
  RunWindow(p, n);
  return std::exchange(p.Win.AnsweredYes, false);
}

void DrawItem(Program& p, int col, int row, std::string_view item) {
  // Colours follow the top window, so a window must be open and the item must belong to it.
  const bool question = p.Win.Top().Kind == KindQuestion;
  const int textColour = question ? Colour::LightGrey : Colour::Black;
  const int hotColour = question ? Colour::Yellow : Colour::Red;
  const int background = question ? Colour::Red : Colour::LightGrey;
  Screen& s = p.Scr();
  const std::string_view shown = Shown(item);
  s.SetColours(textColour, background);
  s.GotoXY(col, row);
  s.Write(shown);
  const int hot = ItemCode(item);
  // A code outside the shown text, such as 0 for an empty item, leaves the item without a hot
  // letter.
  if (hot >= 1 && hot <= static_cast<int>(shown.size())) {
    s.TextColour(hotColour);
    s.GotoXY(col + hot - 1, row);
    s.WriteChar(static_cast<std::uint8_t>(shown[static_cast<std::size_t>(hot - 1)]));
  }
}

}  // namespace fq
