#include "console/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace fq {

std::string FileSystem::PathOf(std::string_view name) const {
  if (name.find('/') != std::string_view::npos || Dir.empty() || Dir == ".")
    return std::string(name);
  return Dir + "/" + std::string(name);
}

bool FileSystem::IsRegularFile(std::string_view name) const {
  struct stat st {};
  if (name.empty() || ::stat(PathOf(name).c_str(), &st) != 0) return false;
  return S_ISREG(st.st_mode);
}

bool FileSystem::Exists(std::string_view name) const {
  struct stat st {};
  return !name.empty() && ::stat(PathOf(name).c_str(), &st) == 0;
}

int FileSystem::Injected(int& slot) {
  int e = slot;
  slot = 0;
  return e;
}

std::optional<std::vector<std::uint8_t>> FileSystem::ReadFile(std::string_view name,
                                                              std::size_t limit) {
  if (int e = Injected(FailNextOpen)) {
    errno = e;
    return std::nullopt;
  }
  if (!IsRegularFile(name)) return std::nullopt;
  int fd = ::open(PathOf(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t buf[65536];
  while (bytes.size() < limit) {
    ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - bytes.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buf, buf + n);
  }
  ::close(fd);
  return bytes;
}

int FileSystem::WriteFileAtomic(std::string_view name, const void* bytes, std::size_t size) {
  return Write(name, bytes, size, true);
}

int FileSystem::WriteNewFile(std::string_view name, const std::vector<std::uint8_t>& bytes) {
  return Write(name, bytes.data(), bytes.size(), false);
}

int FileSystem::Write(std::string_view name, const void* bytes, std::size_t size, bool replace) {
  const std::string target = PathOf(name);
  const auto slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash);
  std::string tmp =
      (dir == "." && slash == std::string::npos ? std::string() : dir + "/") + ".fquill-XXXXXX";
  if (int e = Injected(FailNextOpen)) return e;
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return errno;
  ::fchmod(fd, 0644);
  auto fail = [&](int e) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return e;
  };
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  std::size_t left = size;
  if (int e = Injected(FailNextWrite)) return fail(e);
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (int e = Injected(FailNextSync)) return fail(e);
  if (::fsync(fd) != 0 && errno != EINVAL) return fail(errno);
  if (int e = Injected(FailNextClose)) return fail(e);
  if (::close(fd) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return e;
  }
  if (int e = Injected(FailNextRename)) {
    ::unlink(tmp.c_str());
    return e;
  }
  // link() refuses an existing name, so a new file never replaces one.
  if ((replace ? ::rename(tmp.c_str(), target.c_str()) : ::link(tmp.c_str(), target.c_str())) !=
      0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return e;
  }
  if (!replace) ::unlink(tmp.c_str());
  return 0;
}

}  // namespace fq
