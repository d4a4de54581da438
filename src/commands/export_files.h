#pragma once

#include <string_view>

#include "core/song_export.h"

namespace fq {

struct Program;

// F6 and F7: writes the song as NAME.MID or NAME.MUSICXML beside the song file, then a
// message box names the file written, or the file and why it was not written.
void ExportSongFile(Program& p, ExportKind kind);

// Why a write failed, in at most 20 characters (a line of a message box).
std::string_view WriteFaultText(int error);

}  // namespace fq
