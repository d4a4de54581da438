#include "console/console.h"

namespace fq {

bool Console::KeyPressed() {
  if (Keys_.empty()) Fetch(false);
  return !Keys_.empty();
}

void Console::WaitForKey() {
  if (!Keys_.empty()) return;
  Fetch(false);
  if (!Keys_.empty()) return;
  Present();
  while (Keys_.empty()) Fetch(true);
}

std::uint8_t Console::ReadKey() {
  WaitForKey();
  std::uint8_t k = Keys_.front();
  Keys_.pop_front();
  return k;
}

}  // namespace fq
