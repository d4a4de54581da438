#include "console/key_decoder.h"

#include <algorithm>

#include "console/cp437.h"
#include "console/keys.h"

namespace fq {

namespace {

constexpr char Esc = '\x1b';
constexpr std::size_t MaxSequence = 32;

// PC scan codes of Alt with a letter, a to z.
constexpr std::uint8_t AltLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

constexpr std::uint8_t AltDigit(char d) {
  return d == '0' ? Key::Alt0 : static_cast<std::uint8_t>(Key::Alt1 + (d - '1'));
}

bool IsLetter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}
bool IsParam(unsigned char c) {
  return c >= 0x20 && c <= 0x3F;
}
bool IsFinal(unsigned char c) {
  return c >= 0x40 && c <= 0x7E;
}

// Extended codes of the keys with Ctrl held, from the PC table.
constexpr std::uint8_t CtrlCodes[][2] = {
    {Key::Left, Key::CtrlLeft},
    {Key::Right, Key::CtrlRight},
    {Key::Home, 119},
    {Key::End, 117},
    {Key::PgUp, 132},
    {Key::PgDn, 118},
    {Key::Up, 141},
    {Key::Down, 145},
    {Key::Ins, 146},
    {Key::Del, 147},
};

std::uint8_t WithCtrl(std::uint8_t code) {
  for (const auto& c : CtrlCodes)
    if (c[0] == code) return c[1];
  return Key::Unknown;
}

// Applies an xterm modifier parameter (1 none, then 1 + shift 1 | alt 2 | ctrl 4 | meta 8).
// Shift reads as the plain key, as on a PC; Alt or Meta with a cursor key reads as unknown.
std::uint8_t Modified(std::uint8_t code, int mod) {
  if (code == Key::Unknown || mod < 1 || mod > 16) return Key::Unknown;
  int bits = mod - 1;
  if (bits & (2 | 8)) return Key::Unknown;
  return (bits & 4) ? WithCtrl(code) : code;
}

// Splits "n;m" parameters; false when they hold anything but digits and semicolons.
bool Params(std::string_view p, std::vector<int>& out) {
  out.assign(1, -1);
  for (char c : p) {
    if (c == ';') {
      out.push_back(-1);
    } else if (IsDigit(static_cast<unsigned char>(c))) {
      int& v = out.back();
      v = std::min((v < 0 ? 0 : v) * 10 + (c - '0'), 10000);
    } else {
      return false;
    }
  }
  if (p.empty()) out.clear();
  return true;
}

// The modifier of a letter-final sequence: "1;5C", the older "5C", or none.
int LetterModifier(const std::vector<int>& p) {
  if (p.empty()) return 1;
  if (p.size() == 1) return p[0] < 0 ? 1 : p[0];
  if (p.size() == 2) return p[1] < 0 ? 1 : p[1];
  return 0;
}

std::uint8_t CursorLetter(char c) {
  switch (c) {
    case 'A':
      return Key::Up;
    case 'B':
      return Key::Down;
    case 'C':
      return Key::Right;
    case 'D':
      return Key::Left;
    case 'H':
      return Key::Home;
    case 'F':
      return Key::End;
    default:
      return Key::Unknown;
  }
}

std::uint8_t TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return Key::Home;
    case 2:
      return Key::Ins;
    case 3:
      return Key::Del;
    case 4:
    case 8:
      return Key::End;
    case 5:
      return Key::PgUp;
    case 6:
      return Key::PgDn;
    default:
      return Key::Unknown;
  }
}

// Length of a UTF-8 character from its lead byte; 0 for a byte that cannot lead one.
std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Reads the UTF-8 character at the start of b. Returns the bytes it takes, 0 when it
// is incomplete and may still be completed; sets cp to the code point, or -1 when the
// bytes are not a valid character.
std::size_t ReadUtf8(std::string_view b, bool settle, long& cp) {
  cp = -1;
  auto lead = static_cast<unsigned char>(b[0]);
  std::size_t len = Utf8Length(lead);
  if (len == 0) return 1;
  long v = lead & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) {
    if (i >= b.size()) return settle ? b.size() : 0;
    auto c = static_cast<unsigned char>(b[i]);
    if ((c & 0xC0) != 0x80) return i;
    v = (v << 6) | (c & 0x3F);
  }
  constexpr long Least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (v >= Least[len] && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) cp = v;
  return len;
}

}  // namespace

