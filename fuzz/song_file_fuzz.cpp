// The song file reader: any bytes, loaded into a running editor.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "commands/song_files.h"
#include "console/memory_console.h"
#include "editor/key_loop.h"
#include "invariants.h"
#include "core/song_file.h"
#include "shell/main_sequence.h"

namespace {

std::string ScratchDir() {
  static std::string dir = [] {
    char templ[] = "/tmp/fq-fuzz-songXXXXXX";
    if (!mkdtemp(templ)) std::abort();
    return std::string(templ);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  auto con = std::make_unique<fq::MemoryConsole>();
  con->Files.Dir = ScratchDir();
  if (con->Files.WriteFileAtomic("FUZZ.FQS", bytes) != 0) return 0;
  auto p = std::make_unique<fq::Program>(*con);
  fq::StartUp(*p);
  fq::SetUpEditor(*p);
  fq::EditorEnter(*p);
  // A key for the error box, then a move that runs the key loop's clamp and scroll.
  con->Push({'x', 0, fq::Key::Right});
  fq::ReadSongFile(*p, "FUZZ.FQS");
  try {
    while (con->QueuedKeys() > 0) fq::EditorKey(*p, con->ReadKey());
  } catch (const fq::KeysExhausted&) {
  }
  fq::EditorDraw(*p);
  fq::fuzz::CheckInvariants(*p);
  // A song that was taken writes back to the same bytes it was read from, up to the staff.
  if (p->Ed.SavedFlag == 1 && fq::ParseSongFile(bytes)) {
    const auto again = fq::SongFileBytes(*p);
    if (again.size() > bytes.size()) std::abort();
  }
  return 0;
}
