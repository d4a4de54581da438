/*
 * Implements the shared test support: a scratch directory, a memory-limited child process, and the
 * stepping of the editor on queued keys. The editor runs in the test's own thread and stops by
 * throwing KeysExhausted when it wants a key that is not queued. RunEditor makes the first pass,
 * and Continue resumes from the state kept in the program after more keys are queued.
 */
#include "support/fixture.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor/key_loop.h"

namespace fq::test {

bool UnderAddressSpaceLimit(std::uint64_t room, const std::function<bool()>& check) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    // The first number in statm is the total mapped size in pages; 1000 pages of 4096 bytes give
    // 4096000, and room is added to that.
    const std::uint64_t size = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{size + room, size + room};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    // _exit skips the exit handlers and stream buffers copied from the parent, which would
    // otherwise run or be flushed twice.
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  // A child killed by a signal, or one that could not set its limit, counts as false too.
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> DirEntries(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& e : std::filesystem::directory_iterator(dir, error))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "fqtest-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so the path is stored only afterwards.
  if (!::mkdtemp(templ.data())) std::abort();
  Path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(Path_, ec);
}

void TempDir::Write(std::string_view name, const std::vector<std::uint8_t>& bytes) const {
  std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void TempDir::WriteText(std::string_view name, std::string_view text) const {
  Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> TempDir::Read(std::string_view name) const {
  std::ifstream in(File(name), std::ios::binary);
  // A missing file reads as empty, just like a file of no bytes.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TempDir::Exists(std::string_view name) const {
  return std::filesystem::exists(File(name));
}

void ProgramTest::RunEditor() {
  // A test may call Start itself and change the program before this; it is not started again.
  if (!Started) Start();
  try {
    EditorPass(p);
  } catch (const KeysExhausted&) {
  }
}

void ProgramTest::Continue() {
  try {
    // The editor stopped in its wait for input; its step goes on from there.
    while (EditorStep(p)) {
    }
  } catch (const KeysExhausted&) {
  }
}

std::string ProgramTest::Cells(int line, int col, int n) const {
  // Columns count from 1, so column 2996 is at offset 2995.
  return std::string(reinterpret_cast<const char*>(p.Song.Line(line) + (col - 1)),
                     static_cast<std::size_t>(n));
}

}  // namespace fq::test