void KeyDecoder::Extended(std::uint8_t code) {
  Out_.push_back(Key::Extended);
  Out_.push_back(code);
}

void KeyDecoder::Feed(std::string_view bytes, std::int64_t now_ms) {
  Poll(now_ms);
  if (bytes.empty()) return;
  Pending_.append(bytes);
  LastMs_ = now_ms;
  Decode(false);
}

void KeyDecoder::Poll(std::int64_t now_ms) {
  if (!Pending_.empty() && now_ms - LastMs_ >= EscTimeoutMs) Flush();
}

void KeyDecoder::Flush() {
  Decode(true);
}

int KeyDecoder::WaitMs(std::int64_t now_ms) const {
  if (Pending_.empty()) return -1;
  return static_cast<int>(
      std::clamp<std::int64_t>(LastMs_ + EscTimeoutMs - now_ms, 0, EscTimeoutMs));
}

std::vector<std::uint8_t> KeyDecoder::Take() {
  std::vector<std::uint8_t> keys;
  keys.swap(Out_);
  return keys;
}

void KeyDecoder::Decode(bool settle) {
  std::size_t pos = 0;
  while (pos < Pending_.size()) {
    std::size_t used = DecodeOne(std::string_view(Pending_).substr(pos), settle);
    if (used == 0) break;
    pos += used;
  }
  Pending_.erase(0, pos);
}

// Decodes the key at the start of b and returns the bytes it takes, or 0 when b may be
// the start of a longer sequence that has not fully arrived. With settle set, never 0.
std::size_t KeyDecoder::DecodeOne(std::string_view b, bool settle) {
  auto c = static_cast<unsigned char>(b[0]);
  if (SkipCsi_) {
    if (IsParam(c)) return 1;
    SkipCsi_ = false;
    if (IsFinal(c)) return 1;
  }
  if (c >= 0x80) {
    long cp;
    std::size_t used = ReadUtf8(b, settle, cp);
    if (used == 0) return 0;
    // Glyphs of the control range are not typed: they would read as control keys.
    if (cp >= 0) {
      auto byte = UnicodeToCp437(static_cast<char32_t>(cp));
      if (byte && *byte >= 0x80) Out_.push_back(*byte);
    }
    return used;
  }
  if (c != Esc) {
    if (c == 127 || c == 8) {
      Out_.push_back(Key::Backspace);
    } else if (c == '\r' || c == '\n') {
      Out_.push_back(Key::Enter);
    } else if (c == 0) {
      Extended(Key::Unknown);  // a zero byte would read as the start of an extended key
    } else {
      Out_.push_back(c);
    }
    return 1;
  }
  if (b.size() == 1) {
    if (!settle) return 0;
    Out_.push_back(Key::Esc);
    return 1;
  }
  auto d = static_cast<unsigned char>(b[1]);
  if (d == '[') return DecodeCsi(b, settle);
  if (d == 'O') return DecodeSs3(b, settle);
  if (d == Esc) {
    Out_.push_back(Key::Esc);
    return 1;
  }
  if (IsLetter(d)) {
    Extended(AltLetter[(d | 0x20) - 'a']);
    return 2;
  }
  if (IsDigit(d)) {
    Extended(AltDigit(static_cast<char>(d)));
    return 2;
  }
  if (d >= 0x80) {
    long cp;
    std::size_t used = ReadUtf8(b.substr(1), settle, cp);
    if (used == 0) return 0;
    Extended(Key::Unknown);
    return 1 + used;
  }
  Extended(Key::Unknown);
  return 2;
}

