// The settings file reader: any bytes as fquill.cfg, then the editor's first screen.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "console/memory_console.h"
#include "editor/key_loop.h"
#include "invariants.h"
#include "commands/settings_file.h"
#include "core/settings.h"
#include "shell/main_sequence.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto con = std::make_unique<fq::MemoryConsole>();
  auto p = std::make_unique<fq::Program>(*con);
  fq::StartUp(*p);
  fq::LoadSettings(*p);
  fq::ApplySettingsBytes(*p, std::vector<std::uint8_t>(data, data + size));
  p->Song.FillLines(p->Song.LineCount);
  fq::EditorEnter(*p);
  fq::EditorDraw(*p);
  fq::fuzz::CheckInvariants(*p);
  return 0;
}
