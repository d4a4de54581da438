#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/key_loop.h"
#include "shell/main_sequence.h"
#include "support/fixture.h"
#include "support/screen_probe.h"

namespace fq::test {

// One key of a key script: typed characters, or an extended key made with X().
struct Stroke {
  std::string Bytes;
  Stroke(const char* text) : Bytes(text) {}  // NOLINT: scripts are written as literals
  Stroke(char c) : Bytes(1, c) {}            // NOLINT
};
inline Stroke X(std::uint8_t code) {
  Stroke s("");
  s.Bytes = {'\0', static_cast<char>(code)};
  return s;
}

// A fresh program of its own, in the editor and waiting for a key, for tests that run one
// key script per case. Send queues a script and runs until the keys run out; a script that
// ends inside a window leaves it open on screen (WindowDepth above 0) and the session can
// then only be inspected.
class Session : public ScreenProbe {
 public:
  Session() : P_(std::make_unique<Program>(con)) {
    con.Files.Dir = dir.Path();
    StartUp(*P_);
    SetUpEditor(*P_);
    try {
      EditorPass(*P_);
    } catch (const KeysExhausted&) {
    }
  }

  Program& p() { return *P_; }

  void Send(std::initializer_list<Stroke> keys) { Send(std::vector<Stroke>(keys)); }
  void Send(const std::vector<Stroke>& keys) {
    // Keys can only go on from the editor: a window left open by an earlier script has
    // lost the call that ran it.
    if (P_->Win.WindowDepth != 0) {
      ADD_FAILURE() << "keys sent while a window is left open";
      return;
    }
    for (const auto& k : keys)
      for (char c : k.Bytes) con.Push(static_cast<std::uint8_t>(c));
    try {
      while (EditorStep(*P_)) {
      }
    } catch (const KeysExhausted&) {
    }
  }

  TempDir dir;
  MemoryConsole con;

 protected:
  const Screen& ProbedScreen() const override { return con.Scr; }

 private:
  std::unique_ptr<Program> P_;
};

}  // namespace fq::test
