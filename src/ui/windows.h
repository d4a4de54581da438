#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/screen.h"
#include "console/text.h"

namespace fq {

struct Program;

using ItemText = Text<20>;
using TitleText = Text<30>;

enum WindowKind : std::uint8_t {
  KindMenu = 1,
  KindInput = 2,
  KindQuestion = 4,
  KindList = 5,
  KindAlert = 5,
};

enum MenuStateValue : std::uint8_t {
  MenuStateStay = 0,
  MenuStateLeft = 20,
  MenuStateRight = 21,
  MenuStateReopen = 90,
  MenuStateExit = 99,
};

// Window numbers the dispatcher receives for '+' and '-' in the Custom Lines list.
constexpr std::uint8_t ListNextChoice = 100;
constexpr std::uint8_t ListPreviousChoice = 101;

// A window definition with up to MaxItems items, counted from 1.
template <int MaxItems>
struct WindowDef {
  std::array<ItemText, MaxItems + 1> Items{};
  TitleText Title;
  std::uint8_t Kind = 0;
  std::uint8_t Selected = 1;
  std::uint8_t Width = 0;
  std::uint8_t Height = 0;
  std::uint8_t Left = 0;
  std::uint8_t Top = 0;
  std::uint8_t Count = 0;
};

// A menu-style window: menu, input box, question or list.
using MenuDef = WindowDef<9>;
// A message box.
using BoxDef = WindowDef<4>;

constexpr int MaxSavedCells = 500;
constexpr int MaxWindowDepth = 3;

// One open window: a working copy of its definition and the cells it covers.
struct OpenWindow {
  std::uint8_t Kind = 0;
  std::uint8_t Selected = 1;
  std::uint8_t Width = 0;
  std::uint8_t Height = 0;
  std::uint8_t Left = 0;
  std::uint8_t Top = 0;
  std::uint8_t Count = 0;
  std::array<Cell, MaxSavedCells> SavedCells{};
  std::array<ItemText, 10> Items{};  // [1..9]
  TitleText Title;
};

struct WindowSystem {
  std::array<MenuDef, 21> MenuDefs{};                        // [1..20]
  std::array<BoxDef, 11> BoxDefs{};                          // [1..10]
  std::array<ItemText, 11> LineLayoutChoices{};              // [1..10]
  std::array<OpenWindow, MaxWindowDepth + 1> WindowStack{};  // [1..3]
  std::uint8_t WindowDepth = 0;
  std::uint8_t MenuState = MenuStateStay;
  std::int16_t MenuBarCount = 3;

  OpenWindow& Top() { return WindowStack[WindowDepth]; }
};

// Lays every window definition, message box and line-layout text.
void LayWindowTables(Program& p);

// Opens a window over the screen, saving the cells it covers. Draws nothing. Returns
// false, changing nothing, when the stack is full or the rectangle is too large.
bool PushWindow(Program& p, std::uint8_t kind, std::uint8_t selected, std::uint8_t width,
                std::uint8_t height, std::uint8_t left, std::uint8_t top, std::uint8_t count,
                const ItemText* items, const TitleText& title);
// Makes fg on bg current, clears the top window's rectangle and draws its border.
void DrawWindowFrame(Program& p, int fg, int bg);
// Puts the top window's cells back and closes it.
void PopWindow(Program& p);

// "Name: " + name padded to 18 characters + "H": the form of the two file-name items.
ItemText NameItem(std::string_view name);

}  // namespace fq
