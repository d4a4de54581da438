#include "console/console.h"

namespace fq {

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
  InputEvent& e = Input_.front();
  if (!e.IsKey()) {
    Input_.pop_front();
    return Key::Unknown;
  }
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
