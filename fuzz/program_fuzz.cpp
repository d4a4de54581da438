// The whole program driven by a key stream: menus, dialogs, entry, files in a scratch
// directory. The song model's invariants are checked every time the editor waits, and at
// the end the history must take every step back and forward again to the same song.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "console/memory_console.h"
#include "editor/key_loop.h"
#include "invariants.h"
#include "shell/main_sequence.h"

namespace {

// Keys that mean something somewhere; a byte of the input picks one, so random input
// reaches the menus and dialogs often.
constexpr std::uint8_t Plain[] = {'0', '1', '5', '9', '!', '@', '(', ')', 'a', 'x', 'S', 'y',
                                  'n', 'c', 'v', 'p', 'g', 'l', '+', '-', ' ', 8,   13,  27,
                                  1,   2,   5,   6,   7,   11,  12,  14,  15,  16,  18,  19,
                                  20,  21,  22,  23,  '|', 3,   24,  25,  26};
// F5 plays (and the next key stops it), F6 and F7 write files.
constexpr std::uint8_t Extended[] = {72, 80, 75, 77, 71,  79,  73,  81,  82,  83, 115, 116,
                                     33, 24, 46, 45, 120, 125, 129, 255, 146, 63, 64,  65};

// Pastes: tabs that go in (a guitar riff, a bass riff, chords and a lyric with the strings,
// more strings than the staff has), tabs the import refuses, and text that is typed.
constexpr std::string_view Pastes[] = {
    "e|-0-3-|\nB|-1---|\nG|-0---|\nD|-2---|\nA|-3---|\nE|-----|\n",
    "G|-----|\nD|-2-4-|\nA|-----|\nE|-0---|\n",
    "  Am  G\r\ne|-0--3-|\r\nB|-1--0-|\r\nG|-2--0-|\r\n  la la\r\n",
    "e|--0--|\nB|--1--|\nG|--0-------|\n",
    "e|-0-|\nB|-1-|\nG|-0-|\n\ne|-0-|\nB|-1-|\nG|-0-|\nD|-2-|\n",
    "la la",
    "1|-1-|\n2|-2-|\n3|-3-|\n4|-4-|\n5|-5-|\n6|-6-|\n7|-7-|\n8|-8-|\n",
};

std::string ScratchDir() {
  static std::string dir = [] {
    char templ[] = "/tmp/fq-fuzz-programXXXXXX";
    if (!mkdtemp(templ)) std::abort();
    return std::string(templ);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string dir = ScratchDir();
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    std::filesystem::remove_all(entry.path());

  auto con = std::make_unique<fq::MemoryConsole>();
  con->Files.Dir = dir;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = data[i];
    if (b < 0xC0) {
      con->Push(Plain[b % sizeof Plain]);
    } else if (b < 0xE0) {
      con->PushExtended(Extended[b % sizeof Extended]);
    } else if (b < 0xF8) {
      // Shift, Alt or Ctrl with the extended key the next byte picks: marks and the
      // clipboard keys.
      if (i + 1 < size)
        con->PushExtended(Extended[data[++i] % sizeof Extended],
                          static_cast<std::uint8_t>((b - 0xE0) & 7));
    } else if (b == 0xFF) {
      if (i + 1 < size)
        con->PushInput(fq::InputEvent::OfPaste(std::string(Pastes[data[++i] % std::size(Pastes)])));
    } else if (i + 1 < size) {
      con->Push(data[++i]);  // any byte as it is
    }
  }
  auto p = std::make_unique<fq::Program>(*con);
  fq::StartUp(*p);
  fq::SetUpEditor(*p);
  try {
    fq::EditorEnter(*p);
    do fq::fuzz::CheckInvariants(*p);
    while (fq::EditorStep(*p));
  } catch (const fq::KeysExhausted&) {
  }
  fq::fuzz::CheckUndoRedo(*p);
  return 0;
}
