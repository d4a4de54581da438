#include "shell/rescue.h"

#include <cerrno>

#include "core/program.h"
#include "core/song_file.h"

namespace fq {

std::string WriteRescueFile(Program& p) {
  if (p.Ed.SavedFlag == 1) return {};
  std::string base = p.SongName();
  if (const auto dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
  if (base.empty()) base = "NONAME";
  const auto bytes = SongFileBytes(p);
  for (int n = 0; n < 100; ++n) {
    const std::string name = (n == 0 ? base : base + "-" + std::to_string(n)) + ".SAV";
    if (name == p.SongName()) continue;
    const int e = p.Con.Files.WriteNewFile(name, bytes);
    if (e == 0) return name;
    if (e != EEXIST) return {};
  }
  return {};
}

}  // namespace fq
