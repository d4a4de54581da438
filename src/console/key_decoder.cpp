#include "console/key_decoder.h"

#include <algorithm>

#include "console/cp437.h"

namespace fq {

namespace {

constexpr char Esc = '\x1b';
constexpr std::size_t MaxSequence = 32;
constexpr std::string_view PasteEnd = "\x1b[201~";
constexpr int PasteStartParam = 200;
constexpr int PasteEndParam = 201;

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
    {Key::Left, Key::CtrlLeft}, {Key::Right, Key::CtrlRight}, {Key::Home, Key::CtrlHome},
    {Key::End, Key::CtrlEnd},   {Key::PgUp, Key::CtrlPgUp},   {Key::PgDn, Key::CtrlPgDn},
    {Key::Up, Key::CtrlUp},     {Key::Down, Key::CtrlDown},   {Key::Ins, Key::CtrlIns},
    {Key::Del, Key::CtrlDel},
};

std::uint8_t WithCtrl(std::uint8_t code) {
  for (const auto& c : CtrlCodes)
    if (c[0] == code) return c[1];
  return Key::Unknown;
}

// F1..F12 plain, with Shift, with Ctrl and with Alt, as the PC numbers them.
constexpr std::uint8_t FunctionCodes[4][12] = {
    {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134},
    {84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 135, 136},
    {94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 137, 138},
    {104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 139, 140},
};

// The function key (0 for F1) whose plain code this is, or -1.
int FunctionIndex(std::uint8_t code) {
  const auto* plain = FunctionCodes[0];
  const auto* at = std::find(plain, plain + 12, code);
  return at == plain + 12 ? -1 : static_cast<int>(at - plain);
}

// A key with the modifiers held. Shift and Alt keep the key's code (Shift-Right is still
// Right, Alt-Ins still Ins) and Ctrl gives the PC's Ctrl code, so a reader that knows
// nothing of Mods acts as on a PC; function keys take the PC's own code for each
// modifier, Alt before Ctrl before Shift.
KeyPress Press(std::uint8_t code, std::uint8_t mods) {
  if (code == Key::Unknown) return ExtendedKey(Key::Unknown);
  if (int f = FunctionIndex(code); f >= 0) {
    int row = (mods & Mod::Alt) ? 3 : (mods & Mod::Ctrl) ? 2 : (mods & Mod::Shift) ? 1 : 0;
    return ExtendedKey(FunctionCodes[row][f], mods);
  }
  if (mods & Mod::Ctrl) code = WithCtrl(code);
  return code == Key::Unknown ? ExtendedKey(Key::Unknown) : ExtendedKey(code, mods);
}

// An xterm modifier parameter (1 + Shift 1 | Alt 2 | Ctrl 4 | Meta 8) as Mods, Meta
// read as Alt; -1 when it is not one.
int ModsOf(int param) {
  if (param < 1 || param > 16) return -1;
  const int bits = param - 1;
  return ((bits & 1) ? Mod::Shift : 0) | ((bits & (2 | 8)) ? Mod::Alt : 0) |
         ((bits & 4) ? Mod::Ctrl : 0);
}

KeyPress Modified(std::uint8_t code, int param, std::uint8_t implied = 0) {
  const int mods = ModsOf(param);
  if (mods < 0) return ExtendedKey(Key::Unknown);
  return Press(code, static_cast<std::uint8_t>(mods | implied));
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
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return Key::F(c - 'P' + 1);
    default:
      return Key::Unknown;
  }
}

