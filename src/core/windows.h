#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/screen.h"
#include "console/text.h"

namespace fq {

using ItemText = Text<20>;
using TitleText = Text<30>;
// The typed field of an input box.
using InputText = Text<255>;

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

// The windows by number.
enum WindowId : std::uint8_t {
  FileMenu = 1,
  OptionsMenu = 2,
  CreateMenu = 3,
  PageLengthBox = 5,
  SaveFileBox = 6,
  LoadFileBox = 7,
  StaffSpaceBox = 8,
  LineWidthBox = 9,
  NewMenu = 10,
  UnsavedQuestion = 11,
  CustomLinesList = 12,
  OverwriteQuestion = 14,
};

// The message boxes by number.
enum BoxId : std::uint8_t {
  FileErrorBox = 1,
  CreatingBox = 2,
  PrintingBox = 3,
  DeviceErrorBox = 4,
  MemoryBox = 5,
  PasteTooFarBox = 6,
  // Their middle lines name the reason or the file, set just before they open.
  SoundErrorBox = 7,
  ExportDoneBox = 8,
  ExportErrorBox = 9,
  // What an import says: every line is set just before it opens, and its height with them.
  ImportBox = 10,
};

// Window numbers the dispatcher receives for '+' and '-' in the Custom Lines list.
constexpr std::uint8_t ListNextChoice = 100;
constexpr std::uint8_t ListPreviousChoice = 101;

constexpr int MaxItems = 9;

// A window definition: a menu, an input box, a question, a list or a message box, with up
// to nine items counted from 1.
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

using MenuDef = WindowDef;
using BoxDef = WindowDef;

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
  int WindowDepth = 0;
  std::uint8_t MenuState = MenuStateStay;
  int MenuBarCount = 3;
  // Yes was chosen in the question that is open or was open last.
  bool AnsweredYes = false;

  OpenWindow& Top() { return WindowStack[WindowDepth]; }
};

// "Name: " + name padded to 18 characters + "H": the form of the two file-name items.
ItemText NameItem(std::string_view name);

}  // namespace fq
