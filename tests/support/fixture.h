#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/memory_console.h"
#include "core/program.h"
#include "shell/main_sequence.h"
#include "support/screen_probe.h"

namespace fq::test {

// A scratch working directory, removed with everything in it when the test ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return Path_; }
  std::string File(std::string_view name) const { return Path_ + "/" + std::string(name); }
  void Write(std::string_view name, const std::vector<std::uint8_t>& bytes) const;
  void WriteText(std::string_view name, std::string_view text) const;
  std::vector<std::uint8_t> Read(std::string_view name) const;
  bool Exists(std::string_view name) const;

 private:
  std::string Path_;
};

// Runs check in a child process of its own whose address space is capped at what it has
// mapped plus room bytes, so the limit stays there; true when check gave true. A test uses
// it for a real `ulimit -v`.
bool UnderAddressSpaceLimit(std::uint64_t room, const std::function<bool()>& check);

// The names in a directory, sorted; none when it does not exist.
std::vector<std::string> DirEntries(const std::string& dir);

// A fresh program over an in-memory console whose files live in a scratch directory.
class ProgramTest : public ::testing::Test, public ScreenProbe {
 public:
  ProgramTest() : p(con) { con.Files.Dir = dir.Path(); }

  // Start-up and editor set-up, as the program does before its first key.
  void Start() {
    StartUp(p);
    SetUpEditor(p);
    Started = true;
  }
  // Runs the editor until it waits for a key that was not queued.
  void RunEditor();
  // Runs the editor on the queued keys, continuing an earlier RunEditor.
  void Continue();
  // Feeds keys to a loop that was started with RunEditor.
  void Keys(std::string_view bytes) {
    con.Type(bytes);
    Continue();
  }
  void Ext(std::uint8_t code) {
    con.PushExtended(code);
    Continue();
  }

  // Cells col..col+n-1 of a staff line.
  std::string Cells(int line, int col, int n) const;

  TempDir dir;
  MemoryConsole con;
  Program p;
  bool Started = false;

 protected:
  const Screen& ProbedScreen() const override { return con.Scr; }
};

}  // namespace fq::test
