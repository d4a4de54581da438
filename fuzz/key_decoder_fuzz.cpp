// The terminal key decoder: any bytes, split into reads at times taken from the input.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"

namespace {

[[noreturn]] void Fail() {
  std::abort();
}

// What every event the decoder hands out must be.
void Check(const fq::InputEvent& e) {
  using fq::InputEvent;
  constexpr int AllMods = fq::Mod::Shift | fq::Mod::Alt | fq::Mod::Ctrl;
  switch (e.Kind) {
    case InputEvent::Type::Key:
      // A character, or an extended code; never the 0 that would begin one.
      if (e.Key.Char != 0 && (e.Key.Code != 0 || e.Key.Mods != 0)) Fail();
      if (e.Key.Char == 0 && e.Key.Code == 0) Fail();
      if (e.Key.Mods & ~AllMods) Fail();
      if (e.Mouse != fq::MouseEvent{} || !e.Paste.empty()) Fail();
      break;
    case InputEvent::Type::Mouse:
      if (e.Mouse.Col < 1 || e.Mouse.Row < 1 || e.Mouse.Col > 10000 || e.Mouse.Row > 10000) Fail();
      if (e.Mouse.Button & ~(3 | 64 | 128)) Fail();
      if (e.Mouse.Mods & ~AllMods) Fail();
      break;
    case InputEvent::Type::Paste:
      if (e.Paste.size() > fq::KeyDecoder::MaxPasteBytes) Fail();
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fq::KeyDecoder decoder;
  std::int64_t now = 0;
  std::size_t i = 0;
  std::size_t events = 0;
  std::size_t pasted = 0;
  auto take = [&] {
    for (const fq::InputEvent& e : decoder.Take()) {
      Check(e);
      ++events;
      pasted += e.Paste.size();
    }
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
    const int wait = decoder.WaitMs(now);
    if (wait < -1 || wait > std::max(fq::KeyDecoder::EscTimeoutMs, fq::KeyDecoder::PasteTimeoutMs))
      Fail();
  }
  decoder.Flush();
  take();
  // Everything settled; nothing comes from nowhere: each event, and each pasted byte,
  // stands for bytes that came in.
  if (decoder.WaitMs(now) != -1) Fail();
  if (events + pasted > size) Fail();
  return 0;
}
