#pragma once

#include <cstdint>

namespace fq {

struct Program;

// Note, technique and character entry. Codes 0-29 are frets, 50 Space, 51 Backspace.
void EnterNote(Program& p, std::uint8_t code);
void AdvanceAfterNote(Program& p, std::uint8_t code);
void InsertPlainChar(Program& p, std::uint8_t ch);
// An entry that starts beyond the song makes the song reach the cursor (at most 3000).
void RaiseSongLengthToCursor(Program& p);

}  // namespace fq
