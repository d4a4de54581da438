// The UTF-8 readers: any bytes, as a name read from a directory or a text to show. The
// first byte splits the input into two texts for the name comparison.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/cp437.h"

namespace {

[[noreturn]] void Fail() {
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  // Every character read moves on by one to four bytes and is a code point.
  std::size_t chars = 0;
  for (std::size_t at = 0; at < all.size(); ++chars) {
    const std::size_t before = at;
    const char32_t c = fq::NextUtf8(all, at);
    if (at <= before || at - before > 4 || c > 0x10FFFF) Fail();
  }
  if (fq::CharCount(all) != chars) Fail();
  // A prefix of whole characters, never longer than asked.
  const std::string_view first = fq::FirstChars(all, chars / 2);
  if (all.substr(0, first.size()) != first || fq::CharCount(first) != chars / 2) Fail();
  // Each character becomes one byte of the screen; the screen's bytes come back whole.
  const std::string cells = fq::Utf8ToCp437(all);
  if (cells.size() != chars) Fail();
  std::string nonZero;
  for (char c : all)
    if (c != 0) nonZero += c;
  if (fq::Utf8ToCp437(fq::Cp437ToUtf8(nonZero)) != nonZero) Fail();
  // The comparison of names ignores case only: the same, either way round.
  if (!all.empty()) {
    const std::size_t cut = std::min<std::size_t>(data[0], all.size() - 1);
    const std::string_view a = all.substr(1, cut), b = all.substr(1 + cut);
    if (fq::SameIgnoringCase(a, b) != fq::SameIgnoringCase(b, a)) Fail();
    if (!fq::SameIgnoringCase(a, a)) Fail();
  }
  return 0;
}
