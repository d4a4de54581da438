/*
 * Checks the code page 437 tables and the UTF-8 helpers built around them. The tests go from
 * single glyphs to whole strings, then to malformed input and to name comparison, which has to
 * work on accented letters and on bytes that are not UTF-8.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace fq {
namespace {

TEST(Cp437, GlyphsAreDistinctPrintableAndReversible) {
  std::set<char32_t> seen;
  // Starts at 1 because byte 0 maps to a space, as byte 32 does, and would fail the distinctness
  // check.
  for (int b = 1; b < 256; ++b) {
    char32_t cp = Cp437ToUnicode[b];
    EXPECT_TRUE(cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) << b;
    EXPECT_TRUE(seen.insert(cp).second) << b;
    EXPECT_EQ(UnicodeToCp437(cp), b) << b;
  }
  EXPECT_EQ(Cp437ToUnicode[0], U' ');
  EXPECT_EQ(UnicodeToCp437(U'\u0001'), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), std::nullopt);
}

TEST(Cp437, KnownGlyphsAsUtf8) {
  EXPECT_EQ(Cp437ToUtf8(std::string("\x01\x1f\x7f\xb3\xc4\xdb\xb0\xe1 ", 9)),
            "\u263A\u25BC\u2302\u2502\u2500\u2588\u2591\u00DF ");
  EXPECT_EQ(Cp437Utf8(0), " ");
  // Beta shares byte 0xE1 with the sharp s above, so the reverse lookup accepts more code points
  // than the table holds.
  EXPECT_EQ(UnicodeToCp437(U'\u03B2'), 0xE1);
}

}  // namespace
}  // namespace fq

namespace fq {
namespace {

TEST(Cp437, TextRoundTripsThroughUtf8AndWidthsCountCharacters) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Cp437ToUtf8(all);
  EXPECT_EQ(CharCount(utf8), 255u);
  EXPECT_EQ(Utf8ToCp437(utf8), all);
  // No control byte leaves: every byte of the UTF-8 form is printable or part of a
  // character beyond ASCII.
  for (char c : utf8) {
    // Where char is signed, bytes from 0x80 up are negative and would fail the comparison.
    const auto u = static_cast<unsigned char>(c);
    EXPECT_TRUE(u >= 0x20 && u != 0x7F) << int{u};
  }
  EXPECT_EQ(FirstChars("Caf\u00e9 \u00fcber", 4), "Caf\u00e9");
  EXPECT_EQ(FirstChars("ab", 5), "ab");
  EXPECT_EQ(CharCount("\u2502\u263a\u00e9x"), 4u);
}

TEST(Cp437, BrokenUtf8ReadsAsReplacementCharactersOneByteEach) {
  const struct {
    std::string_view Bytes;
    std::u32string Code;
  } cases[] = {
      {"\xc3", U"\uFFFD"},                                // cut short
      {"\xc3(", U"\uFFFD("},                              // not continued
      {"\xc0\xaf", U"\uFFFD\uFFFD"},                      // overlong
      {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},            // a surrogate
      {"\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xf0\x9f\x8e\xb8", U"\U0001F3B8"},
  };
  for (const auto& c : cases) {
    std::u32string got;
    // NextUtf8 advances the offset itself, so it must consume at least one byte even of broken
    // input or this loop never ends.
    for (std::size_t at = 0; at < c.Bytes.size();) got += NextUtf8(c.Bytes, at);
    EXPECT_EQ(got, c.Code);
  }
  // A character the code page lacks.
  EXPECT_EQ(Utf8ToCp437("a\U0001F3B8b"), "a?b");
}

TEST(Cp437, NamesCompareIgnoringCase) {
  EXPECT_TRUE(SameIgnoringCase("song.fqs", "SONG.FQS"));
  EXPECT_TRUE(SameIgnoringCase("caf\u00e9.fqs", "CAF\u00c9.FQS"));
  EXPECT_TRUE(SameIgnoringCase("\xff\xfe", "\xff\xfe"));
  // Both second bytes decode to U+FFFD, so comparing decoded text alone would wrongly match them.
  EXPECT_FALSE(SameIgnoringCase("\xff\xfe", "\xff\xfd"));
  EXPECT_FALSE(SameIgnoringCase("song.fqs", "SONG.FQ"));
  EXPECT_FALSE(SameIgnoringCase("cafe", "caf\u00e9"));
  // U+00F7 and U+00D7 lie 0x20 apart, just as U+00E9 and U+00C9 do, but are no case pair.
  EXPECT_FALSE(SameIgnoringCase("a\u00f7", "a\u00d7"));  // division and multiplication signs
}

}  // namespace
}  // namespace fq
