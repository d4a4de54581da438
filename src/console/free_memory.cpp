/*
 * Finds how much more memory can be taken by asking three independent sources and keeping the
 * smallest answer. A source that finds no limit answers Unlimited, the largest 64-bit value, so it
 * drops out of the std::min, while one whose limit is used up answers 0. Nothing is kept between
 * calls: the files and system calls are read afresh each time.
 */
#include "console/free_memory.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>

namespace fq {

namespace {

constexpr std::uint64_t Unlimited = std::numeric_limits<std::uint64_t>::max();

// A file's first number; nothing for a missing file or "max".
std::optional<std::uint64_t> ReadNumber(const std::string& path) {
  std::ifstream in(path);
  std::uint64_t v = 0;
  if (in >> v) return v;
  return std::nullopt;
}

std::uint64_t SystemAvailable(const std::string& procRoot) {
  std::ifstream meminfo(procRoot + "/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    if (line.rfind("MemAvailable:", 0) != 0) continue;
    // 13 is the length of "MemAvailable:"; the extraction skips the padding, so a value of 2048
    // (in kB) gives 2097152 bytes.
    std::istringstream fields(line.substr(13));
    std::uint64_t kb = 0;
    if (fields >> kb) return kb * 1024;
  }
  struct sysinfo info {};
  if (sysinfo(&info) == 0) return static_cast<std::uint64_t>(info.freeram) * info.mem_unit;
  return Unlimited;
}

std::uint64_t AddressSpaceRoom(const std::string& procRoot) {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return Unlimited;
  const auto pages = ReadNumber(procRoot + "/self/statm");
  // The first field of statm is the total size in pages: 1000 pages of 4096 bytes are 4096000
  // used. If it can't be read, the whole limit counts as room.
  const std::uint64_t used = pages ? *pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

// The least room under the limits of the cgroup at path in the hierarchy mounted at root,
// and of the cgroups above it.
std::uint64_t CgroupRoom(const std::string& root, std::string path, const char* limitFile,
                         const char* usageFile) {
  std::uint64_t room = Unlimited;
  for (;;) {
    const auto limit = ReadNumber(root + path + "/" + limitFile);
    const auto usage = ReadNumber(root + path + "/" + usageFile);
    // A level counts only when both numbers are read, so "max" or a missing file leaves room as it
    // was. Usage above the limit gives 0, where the unsigned subtraction would wrap.
    if (limit && usage) room = std::min(room, *limit > *usage ? *limit - *usage : 0);
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return room;
    // "/a/b" is followed by "/a", then by the empty path, which is the root itself and ends the
    // loop.
    path.resize(slash);
  }
}

std::uint64_t CgroupsRoom(const std::string& procRoot, const std::string& cgroupRoot) {
  std::ifstream cgroups(procRoot + "/self/cgroup");
  std::string line;
  std::uint64_t room = Unlimited;
  while (std::getline(cgroups, line)) {
    // "0::/path" on the unified hierarchy, "N:memory:/path" on the older one.
    const auto first = line.find(':');
    const auto second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string_view controllers =
        std::string_view(line).substr(first + 1, second - first - 1);
    std::string path = line.substr(second + 1);
    if (path == "/") path.clear();
    if (controllers.empty()) {
      // Mounted at the root, or beside the older hierarchy under "unified".
      for (const char* at : {"", "/unified"})
        room = std::min(room, CgroupRoom(cgroupRoot + at, path, "memory.max", "memory.current"));
    } else if (("," + std::string(controllers) + ",").find(",memory,") != std::string::npos) {
      room = std::min(room, CgroupRoom(cgroupRoot + "/memory", path, "memory.limit_in_bytes",
                                       "memory.usage_in_bytes"));
    }
  }
  return room;
}

}  // namespace

std::uint64_t FreeMemoryUnder(const std::string& procRoot, const std::string& cgroupRoot) {
  return std::min(
      {SystemAvailable(procRoot), AddressSpaceRoom(procRoot), CgroupsRoom(procRoot, cgroupRoot)});
}

std::uint64_t FreeMemoryNow() {
  return FreeMemoryUnder("/proc", "/sys/fs/cgroup");
}

}  // namespace fq
