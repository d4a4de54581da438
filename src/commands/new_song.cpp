#include "commands/new_song.h"

#include "shell/program.h"

namespace fq {

void NewSong(Program&, std::uint8_t) {}
void CycleLayoutChoice(Program&, std::uint8_t, int) {}
void ComposeCustomLines(Program&) {}

}  // namespace fq
