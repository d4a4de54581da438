#pragma once

#include <cstdint>
#include <string>

namespace fq {

// The memory the program can still take, in bytes: the least of the system's available
// memory (MemAvailable of /proc/meminfo, else sysinfo()), the room left under the
// process's address-space limit (RLIMIT_AS, against its size in /proc/self/statm), and
// the room left under the memory limit of its cgroup and of every cgroup above it
// (memory.max against memory.current; memory.limit_in_bytes against
// memory.usage_in_bytes on the older hierarchy).
std::uint64_t FreeMemoryNow();

// The same, with /proc and the cgroup file systems read under the given roots.
std::uint64_t FreeMemoryUnder(const std::string& procRoot, const std::string& cgroupRoot);

}  // namespace fq
