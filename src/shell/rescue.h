#pragma once

#include <string>

namespace fq {

struct Program;

// When the song has unsaved changes, writes it in the song file format to a new file
// beside it named after the song with the extension .SAV (NONAME.SAV for an untitled
// song); when that name is taken, NAME-1.SAV, NAME-2.SAV and so on. Never replaces a file.
// Returns the name written, or nothing.
std::string WriteRescueFile(Program& p);

}  // namespace fq
