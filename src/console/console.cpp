#include "console/console.h"

#include <string_view>
#include <vector>

#include "console/key_decoder.h"

namespace fq {

namespace {

// The most of a paste a byte reader gets as typed keys: more than a whole staff holds.
constexpr std::size_t MaxTypedPaste = 64 * 1024;

// The keys a paste's text would have been typed as had the terminal not bracketed it; a
// paste with no keys in it reads as one unknown key.
std::vector<InputEvent> PastedKeys(std::string_view text) {
  KeyDecoder d;
  d.Feed(text.substr(0, MaxTypedPaste), 0);
  d.Flush();
  std::vector<InputEvent> keys = d.Take();
  std::erase_if(keys, [](const InputEvent& k) { return !k.IsKey(); });
  if (keys.empty()) keys.push_back(InputEvent::Of(ExtendedKey(Key::Unknown)));
  return keys;
}

}  // namespace

void Console::TypeOutPaste(std::string_view text) {
  const std::vector<InputEvent> keys = PastedKeys(text);
  Input_.insert(Input_.begin(), keys.begin(), keys.end());
}

bool Console::KeyPressed() {
  if (Input_.empty()) Fetch(false);
  return !Input_.empty();
}

void Console::WaitForKey() {
  if (!Input_.empty()) return;
  Fetch(false);
  if (!Input_.empty()) return;
  Present();
  while (Input_.empty()) Fetch(true);
}

bool Console::WaitForKeyFor(int timeoutMs) {
  if (!Input_.empty()) return true;
  Fetch(false);
  if (!Input_.empty()) return true;
  Present();
  FetchFor(timeoutMs);
  return !Input_.empty();
}

InputEvent Console::ReadInput() {
  WaitForKey();
  InputEvent e = std::move(Input_.front());
  Input_.pop_front();
  if (HalfRead_) {
    // The extended key's 0 went to a byte reader; what is left of it is its code.
    HalfRead_ = false;
    e.Key = CharKey(e.Key.Code);
  }
  return e;
}

std::uint8_t Console::ReadKey() {
  WaitForKey();
  if (Input_.front().Kind == InputEvent::Type::Paste) {
    const InputEvent paste = std::move(Input_.front());
    Input_.pop_front();
    TypeOutPaste(paste.Paste);
  }
  InputEvent& e = Input_.front();
  // A mouse report is an unknown extended key: never a character typed into the staff.
  if (!e.IsKey()) e = InputEvent::Of(ExtendedKey(Key::Unknown));
  if (e.Key.IsExtended() && !HalfRead_) {
    HalfRead_ = true;
    return Key::Extended;
  }
  const std::uint8_t b = HalfRead_ ? e.Key.Code : e.Key.Char;
  HalfRead_ = false;
  Input_.pop_front();
  return b;
}

void Console::QueueByte(std::uint8_t b) {
  if (PendingZero_) {
    PendingZero_ = false;
    QueueInput(InputEvent::Of(ExtendedKey(b)));
  } else if (b == Key::Extended) {
    PendingZero_ = true;
  } else {
    QueueInput(InputEvent::Of(CharKey(b)));
  }
}

}  // namespace fq
