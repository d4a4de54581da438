// The rescue runs in a signal handler, where the allocator may be in the middle of its own
// work: it must take no allocation. This program counts every allocation of operator new
// and of malloc, which is why it is a program of its own.
//
// The compiler cannot tell that the replaced operators pair malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/song_file.h"
#include "shell/rescue.h"
#include "support/fixture.h"

namespace {
std::atomic<bool> Counting{false};
std::atomic<int> Allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  if (Counting) ++Allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  return operator new(n);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace fq::test {
namespace {

class RescueAllocations : public ProgramTest {};

TEST_F(RescueAllocations, WritingTheRescueTakesNone) {
  Start();
  p.SongNameItem() = NameItem("CAF\x82.FQS");
  p.Song.SongLength = 3000;
  p.Song.LineCount = 16;
  p.Song.At(16, 3000) = '9';
  p.Ed.SavedFlag = 0;
  // The first name is taken, so the writer tries a second.
  dir.WriteText("CAF\u00e9.SAV", "taken");
  RescueWriter writer(p);
  const struct mallinfo2 before = mallinfo2();
  Allocations = 0;
  Counting = true;
  const char* path = writer.Write();
  Counting = false;
  const struct mallinfo2 after = mallinfo2();
  EXPECT_EQ(Allocations, 0);
  // Nothing from malloc either: the heap neither grew nor took a mapping.
  EXPECT_EQ(after.arena, before.arena);
  EXPECT_EQ(after.hblks, before.hblks);
  EXPECT_EQ(after.uordblks, before.uordblks);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), dir.File("CAF\u00e9.S01"));
  EXPECT_EQ(dir.Read("CAF\u00e9.S01"), SongFileBytes(p));
}

}  // namespace
}  // namespace fq::test
