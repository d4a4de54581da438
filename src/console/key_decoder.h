#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

namespace fq {

// Turns the bytes a terminal sends into the input the program reads: keys (a character
// byte, or an extended code, with the Shift/Alt/Ctrl the terminal reported), mouse
// reports and bracketed pastes. Pure: the bytes go in with the time they arrived
// (milliseconds on any steady clock) and events come out, so it is tested with tables
// of byte strings.
//
// Bytes that can still begin a longer sequence (a lone Esc, "Esc O", a partial CSI or a
// partial UTF-8 character) wait for up to EscTimeoutMs after the last byte; then they
// are taken as they stand: Esc alone is the Esc key, "Esc O" is Alt-O.
//
// A bracketed paste (CSI 200~ .. CSI 201~) is one Paste event with the bytes between as
// they came. It ends at CSI 201~, or, for a terminal that never sends it, once no byte
// has come for PasteTimeoutMs; what follows is read as keys again. Only the first
// MaxPasteBytes are kept; the rest, up to the paste's end, is dropped.
class KeyDecoder {
 public:
  static constexpr int EscTimeoutMs = 50;
  static constexpr int PasteTimeoutMs = 1000;
  static constexpr std::size_t MaxPasteBytes = std::size_t{4} << 20;

  void Feed(std::string_view bytes, std::int64_t nowMs);
  // Settles waiting bytes whose time is up.
  void Poll(std::int64_t nowMs);
  // Settles waiting bytes now.
  void Flush();
  // Milliseconds until Poll would settle the waiting bytes; -1 when nothing waits.
  int WaitMs(std::int64_t nowMs) const;

  // The input decoded so far, handed over once.
  std::vector<InputEvent> Take();

 private:
  void Decode(bool settle);
  std::size_t DecodeOne(std::string_view b, bool settle);
  std::size_t DecodeCsi(std::string_view b, bool settle);
  std::size_t DecodeSs3(std::string_view b, bool settle);
  std::size_t DecodePaste(std::string_view b, bool settle);
  void Emit(KeyPress k) { Out_.push_back(InputEvent::Of(k)); }
  void Char(std::uint8_t c) { Emit(CharKey(c)); }

  std::string Pending_;
  std::int64_t LastMs_ = 0;
  bool SkipCsi_ = false;
  bool InPaste_ = false;
  std::string Paste_;
  std::vector<InputEvent> Out_;
};

}  // namespace fq
