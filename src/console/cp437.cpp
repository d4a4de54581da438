#include "console/cp437.h"

#include <algorithm>
#include <utility>

namespace fq {

namespace {

struct Glyph {
  char Bytes[4];
  std::uint8_t Len;
};

constexpr Glyph Encode(char32_t cp) {
  Glyph g{};
  auto put = [&g](unsigned v) { g.Bytes[g.Len++] = static_cast<char>(v); };
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | (cp >> 6));
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | (cp >> 18));
    put(0x80 | ((cp >> 12) & 0x3F));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
  return g;
}

constexpr std::array<Glyph, 256> Utf8Table = [] {
  std::array<Glyph, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = Encode(Cp437ToUnicode[b]);
  return t;
}();

// Code point -> byte, sorted by code point. Byte 0 is left out: its blank belongs to 32.
// A few look-alikes that keyboards produce are added: beta, micro sign, ohm sign.
constexpr auto ReverseTable = [] {
  std::array<std::pair<char32_t, std::uint8_t>, 255 + 3> t{};
  for (int b = 1; b < 256; ++b) t[b - 1] = {Cp437ToUnicode[b], static_cast<std::uint8_t>(b)};
  t[255] = {U'\u03B2', 0xE1};
  t[256] = {U'\u03BC', 0xE6};
  t[257] = {U'\u2126', 0xEA};
  std::sort(t.begin(), t.end());
  return t;
}();

}  // namespace

std::optional<std::uint8_t> UnicodeToCp437(char32_t cp) {
  auto it = std::lower_bound(ReverseTable.begin(), ReverseTable.end(), cp,
                             [](const auto& e, char32_t v) { return e.first < v; });
  if (it == ReverseTable.end() || it->first != cp) return std::nullopt;
  return it->second;
}

void AppendUtf8(std::string& out, char32_t cp) {
  Glyph g = Encode(cp);
  out.append(g.Bytes, g.Len);
}

std::string_view Cp437Utf8(std::uint8_t b) {
  return {Utf8Table[b].Bytes, Utf8Table[b].Len};
}

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) out += Cp437Utf8(static_cast<std::uint8_t>(c));
  return out;
}

}  // namespace fq
