#include "console/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace fq {
namespace {

TEST(Cp437, GlyphsAreDistinctPrintableAndReversible) {
  std::set<char32_t> seen;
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
  EXPECT_EQ(UnicodeToCp437(U'\u03B2'), 0xE1);
}

}  // namespace
}  // namespace fq
