/*
 * Feeds a KeyDecoder with terminal bytes at made-up times and compares the events it gives back:
 * keys, mouse reports and pastes. Most of the ground is covered by one table of cases, replayed
 * through a helper that feeds the reads, polls the clock once and takes the events. The later
 * tests build their own cases or drive a decoder directly, for the Alt letters, the function key
 * codes, the paste bound and the wait time. Time is a number passed in, so timeouts are reached
 * without sleeping.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/keys.h"

namespace fq {

// Failures show events as the program's developer reads them.
static void PrintTo(const InputEvent& e, std::ostream* os) {
  // The int{} conversions below make byte-sized fields print as numbers; streamed as they are,
  // they would come out as characters, control characters included.
  switch (e.Kind) {
    case InputEvent::Type::Key:
      if (e.Key.IsExtended())
        *os << "ext " << int{e.Key.Code};
      else
        *os << "char " << int{e.Key.Char};
      // Left out when zero, so a plain Up reads "ext 72" and only a modified key shows its bits.
      if (e.Key.Mods) *os << " mods " << int{e.Key.Mods};
      break;
    case InputEvent::Type::Mouse:
      *os << "mouse " << e.Mouse.Button << (e.Mouse.Press ? " press" : " release") << " at "
          << e.Mouse.Col << "," << e.Mouse.Row << " mods " << int{e.Mouse.Mods}
          << (e.Mouse.Motion ? " motion" : "");
      break;
    case InputEvent::Type::Paste:
      *os << "paste of " << e.Paste.size() << " bytes";
      // Longer pastes show their length alone, which keeps a failure in the paste bound test from
      // printing the whole text.
      if (e.Paste.size() < 80) *os << " " << ::testing::PrintToString(e.Paste);
      break;
  }
}

namespace {

// One chunk of input as a single read would deliver it. Splitting a sequence over several of these
// tests that the decoder keeps its state between calls.
struct Read {
  std::string Bytes;
  // Milliseconds on the test's own clock. Reads within a case are listed in rising time, since
  // timeouts are counted from the last one.
  std::int64_t AtMs;
};

struct Case {
  const char* Name;
  std::vector<Read> Reads;
  // Not earlier than the last read. With a lone Esc at 0, 49 shows that it is still held back and
  // 50 that the timeout has released it.
  std::int64_t PollAtMs;  // the last look at the clock
  // The complete list in order, so a stray extra event fails the case as much as a missing one.
  // Empty means that the input was dropped or is still pending.
  std::vector<InputEvent> Events;
};

// In the xterm forms the modifier parameter is one more than the sum of Shift 1, Alt 2, Ctrl 4 and
// Meta 8. For CSI 1;6 C, 6 - 1 = 5 = 1 + 4, so the table expects S | C; a 9 is Meta alone, which
// is expected as A.
constexpr std::uint8_t S = Mod::Shift, A = Mod::Alt, C = Mod::Ctrl;

// The number is a code page 437 byte, not what the terminal sent: é arrives as the two bytes C3 A9
// and is expected as K(130).
InputEvent K(int ch) {
  return InputEvent::Of(CharKey(static_cast<std::uint8_t>(ch)));
}
// The modifiers are given besides the code, even where the code already depends on them. Left is
// 75 and Shift-Left still 75 with S, but Ctrl-Left is 115 with C.
InputEvent E(int code, std::uint8_t mods = 0) {
  return InputEvent::Of(ExtendedKey(static_cast<std::uint8_t>(code), mods));
}
// Must stay above the table, which copies it: objects at namespace scope in one source file are
// initialised in the order they are defined.
const InputEvent Unknown = E(Key::Unknown);
// Takes the button first, as an SGR report does, while MouseEvent starts with column and row. The
// report's first number also carries flags: 4 Shift, 8 Alt, 16 Ctrl, 32 motion. So 22 is 2 + 4 +
// 16, button 2 with S | C.
InputEvent Click(int button, bool press, int col, int row, std::uint8_t mods = 0,
                 bool motion = false) {
  return InputEvent::Of(MouseEvent{col, row, button, press, mods, motion});
}
// An empty text still makes an event: a paste with nothing between its markers is expected as
// P(""), not as no event.
InputEvent P(std::string text) {
  return InputEvent::OfPaste(std::move(text));
}
// Starts a fresh decoder, so nothing pending leaks from one case into the next. There is no poll
// between reads, so Feed itself has to notice that a timeout has passed: Esc at 0 and f at 50 must
// give Esc and then f, not Alt-F.
std::vector<InputEvent> Decode(const Case& c) {
  KeyDecoder d;
  for (const Read& r : c.Reads) d.Feed(r.Bytes, r.AtMs);
  d.Poll(c.PollAtMs);
  return d.Take();
}

// The silence that ends an open paste. The cases stand on both sides of it, at 400 + Pt - 1 and
// 400 + Pt, where 400 is the time of the last read and not of the paste's start.
constexpr int Pt = KeyDecoder::PasteTimeoutMs;

// Literals are split after "\x1b" where a hex digit follows, because a hex escape takes in as many
// digits as it finds: "\x1bf" would be one character out of range. A string holding a zero byte
// needs its length given, or it would end there.
const std::vector<Case> Cases = {
    // Plain bytes.
    {"letters and controls",
     {{"aZ~\x13\x11\x16\x0f\t", 0}},
     0,
     {K('a'), K('Z'), K('~'), K(19), K(17), K(22), K(15), K(9)}},
    {"ctrl c x y z are their bytes", {{"\x03\x18\x19\x1a", 0}}, 0, {K(3), K(24), K(25), K(26)}},
    {"backspace 127 and 8", {{"\x7f\x08", 0}}, 0, {K(8), K(8)}},
    {"enter CR and LF", {{"\r\n", 0}}, 0, {K(13), K(13)}},
    {"zero byte is not a prefix", {{std::string("\0a", 2), 0}}, 0, {Unknown, K('a')}},
    // Cursor and editing keys in xterm, VT, rxvt and Linux-console forms.
    {"arrows CSI", {{"\x1b[A\x1b[B\x1b[D\x1b[C", 0}}, 0, {E(72), E(80), E(75), E(77)}},
    {"arrows SS3", {{"\x1bOA\x1bOB\x1bOD\x1bOC", 0}}, 0, {E(72), E(80), E(75), E(77)}},
    {"home end xterm", {{"\x1b[H\x1b[F\x1bOH\x1bOF", 0}}, 0, {E(71), E(79), E(71), E(79)}},
    {"home end vt rxvt", {{"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", 0}}, 0, {E(71), E(79), E(71), E(79)}},
    {"ins del pgup pgdn", {{"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", 0}}, 0, {E(82), E(83), E(73), E(81)}},
    {"ctrl arrows",
     {{"\x1b[1;5D\x1b[1;5C\x1b[5D\x1b[5C", 0}},
     0,
     {E(115, C), E(116, C), E(115, C), E(116, C)}},
    {"ctrl arrows rxvt",
     {{"\x1bOd\x1bOc\x1bOa\x1bOb", 0}},
     0,
     {E(115, C), E(116, C), E(141, C), E(145, C)}},
    {"shift keeps the plain key",
     {{"\x1b[1;2A\x1b[3;2~\x1b[c", 0}},
     0,
     {E(72, S), E(83, S), E(77, S)}},
    {"ctrl with home and del",
     {{"\x1b[1;5H\x1b[3;5~\x1b[7^", 0}},
     0,
     {E(119, C), E(147, C), E(119, C)}},
    {"alt keeps the plain key",
     {{"\x1b[1;3A\x1b[1;3D\x1b[6;3~", 0}},
     0,
     {E(72, A), E(75, A), E(81, A)}},
    // The modified keys of the editor, xterm form: CSI 1;m X and CSI n;m ~.
    {"shift with the moves xterm",
     {{"\x1b[1;2C\x1b[1;2D\x1b[1;2H\x1b[1;2F\x1b[5;2~\x1b[6;2~", 0}},
     0,
     {E(77, S), E(75, S), E(71, S), E(79, S), E(73, S), E(81, S)}},
    {"shift and ctrl with the word moves",
     {{"\x1b[1;6C\x1b[1;6D\x1b[1;6H", 0}},
     0,
     {E(116, S | C), E(115, S | C), E(119, S | C)}},
    {"ins and del with modifiers xterm",
     {{"\x1b[2;5~\x1b[2;2~\x1b[3;2~\x1b[2;3~\x1b[3;5~", 0}},
     0,
     {E(Key::CtrlIns, C), E(82, S), E(83, S), E(82, A), E(147, C)}},
    {"meta reads as alt; ctrl with alt",
     {{"\x1b[1;9A\x1b[1;7C\x1b[2;7~\x1b[1;16D", 0}},
     0,
     {E(72, A), E(116, C | A), E(146, C | A), E(115, S | A | C)}},
    {"modifier out of range", {{"\x1b[1;17A\x1b[1;0A\x1b[2;0~", 0}}, 0, {Unknown, Unknown, E(82)}},
    // rxvt: CSI a..d Shift-arrows; '$' Shift, '^' Ctrl, '@' Ctrl-Shift on CSI n.
    {"shift arrows rxvt",
     {{"\x1b[a\x1b[b\x1b[c\x1b[d", 0}},
     0,
     {E(72, S), E(80, S), E(77, S), E(75, S)}},
    {"ins del home end rxvt",
     {{"\x1b[2$\x1b[3$\x1b[2^\x1b[3^\x1b[7$\x1b[8$\x1b[5$\x1b[6@", 0}},
     0,
     {E(82, S), E(83, S), E(146, C), E(147, C), E(71, S), E(79, S), E(73, S), E(118, S | C)}},
    // Function keys in every common form, as the PC codes them.
    {"f1-f4 xterm", {{"\x1bOP\x1bOQ\x1bOR\x1bOS", 0}}, 0, {E(59), E(60), E(61), E(62)}},
    {"f5-f12 xterm",
     {{"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~", 0}},
     0,
     {E(63), E(64), E(65), E(66), E(67), E(68), E(133), E(134)}},
    {"f1-f4 vt220 rxvt",
     {{"\x1b[11~\x1b[12~\x1b[13~\x1b[14~", 0}},
     0,
     {E(59), E(60), E(61), E(62)}},
    {"f1-f5 linux console",
     {{"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", 0}},
     0,
     {E(59), E(60), E(61), E(62), E(63)}},
    {"function keys",
     {{"\x1bOP\x1b[15~\x1b[24;5~\x1b[[A\x1b[1;2P", 0}},
     0,
     {E(Key::F1), E(Key::F(5)), E(Key::CtrlF12, C), E(Key::F1), E(Key::ShiftF1, S)}},
    {"modified function keys xterm",
     {{"\x1b[1;5Q\x1b[1;3R\x1bO2S\x1b[15;2~\x1b[21;7~\x1b[23;2~\x1b[24;3~", 0}},
     0,
     {E(95, C), E(106, A), E(87, S), E(88, S), E(113, C | A), E(135, S), E(140, A)}},
    {"modified function keys rxvt",
     {{"\x1b[11^\x1b[23$\x1b[24^\x1b[25~\x1b[34~\x1b[28^\x1b[11@", 0}},
     0,
     {E(94, C), E(135, S), E(138, C), E(86, S), E(93, S), E(98, S | C), E(94, S | C)}},
    {"linux console odd", {{"\x1b[[F\x1b[[", 0}}, 50, {Unknown, Unknown}},
    // Anything unknown: one unknown key, no stray characters.
    {"private and odd sequences",
     {{"\x1b[?1;2c\x1b[<0;3;4M\x1b[99~\x1b[1;2;3A\x1b[?2004;1$y", 0}},
     0,
     {Unknown, Click(0, true, 3, 4), Unknown, Unknown, Unknown}},
    {"sequence broken by a byte", {{"\x1b[1\x7f", 0}}, 0, {Unknown, K(8)}},
    {"alt with punctuation", {{"\x1b;\x1b\x7f", 0}}, 0, {Unknown, Unknown}},
    {"overlong sequence ends",
     {{"\x1b[" + std::string(40, '1'), 0}, {std::string(40, '2') + "~x", 9}},
     9,
     {Unknown, K('x')}},
    // Mouse reports are never keys.
    {"sgr mouse buttons",
     {{"\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<2;1;1M\x1b[<1;80;25m", 0}},
     0,
     {Click(0, true, 10, 5), Click(0, false, 10, 5), Click(2, true, 1, 1),
      Click(1, false, 80, 25)}},
    {"sgr mouse wheel",
     {{"\x1b[<64;7;8M\x1b[<65;7;8M", 0}},
     0,
     {Click(64, true, 7, 8), Click(65, true, 7, 8)}},
    {"sgr mouse modifiers and motion",
     {{"\x1b[<22;3;4M\x1b[<8;3;4M\x1b[<32;300;120M", 0}},
     0,
     {Click(2, true, 3, 4, S | C), Click(0, true, 3, 4, A), Click(0, true, 300, 120, 0, true)}},
    {"sgr mouse malformed is dropped",
     {{"\x1b[<0;3M\x1b[<0;0;4M\x1b[<;1;1m\x1b[<0;1;1;1Mx", 0}},
     0,
     {K('x')}},
    {"sgr mouse split", {{"\x1b[<0;1", 0}, {"2;3", 10}, {"M", 20}}, 20, {Click(0, true, 12, 3)}},
    {"x10 mouse swallowed whole", {{"\x1b[M \x21\x21\x1b[M#\xff\xc3x", 0}}, 0, {K('x')}},
    {"x10 mouse split waits", {{"\x1b[M", 0}, {" \x80", 40}, {"\x80y", 80}}, 80, {K('y')}},
    {"x10 mouse cut short", {{"\x1b[M ", 0}}, 50, {}},
    {"rxvt mouse report", {{"\x1b[32;5;6Mz", 0}}, 0, {K('z')}},
    // Bracketed paste: one event with the bytes between, whatever they are.
    {"paste", {{"\x1b[200~e|-3-\r\n\x1b[201~x", 0}}, 0, {P("e|-3-\r\n"), K('x')}},
    {"paste holds escapes and high bytes",
     {{"\x1b[200~a\x1b[Ab\x1b\x1bO\xc3\xa9\x80\x1b[201x\x1b[201~", 0}},
     0,
     {P("a\x1b[Ab\x1b\x1bO\xc3\xa9\x80\x1b[201x")}},
    {"paste over many reads",
     {{"\x1b[20", 0}, {"0~ab", 10}, {"c\x1b", 20}, {"[20", 30}, {"1~\x1b[A", 40}},
     40,
     {P("abc"), E(72)}},
    {"empty paste", {{"\x1b[200~\x1b[201~", 0}}, 0, {P("")}},
    {"pastes back to back", {{"\x1b[200~1\x1b[201~\x1b[200~2\x1b[201~", 0}}, 0, {P("1"), P("2")}},
    {"paste end alone is dropped", {{"\x1b[201~q", 0}}, 0, {K('q')}},
    {"unterminated paste waits", {{"\x1b[200~abc", 0}, {"\x1b[20", 400}}, 400 + Pt - 1, {}},
    {"unterminated paste ends after silence",
     {{"\x1b[200~abc", 0}, {"\x1b[20", 400}},
     400 + Pt,
     {P("abc\x1b[20")}},
    {"keys after an unterminated paste",
     {{"\x1b[200~abc", 0}, {"de\x1b[A", Pt}},
     Pt,
     {P("abc"), K('d'), K('e'), E(72)}},
    {"esc does not time out in a paste", {{"\x1b[200~\x1b", 0}, {"[201~", 60}}, 60, {P("")}},
    // Alt keys: letters in either case, digits.
    {"alt letters",
     {{"\x1b"
       "f\x1bX\x1b"
       "c\x1bq\x1bM\x1bz",
       0}},
     0,
     {E(33, A), E(45, A), E(46, A), E(16, A), E(50, A), E(44, A)}},
    {"alt digits",
     {{"\x1b"
       "1\x1b"
       "9\x1b"
       "0",
       0}},
     0,
     {E(120, A), E(128, A), E(129, A)}},
    {"alt lower o", {{"\x1bo", 0}}, 0, {E(24, A)}},
    // The Esc timeout, on both sides.
    {"lone esc waits", {{"\x1b", 0}}, 49, {}},
    {"lone esc after timeout", {{"\x1b", 0}}, 50, {K(27)}},
    {"esc then letter in time", {{"\x1b", 0}, {"f", 49}}, 49, {E(33, A)}},
    {"esc then letter too late", {{"\x1b", 0}, {"f", 50}}, 50, {K(27), K('f')}},
    {"esc esc", {{"\x1b\x1b", 0}}, 50, {K(27), K(27)}},
    {"esc before a sequence", {{"\x1b\x1b[A", 0}}, 0, {K(27), E(72)}},
    {"alt-o is esc O then silence", {{"\x1bO", 0}}, 50, {E(24, A)}},
    {"esc O waits", {{"\x1bO", 0}}, 49, {}},
    {"esc O H in one read is home", {{"\x1bOH", 0}}, 0, {E(71)}},
    {"esc O then enter is alt-o", {{"\x1bO\r", 0}}, 0, {E(24, A), K(13)}},
    {"esc [ then silence", {{"\x1b[", 0}}, 50, {Unknown}},
    // Sequences split across reads.
    {"split csi", {{"\x1b", 0}, {"[", 10}, {"1;5", 20}, {"C", 30}}, 30, {E(116, C)}},
    {"split ss3", {{"\x1bO", 0}, {"H", 30}}, 30, {E(71)}},
    {"split keeps counting from the last byte", {{"\x1b[", 0}, {"6", 40}}, 89, {}},
    {"split utf-8", {{"\xc3", 0}, {"\xa9", 5}}, 5, {K(130)}},
    // UTF-8 to code page 437; what it lacks is dropped.
    {"utf-8 letters", {{"\xc3\xa9\xc3\x87\xc3\xb1", 0}}, 0, {K(130), K(128), K(164)}},
    {"utf-8 box and shade",
     {{"\xe2\x94\x82\xe2\x96\x91\xe2\x96\x88", 0}},
     0,
     {K(179), K(176), K(219)}},
    {"utf-8 missing from the code page",
     {{"a\xe2\x82\xac\xf0\x9f\x8e\xb8"
       "b",
       0}},
     0,
     {K('a'), K('b')}},
    {"control glyph is not a control key", {{"\xe2\x98\xba\xe2\x8c\x82", 0}}, 0, {}},
    {"invalid utf-8 dropped", {{"\x80\xff\xc3(\xed\xa0\x80\xc0\xaf", 0}}, 0, {K('(')}},
    {"truncated utf-8 after timeout", {{"\xe2\x94", 0}}, 50, {}},
    {"alt with utf-8", {{"\x1b\xc3\xa9x", 0}}, 0, {Unknown, K('x')}},
    {"keypad application keys",
     {{"\x1bOM\x1bOp\x1bOy\x1bOk", 0}},
     0,
     {K(13), K('0'), K('9'), K('+')}},
    {"shift-tab", {{"\x1b[Z", 0}}, 0, {E(15, S)}},
};

TEST(KeyDecoder, Table) {
  // EXPECT rather than ASSERT lets the loop go on, so one run names every failing case.
  for (const Case& c : Cases) EXPECT_EQ(Decode(c), c.Events) << c.Name;
}

TEST(KeyDecoder, FullAltTable) {
  // Letters in keyboard order, paired by index with the codes below. The codes run on within a
  // keyboard row and jump between rows: Q to P is 16 to 25, A to L 30 to 38, Z to M 44 to 50.
  const std::string letters = "QWERTYUIOPASDFGHJKLZXCVBNM";
  const std::vector<int> codes = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                                  33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  for (std::size_t i = 0; i < letters.size(); ++i) {
    // Setting bit 0x20 turns an ASCII capital into its small letter, Q (0x51) into q (0x71). Both
    // must give the same code.
    for (char c : {letters[i], static_cast<char>(letters[i] | 0x20)}) {
      // The poll at 50 matters for capital O: Esc O also begins sequences such as Esc O H for
      // Home, so it becomes Alt-O only after the silence.
      Case k{"alt", {{std::string("\x1b") + c, 0}}, 50, {E(codes[i], A)}};
      EXPECT_EQ(Decode(k), k.Events) << "Alt-" << c;
    }
  }
}

// Every function key, plain or with Shift, Ctrl or Alt, has a code of its own that the
// program reads as no other key: not Shift-Tab, an Alt letter, a cursor or editing key,
// a Ctrl code or an Alt digit.
TEST(KeyDecoder, FunctionKeyCodesAreTheirOwn) {
  // Closed ranges, with a single code written as a pair of equal ends. The first range ends at 50,
  // the code of Alt-M, the highest of the Alt letters.
  const std::vector<std::pair<int, int>> taken = {
      {Key::ShiftTab, 50},        {Key::Home, Key::Del},         {Key::CtrlLeft, Key::CtrlPgUp},
      {Key::CtrlUp, Key::CtrlUp}, {Key::CtrlDown, Key::CtrlDel}, {Key::Unknown, Key::Unknown}};
  // The numbers skip 16 and 22, so they are listed rather than computed: F5 is 15 but F6 is 17,
  // F10 is 21 but F11 is 23.
  const int tilde[12] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  std::vector<int> seen;
  for (int n = 1; n <= 12; ++n) {
    // No modifier or one at a time. Combinations would break the uniqueness check, as they share
    // codes: the table has both Ctrl-F1 and Ctrl-Shift-F1 at 94, told apart by their modifiers
    // alone.
    for (std::uint8_t mods : {0, 1, 2, 4}) {
      const std::string name = "F" + std::to_string(n) + " mods " + std::to_string(mods);
      // The last branch stands for Ctrl, so another value in the loop above needs a branch of its
      // own. Ctrl-F5 is sent as CSI 15;5 ~ and plain F5 as CSI 15;1 ~.
      const int param = mods == 0 ? 1 : mods == Mod::Shift ? 2 : mods == Mod::Alt ? 3 : 5;
      // Name and events stay empty because Decode uses only the reads and the poll time; the
      // checks below compare by hand.
      Case k{"",
             {{"\x1b[" + std::to_string(tilde[n - 1]) + ";" + std::to_string(param) + "~", 0}},
             0,
             {}};
      const std::vector<InputEvent> got = Decode(k);
      // ASSERT, because the lines below index got[0], which an empty result does not have.
      ASSERT_EQ(got.size(), 1u) << name;
      ASSERT_TRUE(got[0].IsKey() && got[0].Key.IsExtended()) << name;
      EXPECT_EQ(got[0].Key.Mods, mods) << name;
      const int code = got[0].Key.Code;
      for (auto [lo, hi] : taken) EXPECT_FALSE(code >= lo && code <= hi) << name << ": " << code;
      EXPECT_EQ(std::count(seen.begin(), seen.end(), code), 0) << name << ": " << code;
      // Added only after the count above, or the code would be found as its own duplicate.
      seen.push_back(code);
    }
  }
  // The table has F10 at 68 and F11 at 133, so a single offset cannot serve the whole range; the
  // checks take both ends and the last key before the jump.
  EXPECT_EQ(Key::F(1), Key::F1);
  EXPECT_EQ(Key::F(10), Key::F10);
  EXPECT_EQ(Key::F(12), Key::F12);
}

TEST(KeyDecoder, PasteIsCutAtItsBound) {
  KeyDecoder d;
  const std::string chunk(65536, 'a');
  std::int64_t now = 0;
  d.Feed("\x1b[200~", now);
  std::size_t sent = 0;
  // Goes at least three chunks past the bound. The clock moves by 1 ms a chunk, so the paste is
  // never silent long enough to time out.
  while (sent < KeyDecoder::MaxPasteBytes + 3 * chunk.size()) {
    d.Feed(chunk, ++now);
    sent += chunk.size();
  }
  // Reaching the bound must not end the paste early: no event is due before the end marker.
  EXPECT_TRUE(d.Take().empty());
  // The marker has to be recognised even though text is being discarded by now. The Enter after it
  // shows that bytes are read as keys again.
  d.Feed("\x1b[201~\r", ++now);
  const std::vector<InputEvent> got = d.Take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].Kind, InputEvent::Type::Paste);
  // Cut to exactly the bound. Together with the count of two events, this shows that the surplus
  // is dropped and not delivered as keys or as a second paste.
  EXPECT_EQ(got[0].Paste.size(), KeyDecoder::MaxPasteBytes);
  EXPECT_EQ(got[0].Paste.find_first_not_of('a'), std::string::npos);
  EXPECT_EQ(got[1], K(13));
}

TEST(KeyDecoder, WaitTimeFollowsTheLastByte) {
  KeyDecoder d;
  // -1 means that nothing is pending, so there is no timeout to wait for.
  EXPECT_EQ(d.WaitMs(0), -1);
  d.Feed("\x1b", 100);
  // The byte came at 100 and the Esc timeout is 50, so at 120 there are 100 + 50 - 120 = 30 ms
  // left.
  EXPECT_EQ(d.WaitMs(120), 30);
  d.Feed("[", 130);
  // The new byte restarts the count: 130 + 50 - 140 = 40.
  EXPECT_EQ(d.WaitMs(140), 40);
  // Past the deadline the answer is 0, not a negative number that could be taken for -1. Asking
  // changes nothing: the sequence is still open and the A fed next completes it as Up.
  EXPECT_EQ(d.WaitMs(500), 0);
  d.Feed("A", 140);
  EXPECT_EQ(d.WaitMs(140), -1);
  EXPECT_EQ(d.Take(), (std::vector<InputEvent>{E(72)}));
  d.Feed("\x1b", 200);
  // Ends what is pending without waiting for the timeout, so the lone Esc becomes a key at once.
  // The Take after it returns that key alone, since the earlier Take removed the Up.
  d.Flush();
  EXPECT_EQ(d.Take(), (std::vector<InputEvent>{K(27)}));
  // An open paste waits for its end, or for silence.
  d.Feed("\x1b[200~x", 300);
  EXPECT_EQ(d.WaitMs(400), Pt - 100);
  d.Feed("y", 500);
  // The count for a paste restarts with each read too, so the full time is left again at 500.
  EXPECT_EQ(d.WaitMs(500), Pt);
  // Flushing an open paste delivers the text so far as a normal paste event, though its end marker
  // never came.
  d.Flush();
  EXPECT_EQ(d.WaitMs(500), -1);
  EXPECT_EQ(d.Take(), (std::vector<InputEvent>{P("xy")}));
}

}  // namespace
}  // namespace fq
