#include "console/free_memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/fixture.h"

namespace fq::test {
namespace {

// A /proc and a cgroup file system of the test's own.
class FakeSystem {
 public:
  void File(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(dir.File(path)).parent_path());
    std::ofstream(dir.File(path)) << text;
  }
  std::uint64_t Free() { return FreeMemoryUnder(dir.File("proc"), dir.File("cgroup")); }

  TempDir dir;
};

constexpr std::uint64_t MiB = 1 << 20;

TEST(FreeMemory, TheLeastOfTheSystemAndEveryCgroupAboveTheProgram) {
  FakeSystem sys;
  sys.File("proc/meminfo", "MemTotal: 999999 kB\nMemFree: 1 kB\nMemAvailable: 102400 kB\n");
  sys.File("proc/self/statm", "100 50 10 1 0 20 0\n");
  EXPECT_EQ(sys.Free(), 100 * MiB);

  // The unified hierarchy: the limit of the program's cgroup, then a tighter one above.
  sys.File("proc/self/cgroup", "0::/user/app\n");
  sys.File("cgroup/user/app/memory.max", "max\n");
  sys.File("cgroup/user/app/memory.current", "1000\n");
  EXPECT_EQ(sys.Free(), 100 * MiB);
  sys.File("cgroup/user/app/memory.max", std::to_string(60 * MiB) + "\n");
  sys.File("cgroup/user/app/memory.current", std::to_string(10 * MiB) + "\n");
  EXPECT_EQ(sys.Free(), 50 * MiB);
  sys.File("cgroup/user/memory.max", std::to_string(40 * MiB) + "\n");
  sys.File("cgroup/user/memory.current", std::to_string(30 * MiB) + "\n");
  EXPECT_EQ(sys.Free(), 10 * MiB);
  // Used beyond its limit: no room at all.
  sys.File("cgroup/user/memory.current", std::to_string(41 * MiB) + "\n");
  EXPECT_EQ(sys.Free(), 0u);

  // The older hierarchy, with the unified one beside it under "unified".
  FakeSystem old;
  old.File("proc/meminfo", "MemAvailable: 102400 kB\n");
  old.File("proc/self/statm", "100 50 10 1 0 20 0\n");
  old.File("proc/self/cgroup", "5:cpu,cpuacct:/x\n4:memory:/box/app\n0::/\n");
  old.File("cgroup/memory/box/app/memory.limit_in_bytes", "9223372036854771712\n");
  old.File("cgroup/memory/box/app/memory.usage_in_bytes", "5000\n");
  old.File("cgroup/memory/box/memory.limit_in_bytes", std::to_string(30 * MiB) + "\n");
  old.File("cgroup/memory/box/memory.usage_in_bytes", std::to_string(8 * MiB) + "\n");
  old.File("cgroup/cpu,cpuacct/x/memory.limit_in_bytes", "1\n");
  old.File("cgroup/cpu,cpuacct/x/memory.usage_in_bytes", "1\n");
  EXPECT_EQ(old.Free(), 22 * MiB);
  old.File("cgroup/unified/memory.max", std::to_string(20 * MiB) + "\n");
  old.File("cgroup/unified/memory.current", std::to_string(5 * MiB) + "\n");
  EXPECT_EQ(old.Free(), 15 * MiB);
}

TEST(FreeMemory, TheAddressSpaceLimitCountsWhatTheProcessHasTaken) {
  const std::uint64_t room = 64 * MiB;
  EXPECT_TRUE(UnderAddressSpaceLimit(room, [&] {
    const std::uint64_t free = FreeMemoryNow();
    // The room left, less what the process took since it was measured.
    return free <= room && free > room - 8 * MiB;
  }));
}

}  // namespace
}  // namespace fq::test
