#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace fq {

constexpr int ScreenCols = 80;
constexpr int ScreenRows = 25;

// One character cell of the text screen: a code page 437 byte and a DOS colour attribute
// (low nibble text colour 0-15, bits 4-6 background 0-7).
struct Cell {
  std::uint8_t Ch = ' ';
  std::uint8_t Attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// The sixteen DOS colours by name; backgrounds take the first eight.
namespace Colour {
constexpr int Black = 0;
constexpr int Blue = 1;
constexpr int Green = 2;
constexpr int Cyan = 3;
constexpr int Red = 4;
constexpr int Magenta = 5;
constexpr int Brown = 6;
constexpr int LightGrey = 7;
constexpr int DarkGrey = 8;
constexpr int LightBlue = 9;
constexpr int LightGreen = 10;
constexpr int LightCyan = 11;
constexpr int LightRed = 12;
constexpr int LightMagenta = 13;
constexpr int Yellow = 14;
constexpr int White = 15;
}  // namespace Colour

constexpr std::uint8_t MakeAttr(int fg, int bg) {
  return static_cast<std::uint8_t>((fg & 0x0F) | ((bg & 0x07) << 4));
}

// The 80 x 25 colour text screen with the text-output operations the program draws with.
// Coordinates are column, row from 1. Writing advances the cursor and wraps to the next
// row after column 80; a line end goes to column 1 of the next row; going past row 25
// scrolls the screen up by one row. Every byte is drawn as its glyph.
class Screen {
 public:
  Screen() { Cells_.fill(Cell{}); }

  void TextColour(int fg) { Attr_ = static_cast<std::uint8_t>((Attr_ & 0xF0) | (fg & 0x0F)); }
  void TextBackground(int bg) {
    Attr_ = static_cast<std::uint8_t>((Attr_ & 0x0F) | ((bg & 0x07) << 4));
  }
  void SetColours(int fg, int bg) { Attr_ = MakeAttr(fg, bg); }
  std::uint8_t Attr() const { return Attr_; }

  // Clears the whole screen in the current colours; the cursor goes to 1, 1.
  void ClearScreen();
  // Clears columns left..right of rows top..bottom in the current colours.
  void ClearRect(int left, int top, int right, int bottom);
  // Clears from the cursor to the end of its row in the current colours.
  void ClearToLineEnd();

  void GotoXY(int col, int row);
  int WhereX() const { return CurCol_; }
  int WhereY() const { return CurRow_; }

  void WriteChar(std::uint8_t c);
  void Write(std::string_view s);
  // Writes value right-aligned in a field of width characters (wider if it needs more).
  void WriteInt(long value, int width);
  void LineEnd();

  // Cells outside the screen read as a blank and take no writes.
  Cell GetCell(int col, int row) const {
    return OnScreen(col, row) ? Cells_[Index(col, row)] : Cell{};
  }
  void SetCell(int col, int row, Cell c) {
    if (OnScreen(col, row)) Cells_[Index(col, row)] = c;
  }
  // Sets a cell's character and leaves its colour as it is.
  void SetChar(int col, int row, std::uint8_t ch) {
    if (OnScreen(col, row)) Cells_[Index(col, row)].Ch = ch;
  }

  const std::array<Cell, ScreenCols * ScreenRows>& Cells() const { return Cells_; }
  std::array<Cell, ScreenCols * ScreenRows>& Cells() { return Cells_; }

 private:
  static bool OnScreen(int col, int row) {
    return col >= 1 && col <= ScreenCols && row >= 1 && row <= ScreenRows;
  }
  static int Index(int col, int row) { return (row - 1) * ScreenCols + (col - 1); }
  void NextRow();

  std::array<Cell, ScreenCols * ScreenRows> Cells_{};
  std::uint8_t Attr_ = 0x07;
  int CurCol_ = 1;
  int CurRow_ = 1;
};

}  // namespace fq
