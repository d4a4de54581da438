// Bytes the terminal back-end writes for one editor key, counted on a pseudo-terminal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "console/terminal_console.h"
#include "core/program.h"
#include "editor/key_loop.h"
#include "editor/screen_draw.h"
#include "shell/main_sequence.h"

namespace {

struct Pty {
  int Master = -1;
  int Slave = -1;
  Pty() {
    Master = posix_openpt(O_RDWR | O_NOCTTY);
    if (Master < 0 || grantpt(Master) != 0 || unlockpt(Master) != 0) std::abort();
    Slave = open(ptsname(Master), O_RDWR | O_NOCTTY);
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ioctl(Slave, TIOCSWINSZ, &ws);
    fcntl(Master, F_SETFL, O_NONBLOCK);
  }
  ~Pty() { close(Master); }
  void Drain() const {
    char buf[65536];
    while (read(Master, buf, sizeof buf) > 0) {
    }
  }
  void Send(std::string_view keys) const {
    if (write(Master, keys.data(), keys.size()) < 0) std::abort();
  }
};

// The drawing of the editor's next step, pushed as when it waits with no key queued.
void DrawAndShow(fq::TerminalConsole& term, fq::Program& p) {
  fq::EditorDraw(p, false);
  p.Ed.AwaitingInput = true;
  term.Present();
}

// One key through the real back-end: the key read from the terminal, handled, the pass's
// drawing done and the frame pushed, as when the program waits for the next key.
std::uint64_t BytesForKey(const Pty& pty, fq::TerminalConsole& term, fq::Program& p,
                          std::string_view keys) {
  pty.Drain();
  const auto before = term.BytesWritten();
  pty.Send(keys);
  fq::EditorStep(p);
  DrawAndShow(term, p);
  pty.Drain();
  return term.BytesWritten() - before;
}

void BM_TerminalBytesPerKey(benchmark::State& state, std::string_view keys, bool rewind) {
  Pty pty;
  std::string error;
  auto term = fq::TerminalConsole::OpenFd(pty.Slave, &error);
  if (!term) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto p = std::make_unique<fq::Program>(*term);
  fq::StartUp(*p);
  fq::SetUpEditor(*p);
  // A staff full of notes, so that a scroll changes nearly every staff cell.
  for (int line = 1; line <= p->Song.LineCount; ++line)
    for (int col = 1; col <= fq::MaxColumns; ++col)
      p->Song.At(line, col) =
          static_cast<std::uint8_t>(col % 7 == 0 ? '|' : '0' + (col + line) % 10);
  fq::DrawFrame(*p);
  DrawAndShow(*term, *p);
  std::uint64_t bytes = 0, keys_sent = 0;
  for (auto _ : state) {
    // Start each key from the same place, so that Right never scrolls and PgDn always does.
    if (rewind) {
      p->Ed.CursorCol = 60;
      p->Ed.ViewLeft = 1;
      p->Ed.RequestStaffRedraw();
      DrawAndShow(*term, *p);
    } else if (p->Ed.CursorCol > 70) {
      p->Ed.CursorCol = 1;
      DrawAndShow(*term, *p);
    }
    bytes += BytesForKey(pty, *term, *p, keys);
    ++keys_sent;
  }
  state.counters["bytes_per_key"] = static_cast<double>(bytes) / static_cast<double>(keys_sent);
}

BENCHMARK_CAPTURE(BM_TerminalBytesPerKey, RightWithoutScroll, "\x1b[C", false);
BENCHMARK_CAPTURE(BM_TerminalBytesPerKey, PgDnThatScrolls, "\x1b[6~", true);

}  // namespace
