#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fq {

struct Program;
struct ImportError;

// A text tab that could not be imported: what is wrong and at which line of the text. The
// key that closes the box is taken.
void ShowImportFault(Program& p, const ImportError& error);
// What an import left out, under a first line that says what was done ("Tab imported,
// but"); nothing when there are no notes. The key that closes the box is taken.
void ShowImportNotes(Program& p, std::string_view done, const std::vector<std::string>& notes);

}  // namespace fq
