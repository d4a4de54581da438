/*
 * Answers the memory query from sysinfo() alone, with 0 on failure, and ends the process on a
 * blocking wait for a key.
 */
#include "console/headless_console.h"

#include <sys/sysinfo.h>

#include <cstdio>
#include <cstdlib>

namespace fq {

std::uint64_t HeadlessConsole::FreeMemory() {
  struct sysinfo info {};
  if (sysinfo(&info) == 0) return static_cast<std::uint64_t>(info.freeram) * info.mem_unit;
  return 0;
}

void HeadlessConsole::Fetch(bool block) {
  if (!block) return;
  std::fputs("fretquill: waited for a key without a terminal\n", stderr);
  std::abort();
}

}  // namespace fq
