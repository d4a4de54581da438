#pragma once

#include <cstdint>

namespace fq {

// Keys as the program reads them: one byte, or 0 followed by an extended code.
namespace Key {
constexpr std::uint8_t Extended = 0;
constexpr std::uint8_t Backspace = 8;
constexpr std::uint8_t Enter = 13;
constexpr std::uint8_t Esc = 27;

constexpr std::uint8_t CtrlA = 1, CtrlB = 2, CtrlE = 5, CtrlF = 6, CtrlG = 7, CtrlK = 11,
                       CtrlL = 12, CtrlN = 14, CtrlO = 15, CtrlP = 16, CtrlR = 18, CtrlS = 19,
                       CtrlT = 20, CtrlU = 21, CtrlV = 22, CtrlW = 23;

// Extended codes (the second byte).
constexpr std::uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
                       PgDn = 81, Ins = 82, Del = 83, CtrlLeft = 115, CtrlRight = 116;
constexpr std::uint8_t AltF = 33, AltO = 24, AltC = 46, AltX = 45;
// Alt-1..Alt-9 are 120..128, Alt-0 is 129.
constexpr std::uint8_t Alt1 = 120, Alt0 = 129;
// What a function key or an unknown sequence reads as: an extended code nothing uses.
constexpr std::uint8_t Unknown = 255;
}  // namespace Key

}  // namespace fq
