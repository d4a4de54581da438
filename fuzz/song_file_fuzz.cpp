// The song file reader: any bytes taken into a program's song.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "console/memory_console.h"
#include "core/program.h"
#include "core/song_file.h"
#include "invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  auto con = std::make_unique<fq::MemoryConsole>();
  auto p = std::make_unique<fq::Program>(*con);
  p->Song.FillLines(p->Song.LineCount);
  const bool taken = fq::TakeSongFile(*p, bytes);
  if (taken != fq::ParseSongFile(bytes).has_value()) std::abort();
  fq::fuzz::CheckSongAndView(*p);
  // A song that was taken writes back to no more bytes than it was read from.
  if (taken && fq::SongFileBytes(*p).size() > bytes.size()) std::abort();
  return 0;
}
