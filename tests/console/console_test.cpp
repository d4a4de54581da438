#include "console/console.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/memory_console.h"

namespace fq {
namespace {

std::vector<int> ReadBytes(MemoryConsole& con, int n) {
  std::vector<int> bytes;
  for (int i = 0; i < n; ++i) bytes.push_back(con.ReadKey());
  return bytes;
}

// A byte reader never sees a mouse report or a paste as a character of its own: a click
// is an unknown extended key, a paste the keys its text types.
TEST(Console, ByteReadersTakeMouseAndPasteAsKeys) {
  MemoryConsole con;
  con.PushInput(InputEvent::Of(MouseEvent{10, 5, 0, true, 0, false}));
  con.PushInput(InputEvent::OfPaste("a\xc3\xa9\r\x1b[C\x7f"));
  con.PushInput(InputEvent::OfPaste(""));
  con.Push('z');
  EXPECT_EQ(ReadBytes(con, 11), (std::vector<int>{0, Key::Unknown, 'a', 130, 13, 0, Key::Right, 8,
                                                  0, Key::Unknown, 'z'}));
  EXPECT_FALSE(con.KeyPressed());
}

TEST(Console, InputReadersTakeMouseAndPasteWhole) {
  MemoryConsole con;
  const InputEvent click = InputEvent::Of(MouseEvent{3, 4, 64, true, Mod::Ctrl, false});
  const InputEvent paste = InputEvent::OfPaste("e|-0-|\r\n");
  con.PushInput(click);
  con.PushInput(paste);
  EXPECT_EQ(con.ReadInput(), click);
  EXPECT_EQ(con.ReadInput(), paste);
}

}  // namespace
}  // namespace fq
