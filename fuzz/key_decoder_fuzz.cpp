// The terminal key decoder: any bytes, split into reads at times taken from the input.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fq::KeyDecoder decoder;
  std::int64_t now = 0;
  std::size_t i = 0;
  std::vector<std::uint8_t> keys;
  auto take = [&] {
    for (auto k : decoder.Take()) keys.push_back(k);
  };
  while (i < size) {
    // One control byte: the low nibble is the length of the next read, the high one the
    // time that passes before it.
    const std::uint8_t ctl = data[i++];
    now += (ctl >> 4) * 7;
    decoder.Poll(now);
    take();
    const std::size_t n = std::min<std::size_t>(ctl & 15, size - i);
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + i), n), now);
    take();
    i += n;
    if (decoder.WaitMs(now) > fq::KeyDecoder::EscTimeoutMs) std::abort();
  }
  decoder.Flush();
  take();
  // Every key is one byte, or 0 and an extended code: the stream must never end on a 0.
  for (std::size_t k = 0; k < keys.size(); ++k)
    if (keys[k] == 0 && ++k >= keys.size()) std::abort();
  return 0;
}
