#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fq {

// Turns the bytes a terminal sends into the keys the program reads: one byte, or 0 and
// an extended code. Pure: the bytes go in with the time they arrived (milliseconds on
// any steady clock) and keys come out, so it is tested with tables of byte strings.
//
// Bytes that can still begin a longer sequence (a lone Esc, "Esc O", a partial CSI or a
// partial UTF-8 character) wait for up to EscTimeoutMs after the last byte; then they
// are taken as they stand: Esc alone is the Esc key, "Esc O" is Alt-O.
class KeyDecoder {
 public:
  static constexpr int EscTimeoutMs = 50;

  void Feed(std::string_view bytes, std::int64_t now_ms);
  // Settles waiting bytes whose time is up.
  void Poll(std::int64_t now_ms);
  // Settles waiting bytes now.
  void Flush();
  // Milliseconds until Poll would settle the waiting bytes; -1 when nothing waits.
  int WaitMs(std::int64_t now_ms) const;

  // The keys decoded so far, handed over once.
  std::vector<std::uint8_t> Take();

 private:
  void Decode(bool settle);
  std::size_t DecodeOne(std::string_view b, bool settle);
  std::size_t DecodeCsi(std::string_view b, bool settle);
  std::size_t DecodeSs3(std::string_view b, bool settle);
  void Extended(std::uint8_t code);

  std::string Pending_;
  std::int64_t LastMs_ = 0;
  bool SkipCsi_ = false;
  std::vector<std::uint8_t> Out_;
};

}  // namespace fq