// The keys of "CSI n ~": VT editing keys, F1-F12 (xterm 15-24, VT220 and rxvt 11-14),
// and rxvt's Shift-F3..Shift-F10 on the numbers a VT gives F13-F20.
struct TildeKey {
  int N;
  std::uint8_t Code;
  std::uint8_t Mods;
};
constexpr TildeKey TildeKeys[] = {
    {1, Key::Home, 0},
    {2, Key::Ins, 0},
    {3, Key::Del, 0},
    {4, Key::End, 0},
    {5, Key::PgUp, 0},
    {6, Key::PgDn, 0},
    {7, Key::Home, 0},
    {8, Key::End, 0},
    {11, Key::F(1), 0},
    {12, Key::F(2), 0},
    {13, Key::F(3), 0},
    {14, Key::F(4), 0},
    {15, Key::F(5), 0},
    {17, Key::F(6), 0},
    {18, Key::F(7), 0},
    {19, Key::F(8), 0},
    {20, Key::F(9), 0},
    {21, Key::F(10), 0},
    {23, Key::F(11), 0},
    {24, Key::F(12), 0},
    {25, Key::F(3), Mod::Shift},
    {26, Key::F(4), Mod::Shift},
    {28, Key::F(5), Mod::Shift},
    {29, Key::F(6), Mod::Shift},
    {31, Key::F(7), Mod::Shift},
    {32, Key::F(8), Mod::Shift},
    {33, Key::F(9), Mod::Shift},
    {34, Key::F(10), Mod::Shift},
};

TildeKey FindTilde(int n) {
  for (const TildeKey& t : TildeKeys)
    if (t.N == n) return t;
  return {n, Key::Unknown, 0};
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

// An SGR mouse report's parameters "b;x;y" (after the '<'); false when malformed.
bool SgrMouse(std::string_view params, bool press, MouseEvent& m) {
  std::vector<int> p;
  if (!Params(params, p) || p.size() != 3 || p[0] < 0 || p[1] < 1 || p[2] < 1) return false;
  const int b = p[0];
  m.Col = p[1];
  m.Row = p[2];
  m.Button = b & (3 | 64 | 128);
  m.Press = press;
  m.Motion = (b & 32) != 0;
  m.Mods = static_cast<std::uint8_t>(((b & 4) ? Mod::Shift : 0) | ((b & 8) ? Mod::Alt : 0) |
                                     ((b & 16) ? Mod::Ctrl : 0));
  return true;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::int64_t nowMs) {
  Poll(nowMs);
  if (bytes.empty()) return;
  Pending_.append(bytes);
  LastMs_ = nowMs;
  Decode(false);
}

void KeyDecoder::Poll(std::int64_t nowMs) {
  if (InPaste_ ? nowMs - LastMs_ >= PasteTimeoutMs
               : !Pending_.empty() && nowMs - LastMs_ >= EscTimeoutMs)
    Flush();
}

void KeyDecoder::Flush() {
  Decode(true);
}

int KeyDecoder::WaitMs(std::int64_t nowMs) const {
  if (!InPaste_ && Pending_.empty()) return -1;
  const int limit = InPaste_ ? PasteTimeoutMs : EscTimeoutMs;
  return static_cast<int>(std::clamp<std::int64_t>(LastMs_ + limit - nowMs, 0, limit));
}

std::vector<InputEvent> KeyDecoder::Take() {
  std::vector<InputEvent> events;
  events.swap(Out_);
  return events;
}

void KeyDecoder::Decode(bool settle) {
  std::size_t pos = 0;
  // A paste can stay open after its bytes are all taken: settling ends it.
  while (pos < Pending_.size() || (settle && InPaste_)) {
    std::string_view rest = std::string_view(Pending_).substr(pos);
    std::size_t used = InPaste_ ? DecodePaste(rest, settle) : DecodeOne(rest, settle);
    if (used == 0 && !(settle && InPaste_)) break;
    pos += used;
  }
  Pending_.erase(0, pos);
}

// Takes the bytes of an open paste from the start of b, up to and with its end, and
// returns how many it took. A tail that may begin the end waits for more, unless settle.
std::size_t KeyDecoder::DecodePaste(std::string_view b, bool settle) {
  auto keep = [this](std::string_view text) {
    Paste_.append(text.substr(0, MaxPasteBytes - std::min(MaxPasteBytes, Paste_.size())));
  };
  auto end = [this] {
    InPaste_ = false;
    Out_.push_back(InputEvent::OfPaste(std::move(Paste_)));
    Paste_.clear();
  };
  if (std::size_t at = b.find(PasteEnd); at != std::string_view::npos) {
    keep(b.substr(0, at));
    end();
    return at + PasteEnd.size();
  }
  std::size_t take = b.size();
  if (!settle) {
    for (std::size_t n = std::min(b.size(), PasteEnd.size() - 1); n > 0; --n) {
      if (PasteEnd.starts_with(b.substr(b.size() - n))) {
        take = b.size() - n;
        break;
      }
    }
  }
  keep(b.substr(0, take));
  if (settle) end();
  return take;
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
      if (byte && *byte >= 0x80) Char(*byte);
    }
    return used;
  }
  if (c != Esc) {
    if (c == 127 || c == 8) {
      Char(Key::Backspace);
    } else if (c == '\r' || c == '\n') {
      Char(Key::Enter);
    } else if (c == 0) {
      Emit(ExtendedKey(Key::Unknown));  // a zero byte would read as the start of an extended key
    } else {
      Char(c);
    }
    return 1;
  }
  if (b.size() == 1) {
    if (!settle) return 0;
    Char(Key::Esc);
    return 1;
  }
  auto d = static_cast<unsigned char>(b[1]);
  if (d == '[') return DecodeCsi(b, settle);
  if (d == 'O') return DecodeSs3(b, settle);
  if (d == Esc) {
    Char(Key::Esc);
    return 1;
  }
  if (IsLetter(d)) {
    Emit(ExtendedKey(AltLetter[(d | 0x20) - 'a'], Mod::Alt));
    return 2;
  }
  if (IsDigit(d)) {
    Emit(ExtendedKey(AltDigit(static_cast<char>(d)), Mod::Alt));
    return 2;
  }
  if (d >= 0x80) {
    long cp;
    std::size_t used = ReadUtf8(b.substr(1), settle, cp);
    if (used == 0) return 0;
    Emit(ExtendedKey(Key::Unknown));
    return 1 + used;
  }
  Emit(ExtendedKey(Key::Unknown));
  return 2;
}

