#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "support/fixture.h"

namespace fq::test {

// True when the process has ended (gone, or a zombie no one has reaped yet), waiting a
// while for a kill that has been sent to take effect.
inline bool Ended(pid_t pid) {
  for (int i = 0; i < 2000; ++i) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    bool running = false;
    while (std::getline(status, line))
      if (line.rfind("State:", 0) == 0) running = line.find('Z') == std::string::npos;
    if (!running) return true;
    usleep(1000);
  }
  return false;
}

// An `lp` of the test's own, first on PATH while the object lives: a shell script with the
// given body in a scratch directory. Job() is what it saved with `cat > "$JOB"`.
class FakeLp {
 public:
  explicit FakeLp(const std::string& body, bool onlyThis = false) {
    const char* old = std::getenv("PATH");
    if (old) OldPath_ = old;
    if (!body.empty()) {
      const std::string script = dir.File("lp");
      std::ofstream(script) << "#!/bin/sh\nJOB='" << dir.File("job") << "'\nARGS='"
                            << dir.File("args") << "'\n"
                            << body << "\n";
      ::chmod(script.c_str(), 0755);
    }
    const std::string path = onlyThis || !OldPath_ ? dir.Path() : dir.Path() + ":" + *OldPath_;
    ::setenv("PATH", path.c_str(), 1);
  }
  ~FakeLp() {
    if (OldPath_)
      ::setenv("PATH", OldPath_->c_str(), 1);
    else
      ::unsetenv("PATH");
  }
  FakeLp(const FakeLp&) = delete;
  FakeLp& operator=(const FakeLp&) = delete;

  std::string Job() const { return Read("job"); }
  std::string Args() const { return Read("args"); }

  // A PATH with no lp on it at all.
  static FakeLp Missing() { return FakeLp("", true); }

  TempDir dir;

 private:
  std::string Read(const char* name) const {
    const auto bytes = dir.Read(name);
    return {bytes.begin(), bytes.end()};
  }
  std::optional<std::string> OldPath_;
};

// Records its arguments and the job, and succeeds.
inline constexpr const char* RecordingLp = "echo \"$#:$*\" > \"$ARGS\"\ncat > \"$JOB\"";

}  // namespace fq::test
