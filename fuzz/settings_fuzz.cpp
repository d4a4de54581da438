// The settings file reader: any bytes as fquill.cfg over the defaults.
#include <cstdint>
#include <memory>
#include <vector>

#include "console/memory_console.h"
#include "core/program.h"
#include "core/settings.h"
#include "invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto con = std::make_unique<fq::MemoryConsole>();
  auto p = std::make_unique<fq::Program>(*con);
  fq::SetDefaults(*p);
  fq::ApplySettingsBytes(*p, std::vector<std::uint8_t>(data, data + size));
  p->Song.FillLines(p->Song.LineCount);
  fq::fuzz::CheckSongAndView(*p);
  // The bytes written back read again to the same settings.
  const auto bytes = fq::SettingsBytes(*p);
  auto q = std::make_unique<fq::Program>(*con);
  fq::SetDefaults(*q);
  if (!fq::ApplySettingsBytes(*q, std::vector<std::uint8_t>(bytes.begin(), bytes.end())) ||
      fq::SettingsBytes(*q) != bytes)
    std::abort();
  return 0;
}
