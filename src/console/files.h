#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fq {

// The program's file access, in one place. Names are the program's, in code page 437, as
// it forms them; on disk they are UTF-8. A name without a leading '/' is taken from Dir,
// the working directory. A name that does not exist as it stands, when exactly one entry
// of its directory matches it ignoring case, is that entry (song.fqs for SONG.FQS).
//
// Every write goes to a temporary file beside the target, is flushed and renamed over it,
// and the directory is flushed, so a failed write leaves the old file whole. A symbolic
// link is followed and the file it leads to is replaced; the old file's mode, owner and
// group carry over where the process may set them; a new file gets 0666 less the umask.
//
// Tests make the next open, write, flush, rename or close fail with a given errno through
// the Fail* fields; each is cleared when it fires.
class FileSystem {
 public:
  std::string Dir = ".";

  int FailNextOpen = 0;
  int FailNextWrite = 0;
  int FailNextSync = 0;
  int FailNextRename = 0;
  int FailNextClose = 0;

  // The path of name on disk as it stands.
  std::string PathOf(std::string_view name) const;
  // PathOf, or the one entry that matches name ignoring case when nothing has its name.
  std::string Locate(std::string_view name) const;

  // True when name is an existing regular file (a directory does not count).
  bool IsRegularFile(std::string_view name) const;
  // True when name exists as any kind of file, directories included.
  bool Exists(std::string_view name) const;
  // True when name, as Locate finds it, and the path on disk are one existing file (links
  // followed).
  bool SameFile(std::string_view name, const std::string& path) const;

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

  // WriteNewFile for a signal handler: path is as on disk (UTF-8, no lookup), and only
  // async-signal-safe calls are made, with no allocation. The file appears whole or not
  // at all.
  int WriteNewFileAt(const char* path, const void* bytes, std::size_t size);
  // Removes the temporary file of a write that a signal cut short; async-signal-safe.
  static void RemoveUnfinished();

 private:
  int Injected(int& slot);
  int WriteAt(const char* target, const void* bytes, std::size_t size, bool replace);
};

}  // namespace fq