std::size_t KeyDecoder::DecodeCsi(std::string_view b, bool settle) {
  if (b.size() >= 3 && b[2] == '[') {
    // The Linux console's F1-F5: Esc [ [ A .. Esc [ [ E.
    if (b.size() == 3 && !settle) return 0;
    if (b.size() > 3 && b[3] >= 'A' && b[3] <= 'E') {
      Emit(ExtendedKey(Key::F(b[3] - 'A' + 1)));
      return 4;
    }
    Emit(ExtendedKey(Key::Unknown));
    return b.size() > 3 && IsFinal(static_cast<unsigned char>(b[3])) ? 4 : 3;
  }
  if (b.size() >= 3 && b[2] == 'M') {
    // An X10 mouse report: three raw bytes follow, any of which could read as a key.
    // Only SGR reports are asked for, so this one is swallowed whole.
    constexpr std::size_t X10Length = 6;
    if (b.size() < X10Length && !settle) return 0;
    return std::min(b.size(), X10Length);
  }
  // rxvt ends its Shift keys with '$', which is no final byte; after a private marker
  // ('?', '<', ...) '$' is the intermediate byte of some report.
  const bool plain = b.size() > 2 && IsDigit(static_cast<unsigned char>(b[2]));
  auto ends = [plain](unsigned char c) { return IsFinal(c) || (plain && c == '$'); };
  std::size_t i = 2;
  while (i < b.size() && IsParam(static_cast<unsigned char>(b[i])) && !ends(b[i])) {
    if (++i == MaxSequence) {
      // Too long for any key: the rest up to its final byte is skipped as it comes.
      Emit(ExtendedKey(Key::Unknown));
      SkipCsi_ = true;
      return i;
    }
  }
  if (i == b.size()) {
    if (!settle) return 0;
    Emit(ExtendedKey(Key::Unknown));
    return i;
  }
  auto fin = static_cast<unsigned char>(b[i]);
  if (!ends(fin)) {
    // Broken off by a byte that does not belong: that byte starts the next key.
    Emit(ExtendedKey(Key::Unknown));
    return i;
  }
  const std::string_view params = b.substr(2, i - 2);
  if (params.starts_with('<') && (fin == 'M' || fin == 'm')) {
    // An SGR mouse report is never a key: a malformed one is dropped.
    MouseEvent m;
    if (SgrMouse(params.substr(1), fin == 'M', m)) Out_.push_back(InputEvent::Of(m));
    return i + 1;
  }
  std::vector<int> p;
  KeyPress key = ExtendedKey(Key::Unknown);
  if (Params(params, p)) {
    if (fin == '~' && p.size() == 1 && p[0] == PasteStartParam) {
      InPaste_ = true;
      return i + 1;
    }
    if (fin == '~' && p.size() == 1 && p[0] == PasteEndParam)
      return i + 1;                                 // the end of a paste already ended by silence
    if (fin == 'M' && p.size() == 3) return i + 1;  // rxvt's mouse report, never asked for
    if (fin == '~' || fin == '^' || fin == '$' || fin == '@') {
      // VT and rxvt editing and function keys; rxvt marks Ctrl with '^', Shift with '$'.
      int mod = p.size() >= 2 && p[1] > 0 ? p[1] : 1;
      if (fin == '^') mod = 5;
      if (fin == '$') mod = 2;
      if (fin == '@') mod = 6;
      if (!p.empty() && p.size() <= 2) {
        const TildeKey t = FindTilde(p[0]);
        key = Modified(t.Code, mod, t.Mods);
      }
    } else if (fin >= 'a' && fin <= 'd') {
      if (p.empty()) key = Press(CursorLetter(static_cast<char>(fin - 'a' + 'A')), Mod::Shift);
    } else if (fin == 'Z') {
      if (p.empty()) key = ExtendedKey(Key::ShiftTab, Mod::Shift);
    } else {
      key = Modified(CursorLetter(static_cast<char>(fin)), LetterModifier(p));
    }
  }
  Emit(key);
  return i + 1;
}

