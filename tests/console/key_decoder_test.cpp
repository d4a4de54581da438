#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/keys.h"

namespace fq {
namespace {

struct Read {
  std::string Bytes;
  std::int64_t AtMs;
};

struct Case {
  const char* Name;
  std::vector<Read> Reads;
  std::int64_t PollAtMs;  // the last look at the clock
  std::vector<int> Keys;
};

constexpr int X = 0;  // the extended-key prefix, for readability
constexpr int Unknown = Key::Unknown;

std::vector<int> Decode(const Case& c) {
  KeyDecoder d;
  std::vector<int> keys;
  for (const Read& r : c.Reads) d.Feed(r.Bytes, r.AtMs);
  d.Poll(c.PollAtMs);
  for (std::uint8_t k : d.Take()) keys.push_back(k);
  return keys;
}

const std::vector<Case> Cases = {
    // Plain bytes.
    {"letters and controls", {{"aZ~\x13\x11\x16\x0f\t", 0}}, 0, {'a', 'Z', '~', 19, 17, 22, 15, 9}},
    {"backspace 127 and 8", {{"\x7f\x08", 0}}, 0, {8, 8}},
    {"enter CR and LF", {{"\r\n", 0}}, 0, {13, 13}},
    {"zero byte is not a prefix", {{std::string("\0a", 2), 0}}, 0, {X, Unknown, 'a'}},
    // Cursor and editing keys in xterm, VT, rxvt and Linux-console forms.
    {"arrows CSI", {{"\x1b[A\x1b[B\x1b[D\x1b[C", 0}}, 0, {X, 72, X, 80, X, 75, X, 77}},
    {"arrows SS3", {{"\x1bOA\x1bOB\x1bOD\x1bOC", 0}}, 0, {X, 72, X, 80, X, 75, X, 77}},
    {"home end xterm", {{"\x1b[H\x1b[F\x1bOH\x1bOF", 0}}, 0, {X, 71, X, 79, X, 71, X, 79}},
    {"home end vt rxvt", {{"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", 0}}, 0, {X, 71, X, 79, X, 71, X, 79}},
    {"ins del pgup pgdn", {{"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", 0}}, 0, {X, 82, X, 83, X, 73, X, 81}},
    {"ctrl arrows", {{"\x1b[1;5D\x1b[1;5C\x1b[5D\x1b[5C", 0}}, 0, {X, 115, X, 116, X, 115, X, 116}},
    {"ctrl arrows rxvt", {{"\x1bOd\x1bOc", 0}}, 0, {X, 115, X, 116}},
    {"shift reads as the plain key", {{"\x1b[1;2A\x1b[3;2~\x1b[c", 0}}, 0, {X, 72, X, 83, X, 77}},
    {"ctrl with home and del", {{"\x1b[1;5H\x1b[3;5~\x1b[7^", 0}}, 0, {X, 119, X, 147, X, 119}},
    {"alt with a cursor key", {{"\x1b[1;3A", 0}}, 0, {X, Unknown}},
    // Function keys and anything unknown: one unknown key, no stray characters.
    {"function keys",
     {{"\x1bOP\x1b[15~\x1b[24;5~\x1b[[A\x1b[1;2P", 0}},
     0,
     {X, Unknown, X, Unknown, X, Unknown, X, Unknown, X, Unknown}},
    {"private and odd sequences",
     {{"\x1b[?1;2c\x1b[<0;3;4M\x1b[99~\x1b[1;2;3A", 0}},
     0,
     {X, Unknown, X, Unknown, X, Unknown, X, Unknown}},
    {"sequence broken by a byte", {{"\x1b[1\x7f", 0}}, 0, {X, Unknown, 8}},
    {"alt with punctuation", {{"\x1b;\x1b\x7f", 0}}, 0, {X, Unknown, X, Unknown}},
    {"overlong sequence ends",
     {{"\x1b[" + std::string(40, '1'), 0}, {std::string(40, '2') + "~x", 9}},
     9,
     {X, Unknown, 'x'}},
    // Alt keys: letters in either case, digits.
    {"alt letters",
     {{"\x1b"
       "f\x1bX\x1b"
       "c\x1bq\x1bM\x1bz",
       0}},
     0,
     {X, 33, X, 45, X, 46, X, 16, X, 50, X, 44}},
    {"alt digits",
     {{"\x1b"
       "1\x1b"
       "9\x1b"
       "0",
       0}},
     0,
     {X, 120, X, 128, X, 129}},
    {"alt lower o", {{"\x1bo", 0}}, 0, {X, 24}},
    // The Esc timeout, on both sides.
    {"lone esc waits", {{"\x1b", 0}}, 49, {}},
    {"lone esc after timeout", {{"\x1b", 0}}, 50, {27}},
    {"esc then letter in time", {{"\x1b", 0}, {"f", 49}}, 49, {X, 33}},
    {"esc then letter too late", {{"\x1b", 0}, {"f", 50}}, 50, {27, 'f'}},
    {"esc esc", {{"\x1b\x1b", 0}}, 50, {27, 27}},
    {"esc before a sequence", {{"\x1b\x1b[A", 0}}, 0, {27, X, 72}},
    {"alt-o is esc O then silence", {{"\x1bO", 0}}, 50, {X, 24}},
    {"esc O waits", {{"\x1bO", 0}}, 49, {}},
    {"esc O H in one read is home", {{"\x1bOH", 0}}, 0, {X, 71}},
    {"esc O then enter is alt-o", {{"\x1bO\r", 0}}, 0, {X, 24, 13}},
    {"esc [ then silence", {{"\x1b[", 0}}, 50, {X, Unknown}},
    // Sequences split across reads.
    {"split csi", {{"\x1b", 0}, {"[", 10}, {"1;5", 20}, {"C", 30}}, 30, {X, 116}},
    {"split ss3", {{"\x1bO", 0}, {"H", 30}}, 30, {X, 71}},
    {"split keeps counting from the last byte", {{"\x1b[", 0}, {"6", 40}}, 89, {}},
    {"split utf-8", {{"\xc3", 0}, {"\xa9", 5}}, 5, {130}},
    // UTF-8 to code page 437; what it lacks is dropped.
    {"utf-8 letters", {{"\xc3\xa9\xc3\x87\xc3\xb1", 0}}, 0, {130, 128, 164}},
    {"utf-8 box and shade", {{"\xe2\x94\x82\xe2\x96\x91\xe2\x96\x88", 0}}, 0, {179, 176, 219}},
    {"utf-8 missing from the code page",
     {{"a\xe2\x82\xac\xf0\x9f\x8e\xb8"
       "b",
       0}},
     0,
     {'a', 'b'}},
    {"control glyph is not a control key", {{"\xe2\x98\xba\xe2\x8c\x82", 0}}, 0, {}},
    {"invalid utf-8 dropped", {{"\x80\xff\xc3(\xed\xa0\x80\xc0\xaf", 0}}, 0, {'('}},
    {"truncated utf-8 after timeout", {{"\xe2\x94", 0}}, 50, {}},
    {"alt with utf-8", {{"\x1b\xc3\xa9x", 0}}, 0, {X, Unknown, 'x'}},
    {"keypad application keys", {{"\x1bOM\x1bOp\x1bOy\x1bOk", 0}}, 0, {13, '0', '9', '+'}},
    {"shift-tab", {{"\x1b[Z", 0}}, 0, {X, 15}},
};

TEST(KeyDecoder, Table) {
  for (const Case& c : Cases) EXPECT_EQ(Decode(c), c.Keys) << c.Name;
}

TEST(KeyDecoder, FullAltTable) {
  const std::string letters = "QWERTYUIOPASDFGHJKLZXCVBNM";
  const std::vector<int> codes = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                                  33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  for (std::size_t i = 0; i < letters.size(); ++i) {
    for (char c : {letters[i], static_cast<char>(letters[i] | 0x20)}) {
      Case k{"alt", {{std::string("\x1b") + c, 0}}, 50, {X, codes[i]}};
      EXPECT_EQ(Decode(k), k.Keys) << "Alt-" << c;
    }
  }
}

TEST(KeyDecoder, WaitTimeFollowsTheLastByte) {
  KeyDecoder d;
  EXPECT_EQ(d.WaitMs(0), -1);
  d.Feed("\x1b", 100);
  EXPECT_EQ(d.WaitMs(120), 30);
  d.Feed("[", 130);
  EXPECT_EQ(d.WaitMs(140), 40);
  EXPECT_EQ(d.WaitMs(500), 0);
  d.Feed("A", 140);
  EXPECT_EQ(d.WaitMs(140), -1);
  EXPECT_EQ(d.Take(), (std::vector<std::uint8_t>{0, 72}));
  d.Feed("\x1b", 200);
  d.Flush();
  EXPECT_EQ(d.Take(), (std::vector<std::uint8_t>{27}));
}

}  // namespace
}  // namespace fq
