#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fq {

// A text of fixed capacity: item texts, titles, labels. Assigning a longer text keeps its
// first Cap characters, so a record never grows and a window opens without allocating.
template <std::size_t Cap>
struct Text {
  std::uint8_t Len = 0;
  char Data[Cap] = {};

  Text() = default;
  Text(std::string_view s) { Assign(s); }  // NOLINT: texts are written as literals
  Text& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }
  void Assign(std::string_view s) {
    Len = static_cast<std::uint8_t>(std::min(s.size(), Cap));
    std::copy_n(s.data(), Len, Data);
  }
  std::string_view View() const { return {Data, Len}; }
  operator std::string_view() const { return View(); }  // NOLINT
  std::string Str() const { return std::string(View()); }
  std::size_t size() const { return Len; }
  bool empty() const { return Len == 0; }
  // Characters count from 1, as everywhere in the program.
  char At(std::size_t i) const { return i >= 1 && i <= Len ? Data[i - 1] : '\0'; }
  void Set(std::size_t i, char c) {
    if (i >= 1 && i <= Len) Data[i - 1] = c;
  }
  bool operator==(std::string_view s) const { return View() == s; }
};

}  // namespace fq