std::size_t KeyDecoder::DecodeSs3(std::string_view b, bool settle) {
  const KeyPress altO = ExtendedKey(AltLetter['o' - 'a'], Mod::Alt);
  if (b.size() == 2) {
    // Esc O then silence is Alt-O; the same two bytes begin every SS3 key.
    if (!settle) return 0;
    Emit(altO);
    return 2;
  }
  std::size_t i = 2;
  while (i < b.size() && i < MaxSequence &&
         (IsDigit(static_cast<unsigned char>(b[i])) || b[i] == ';'))
    ++i;
  if (i == b.size()) {
    if (!settle) return 0;
    Emit(ExtendedKey(Key::Unknown));
    return i;
  }
  auto fin = static_cast<unsigned char>(b[i]);
  if (!IsFinal(fin)) {
    if (i == 2) {
      Emit(altO);
      return 2;
    }
    Emit(ExtendedKey(Key::Unknown));
    return i;
  }
  std::vector<int> p;
  Params(b.substr(2, i - 2), p);
  static constexpr std::string_view Keypad = "*+,-./0123456789";
  if (fin >= 'j' && fin <= 'y') {
    Char(static_cast<std::uint8_t>(Keypad[fin - 'j']));
  } else if (fin == 'M') {
    Char(Key::Enter);
  } else if (fin == 'X') {
    Char('=');
  } else if (fin >= 'a' && fin <= 'd') {
    // rxvt sends Ctrl with the cursor keys as Esc O a .. Esc O d.
    Emit(p.empty() ? Press(CursorLetter(static_cast<char>(fin - 'a' + 'A')), Mod::Ctrl)
                   : ExtendedKey(Key::Unknown));
  } else {
    Emit(Modified(CursorLetter(static_cast<char>(fin)), LetterModifier(p)));
  }
  return i + 1;
}

}  // namespace fq
