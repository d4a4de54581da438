#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace fq {

// Keys as the program reads them: one byte, or 0 followed by an extended code.
namespace Key {
constexpr std::uint8_t Extended = 0;
constexpr std::uint8_t Backspace = 8;
constexpr std::uint8_t Enter = 13;
constexpr std::uint8_t Esc = 27;

constexpr std::uint8_t CtrlA = 1, CtrlB = 2, CtrlC = 3, CtrlE = 5, CtrlF = 6, CtrlG = 7, CtrlK = 11,
                       CtrlL = 12, CtrlN = 14, CtrlO = 15, CtrlP = 16, CtrlR = 18, CtrlS = 19,
                       CtrlT = 20, CtrlU = 21, CtrlV = 22, CtrlW = 23, CtrlX = 24, CtrlY = 25,
                       CtrlZ = 26;

// Extended codes (the second byte).
constexpr std::uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
                       PgDn = 81, Ins = 82, Del = 83, CtrlLeft = 115, CtrlRight = 116;
// The other keys with Ctrl, from the PC table. Shift and Alt keep the key's own code.
constexpr std::uint8_t CtrlHome = 119, CtrlEnd = 117, CtrlPgUp = 132, CtrlPgDn = 118, CtrlUp = 141,
                       CtrlDown = 145, CtrlIns = 146, CtrlDel = 147;
constexpr std::uint8_t ShiftTab = 15;
// Function keys as the PC numbers them; with Shift, Ctrl or Alt each has a code of its own.
constexpr std::uint8_t F1 = 59, F10 = 68, F11 = 133, F12 = 134;
constexpr std::uint8_t ShiftF1 = 84, ShiftF10 = 93, ShiftF11 = 135, ShiftF12 = 136;
constexpr std::uint8_t CtrlF1 = 94, CtrlF10 = 103, CtrlF11 = 137, CtrlF12 = 138;
constexpr std::uint8_t AltF1 = 104, AltF10 = 113, AltF11 = 139, AltF12 = 140;
// F1..F12 (n 1 to 12).
constexpr std::uint8_t F(int n) {
  return n <= 10 ? static_cast<std::uint8_t>(F1 + n - 1) : static_cast<std::uint8_t>(F11 + n - 11);
}
constexpr std::uint8_t AltF = 33, AltO = 24, AltC = 46, AltX = 45;
// Alt-1..Alt-9 are 120..128, Alt-0 is 129.
constexpr std::uint8_t Alt1 = 120, Alt0 = 129;
// What a function key or an unknown sequence reads as: an extended code nothing uses.
constexpr std::uint8_t Unknown = 255;
}  // namespace Key

// Shift, Alt and Ctrl as the terminal reports them with a key or a mouse report.
namespace Mod {
constexpr std::uint8_t Shift = 1, Alt = 2, Ctrl = 4;
}

// One key press: a character byte, or Char 0 and an extended code. Mods tells which of
// Shift, Alt and Ctrl were held where the terminal says so; Shift-Right is still Right.
struct KeyPress {
  std::uint8_t Char = 0;
  std::uint8_t Code = 0;
  std::uint8_t Mods = 0;

  bool IsExtended() const { return Char == 0; }
  bool Is(std::uint8_t ch) const { return Char == ch && ch != 0; }
  bool IsCode(std::uint8_t code) const { return Char == 0 && Code == code; }
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

constexpr KeyPress CharKey(std::uint8_t ch) {
  return {ch, 0, 0};
}
constexpr KeyPress ExtendedKey(std::uint8_t code, std::uint8_t mods = 0) {
  return {0, code, mods};
}

// A mouse report: the cell (counted from 1), the button (0 left, 1 middle, 2 right,
// 64 wheel up, 65 wheel down, 66/67 wheel left/right), and whether it was pressed or let
// go. Motion is a move with the button held (only when the terminal reports moves).
struct MouseEvent {
  int Col = 0;
  int Row = 0;
  int Button = 0;
  bool Press = true;
  std::uint8_t Mods = 0;
  bool Motion = false;
  friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

// What the terminal hands the program: a key, a mouse report, or a bracketed paste (its
// text as the terminal sent it, UTF-8).
struct InputEvent {
  enum class Type : std::uint8_t { Key, Mouse, Paste };
  Type Kind = Type::Key;
  KeyPress Key;
  MouseEvent Mouse;
  std::string Paste;

  static InputEvent Of(KeyPress k) { return {Type::Key, k, {}, {}}; }
  static InputEvent Of(MouseEvent m) { return {Type::Mouse, {}, m, {}}; }
  static InputEvent OfPaste(std::string text) { return {Type::Paste, {}, {}, std::move(text)}; }
  bool IsKey() const { return Kind == Type::Key; }
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

}  // namespace fq
