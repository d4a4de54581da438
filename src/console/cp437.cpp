/*
 * Converts text between code page 437 bytes, UTF-8 and Unicode code points. Two tables are built
 * from Cp437ToUnicode at compile time: one gives the UTF-8 form of a byte, the other is searched
 * by code point for the way back. Counting, cutting, comparing and converting UTF-8 all step
 * through NextUtf8, which moves on by at least one byte even over malformed input, so their loops
 * end.
 */
#include "console/cp437.h"

#include <algorithm>
#include <utility>

namespace fq {

namespace {

// Bytes has no closing zero when four are used, so Len must go with it.
struct Glyph {
  char Bytes[4];
  std::uint8_t Len;
};

// The lead byte tells the length and each later byte carries six bits: U+2502 becomes E2 94 82.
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
  // Byte b goes to place b - 1 because byte 0 is left out; the three extra pairs follow at 255 to
  // 257.
  for (int b = 1; b < 256; ++b) t[b - 1] = {Cp437ToUnicode[b], static_cast<std::uint8_t>(b)};
  t[255] = {U'\u03B2', 0xE1};
  t[256] = {U'\u03BC', 0xE6};
  t[257] = {U'\u2126', 0xEA};
  // The binary search in UnicodeToCp437 relies on this order.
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
  AppendCp437AsUtf8(out, text);
  return out;
}

void AppendCp437AsUtf8(std::string& out, std::string_view text) {
  // One byte per character is the least needed; the string still grows for longer forms.
  out.reserve(out.size() + text.size());
  for (char c : text) out += Cp437Utf8(static_cast<std::uint8_t>(c));
}

// Needs at < text.size(). On a fault it returns U+FFFD with at just past the lead byte, so the
// bytes after it are decoded afresh.
char32_t NextUtf8(std::string_view text, std::size_t& at) {
  constexpr char32_t Bad = U'\uFFFD';
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t start = at++;
  if (lead < 0x80) return lead;
  // C0, C1 and anything above F4 cannot start a valid character, nor can a continuation byte.
  const std::size_t len = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
  if (len == 0 || start + len > text.size()) return Bad;
  // Keeps the lead byte's payload bits: the mask is 1F for length 2, 0F for 3 and 07 for 4.
  char32_t cp = lead & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) {
    const auto c = static_cast<unsigned char>(text[start + i]);
    if ((c & 0xC0) != 0x80) return Bad;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Refuses forms longer than needed: E0 80 80 decodes to 0, below the 0x800 that three bytes must
  // reach. Surrogates are refused too.
  constexpr char32_t Least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < Least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return Bad;
  at = start + len;
  return cp;
}

std::size_t CharCount(std::string_view utf8) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < utf8.size(); ++n) NextUtf8(utf8, at);
  return n;
}

std::string_view FirstChars(std::string_view utf8, std::size_t chars) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < chars && at < utf8.size(); ++n) NextUtf8(utf8, at);
  // The cut falls where a decoding step ended, never inside a valid character.
  return utf8.substr(0, at);
}

std::string Utf8ToCp437(std::string_view utf8, char missing) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const char32_t cp = NextUtf8(utf8, at);
    const auto b = UnicodeToCp437(cp);
    out += b ? static_cast<char>(*b) : missing;
  }
  return out;
}

char32_t FoldCase(char32_t cp) {
  if (cp >= U'a' && cp <= U'z') return cp - U'a' + U'A';
  // In this range capitals lie 0x20 lower; F7 is the division sign, not a letter. The capital of
  // FF lies outside the range, at U+0178.
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
  if (cp == 0xFF) return 0x178;
  return cp;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // Bytes that are no valid character compare as the bytes they are.
    const std::size_t si = i, sj = j;
    char32_t x = NextUtf8(a, i), y = NextUtf8(b, j);
    if (x == U'\uFFFD' && y == U'\uFFFD') {
      // Two different bad bytes both decode to U+FFFD, so the source bytes decide.
      if (a.substr(si, i - si) != b.substr(sj, j - sj)) return false;
    } else if (FoldCase(x) != FoldCase(y)) {
      return false;
    }
  }
  // If only one text is used up, it is a mere beginning of the other.
  return i == a.size() && j == b.size();
}

}  // namespace fq
