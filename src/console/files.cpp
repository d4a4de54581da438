#include "console/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "console/cp437.h"

namespace fq {

namespace {

constexpr int MaxLinkHops = 40;

// A path in a fixed buffer, built without allocating, for the write that a signal
// handler may make.
class PathBuf {
 public:
  bool Add(std::string_view s) {
    if (Len_ + s.size() >= sizeof Buf_) return Ok_ = false;
    std::memcpy(Buf_ + Len_, s.data(), s.size());
    Len_ += s.size();
    Buf_[Len_] = '\0';
    return Ok_;
  }
  bool AddHex(unsigned long v) {
    char digits[2 * sizeof v];
    int n = 0;
    do digits[n++] = "0123456789abcdef"[v & 15];
    while ((v >>= 4) != 0);
    std::reverse(digits, digits + n);
    return Add({digits, static_cast<std::size_t>(n)});
  }
  const char* Chars() const { return Buf_; }
  bool Ok() const { return Ok_; }

 private:
  char Buf_[PATH_MAX] = {};
  std::size_t Len_ = 0;
  bool Ok_ = true;
};

// The directory part of a path: "." for a bare name, "/" for a name in the root.
std::string_view DirPart(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// Follows symbolic links from path to what they lead to, which need not exist yet; nothing
// for a loop.
std::optional<std::string> FollowLinks(std::string path) {
  for (int hops = 0; hops < MaxLinkHops; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char to[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), to, sizeof to);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof to)) return path;
    std::string next(to, static_cast<std::size_t>(n));
    if (next[0] != '/') next = std::string(DirPart(path)) + "/" + next;
    path = std::move(next);
  }
  return std::nullopt;
}

void SyncDirectory(const char* dir) {
  const int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The new name is in place already; a directory that cannot be flushed does not undo it.
  ::fsync(fd);
  ::close(fd);
}

std::atomic<unsigned long> TempCount{0};

// The temporary file of the write under way, for RemoveUnfinished: a program ended in the
// middle of a save leaves no hidden half file behind.
char Unfinished[PATH_MAX];
std::atomic<bool> HasUnfinished{false};

class UnfinishedNote {
 public:
  explicit UnfinishedNote(const char* path) {
    if (HasUnfinished.load()) return;  // a rescue while a save was under way
    std::size_t n = 0;
    for (; path[n] != '\0' && n + 1 < sizeof Unfinished; ++n) Unfinished[n] = path[n];
    Unfinished[n] = '\0';
    HasUnfinished.store(true);
    Mine_ = true;
  }
  ~UnfinishedNote() {
    if (Mine_) HasUnfinished.store(false);
  }
  UnfinishedNote(const UnfinishedNote&) = delete;
  UnfinishedNote& operator=(const UnfinishedNote&) = delete;

 private:
  bool Mine_ = false;
};

}  // namespace

std::string FileSystem::PathOf(std::string_view name) const {
  std::string path;
  if (!name.empty() && name[0] != '/' && !Dir.empty() && Dir != ".") path = Dir + "/";
  AppendCp437AsUtf8(path, name);
  return path;
}

std::string FileSystem::Locate(std::string_view name) const {
  std::string path = PathOf(name);
  struct stat st {};
  if (name.empty() || ::lstat(path.c_str(), &st) == 0 || errno != ENOENT) return path;
  const std::string dir(DirPart(path));
  const auto slash = path.rfind('/');
  const std::string_view base = slash == std::string::npos
                                    ? std::string_view(path)
                                    : std::string_view(path).substr(slash + 1);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return path;
  std::string found;
  int matches = 0;
  while (const dirent* e = ::readdir(d))
    if (SameIgnoringCase(e->d_name, base) && ++matches == 1) found = e->d_name;
  ::closedir(d);
  if (matches != 1) return path;
  return slash == std::string::npos ? found : path.substr(0, slash + 1) + found;
}

bool FileSystem::IsRegularFile(std::string_view name) const {
  struct stat st {};
  if (name.empty() || ::stat(Locate(name).c_str(), &st) != 0) return false;
  return S_ISREG(st.st_mode);
}

bool FileSystem::Exists(std::string_view name) const {
  struct stat st {};
  return !name.empty() && ::stat(PathOf(name).c_str(), &st) == 0;
}

bool FileSystem::SameFile(std::string_view name, const std::string& path) const {
  struct stat a {};
  struct stat b {};
  return !name.empty() && !path.empty() && ::stat(Locate(name).c_str(), &a) == 0 &&
         ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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
  int fd = ::open(Locate(name).c_str(), O_RDONLY | O_CLOEXEC);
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
  const auto target = FollowLinks(Locate(name));
  if (!target) return ELOOP;
  return WriteAt(target->c_str(), bytes, size, true);
}

int FileSystem::WriteNewFile(std::string_view name, const std::vector<std::uint8_t>& bytes) {
  return WriteAt(Locate(name).c_str(), bytes.data(), bytes.size(), false);
}

void FileSystem::RemoveUnfinished() {
  if (HasUnfinished.exchange(false)) ::unlink(Unfinished);
}

int FileSystem::WriteNewFileAt(const char* path, const void* bytes, std::size_t size) {
  return WriteAt(path, bytes, size, false);
}

int FileSystem::WriteAt(const char* target, const void* bytes, std::size_t size, bool replace) {
  const std::string_view whole(target);
  const bool bare = whole.find('/') == std::string_view::npos;
  PathBuf dir;
  dir.Add(DirPart(whole));
  if (int e = Injected(FailNextOpen)) return e;

  // The temporary file is made with 0666 and the kernel takes the umask (and a default
  // ACL) off it, as for any new file.
  PathBuf tmp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    tmp = PathBuf();
    if (!bare) {
      tmp.Add(dir.Chars());
      tmp.Add("/");
    }
    tmp.Add(".fquill-");
    tmp.AddHex(static_cast<unsigned long>(::getpid()));
    tmp.Add("-");
    tmp.AddHex(TempCount.fetch_add(1));
    if (!dir.Ok() || !tmp.Ok()) return ENAMETOOLONG;
    fd = ::open(tmp.Chars(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;
  const UnfinishedNote note(tmp.Chars());
  auto fail = [&](int e) {
    ::close(fd);
    ::unlink(tmp.Chars());
    return e;
  };

  // What the user set on the old file carries over: owner and group where the process may
  // set them (the group alone when only that is allowed), then the mode, which a change
  // of owner may have cut.
  struct stat old {};
  if (replace && ::stat(target, &old) == 0 && S_ISREG(old.st_mode)) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
      (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    // A file system that keeps no modes may refuse; that is fine as long as the new file
    // is open to no one the old one was closed to.
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
      const int e = errno;
      struct stat now {};
      if (::fstat(fd, &now) != 0 || (now.st_mode & ~old.st_mode & 0777) != 0) return fail(e);
    }
  }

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
    ::unlink(tmp.Chars());
    return e;
  }
  if (int e = Injected(FailNextRename)) {
    ::unlink(tmp.Chars());
    return e;
  }
  // link() refuses an existing name, so a new file never replaces one.
  if ((replace ? ::rename(tmp.Chars(), target) : ::link(tmp.Chars(), target)) != 0) {
    int e = errno;
    ::unlink(tmp.Chars());
    return e;
  }
  if (!replace) ::unlink(tmp.Chars());
  SyncDirectory(dir.Chars());
  return 0;
}

}  // namespace fq
