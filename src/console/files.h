#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fq {

// The program's file access, in one place. Names without a directory part are taken from
// Dir, the working directory. Every write goes to a temporary file beside the target,
// is flushed and renamed over it, so a failed write leaves the old file whole.
//
// Tests make the next write, flush, rename or close fail with a given errno through the
// Fail* fields; each is cleared when it fires.
class FileSystem {
 public:
  std::string Dir = ".";

  int FailNextOpen = 0;
  int FailNextWrite = 0;
  int FailNextSync = 0;
  int FailNextRename = 0;
  int FailNextClose = 0;

  std::string PathOf(std::string_view name) const;

  // True when name is an existing regular file (a directory does not count).
  bool IsRegularFile(std::string_view name) const;
  // True when name exists as any kind of file, directories included.
  bool Exists(std::string_view name) const;

  // The file's first limit bytes (the whole of a smaller one), or nothing when it cannot be
  // opened or read. The limit keeps a huge file from filling memory.
  std::optional<std::vector<std::uint8_t>> ReadFile(std::string_view name,
                                                    std::size_t limit = 1 << 20);

  // Replaces the file name with bytes. 0 on success, else the errno of the failing step.
  int WriteFileAtomic(std::string_view name, const void* bytes, std::size_t size);
  int WriteFileAtomic(std::string_view name, const std::vector<std::uint8_t>& bytes) {
    return WriteFileAtomic(name, bytes.data(), bytes.size());
  }
  // Like WriteFileAtomic, but never replaces a file: EEXIST when name is taken.
  int WriteNewFile(std::string_view name, const std::vector<std::uint8_t>& bytes);

 private:
  int Injected(int& slot);
  int Write(std::string_view name, const void* bytes, std::size_t size, bool replace);
};

}  // namespace fq
