#include "support/fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor/key_loop.h"

namespace fq::test {

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "fqtest-XXXXXX").string();
  if (!::mkdtemp(templ.data())) std::abort();
  Path_ = templ;
}

TempDir::~TempDir() {
  std::error_code ec;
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
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool TempDir::Exists(std::string_view name) const {
  return std::filesystem::exists(File(name));
}

void ProgramTest::RunEditor() {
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
  return std::string(reinterpret_cast<const char*>(p.Song.Line(line) + (col - 1)),
                     static_cast<std::size_t>(n));
}

}  // namespace fq::test
