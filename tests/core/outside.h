#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fq::test {

// Runs a shell command; its standard output and error in *out, its exit status returned
// (-1 when it could not be run).
inline int RunCommand(const std::string& command, std::string* out = nullptr) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) text.append(buf.data(), n);
  const int status = pclose(pipe);
  if (out != nullptr) *out = std::move(text);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool Installed(const std::string& program) {
  return RunCommand("command -v " + program + " >/dev/null") == 0;
}

// The first Python 3 that can import module (Debian's packages live in /usr/bin/python3,
// which a python3 earlier on PATH may not see); empty when none can.
inline std::string PythonWith(const std::string& module) {
  for (const char* python : {"/usr/bin/python3", "python3"})
    if (RunCommand(std::string(python) + " -c 'import " + module + "' >/dev/null") == 0)
      return python;
  return {};
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fq::test