std::size_t KeyDecoder::DecodeCsi(std::string_view b, bool settle) {
  // The Linux console's F1-F5: Esc [ [ A .. Esc [ [ E.
  if (b.size() >= 3 && b[2] == '[') {
    if (b.size() == 3 && !settle) return 0;
    Extended(Key::Unknown);
    return b.size() > 3 && IsFinal(static_cast<unsigned char>(b[3])) ? 4 : 3;
  }
  std::size_t i = 2;
  while (i < b.size() && IsParam(static_cast<unsigned char>(b[i]))) {
    if (++i == MaxSequence) {
      // Too long for any key: the rest up to its final byte is skipped as it comes.
      Extended(Key::Unknown);
      SkipCsi_ = true;
      return i;
    }
  }
  if (i == b.size()) {
    if (!settle) return 0;
    Extended(Key::Unknown);
    return i;
  }
  auto fin = static_cast<unsigned char>(b[i]);
  if (!IsFinal(fin)) {
    // Broken off by a byte that does not belong: that byte starts the next key.
    Extended(Key::Unknown);
    return i;
  }
  std::vector<int> p;
  std::uint8_t code = Key::Unknown;
  if (Params(b.substr(2, i - 2), p)) {
    if (fin == '~' || fin == '^' || fin == '$' || fin == '@') {
      // VT and rxvt editing keys; rxvt marks Ctrl with '^', Shift with '$'.
      int mod = p.size() >= 2 && p[1] > 0 ? p[1] : 1;
      if (fin == '^') mod = 5;
      if (fin == '$') mod = 2;
      if (fin == '@') mod = 6;
      if (!p.empty() && p.size() <= 2) code = Modified(TildeKey(p[0]), mod);
    } else if (fin >= 'a' && fin <= 'd') {
      if (p.empty()) code = CursorLetter(static_cast<char>(fin - 'a' + 'A'));  // rxvt Shift
    } else if (fin == 'Z') {
      if (p.empty()) code = 15;  // Shift-Tab
    } else {
      code = Modified(CursorLetter(static_cast<char>(fin)), LetterModifier(p));
    }
  }
  Extended(code);
  return i + 1;
}

std::size_t KeyDecoder::DecodeSs3(std::string_view b, bool settle) {
  if (b.size() == 2) {
    // Esc O then silence is Alt-O; the same two bytes begin every SS3 key.
    if (!settle) return 0;
    Extended(AltLetter['o' - 'a']);
    return 2;
  }
  std::size_t i = 2;
  while (i < b.size() && i < MaxSequence &&
         (IsDigit(static_cast<unsigned char>(b[i])) || b[i] == ';'))
    ++i;
  if (i == b.size()) {
    if (!settle) return 0;
    Extended(Key::Unknown);
    return i;
  }
  auto fin = static_cast<unsigned char>(b[i]);
  if (!IsFinal(fin)) {
    if (i == 2) {
      Extended(AltLetter['o' - 'a']);
      return 2;
    }
    Extended(Key::Unknown);
    return i;
  }
  std::vector<int> p;
  Params(b.substr(2, i - 2), p);
  static constexpr std::string_view Keypad = "*+,-./0123456789";
  if (fin >= 'j' && fin <= 'y') {
    Out_.push_back(static_cast<std::uint8_t>(Keypad[fin - 'j']));
  } else if (fin == 'M') {
    Out_.push_back(Key::Enter);
  } else if (fin == 'X') {
    Out_.push_back('=');
  } else if (fin >= 'a' && fin <= 'd') {
    // rxvt sends Ctrl with the cursor keys as Esc O a .. Esc O d.
    Extended(p.empty() ? WithCtrl(CursorLetter(static_cast<char>(fin - 'a' + 'A'))) : Key::Unknown);
  } else {
    Extended(Modified(CursorLetter(static_cast<char>(fin)), LetterModifier(p)));
  }
  return i + 1;
}

}  // namespace fq
