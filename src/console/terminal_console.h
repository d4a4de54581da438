#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/key_decoder.h"
#include "console/lp_printer.h"
#include "console/renderer.h"
#include "console/synth_sound.h"

namespace fq {

// The console on a real terminal: raw keyboard input from /dev/tty through the key
// decoder, the screen drawn with the renderer on the alternate screen, the printer
// through the spooler, songs played through FluidSynth. Only one can be open at a time, since
// signal handlers restore the terminal it holds.
//
// Signals: the terminating ones (SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2,
// SIGALRM, SIGVTALRM, SIGXCPU) and the fatal ones (SIGABRT, SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGSYS) stop playback, run the rescue (see SetRescue), end a running `lp`,
// restore the terminal and end the program by the signal, all in the handler, so that no
// wait of the program outlasts them; every one of these signals is held off meanwhile, so
// a second one (closing a terminal sends SIGHUP, SIGCONT, SIGHUP) cannot cut the rescue
// short. SIGTSTP, SIGTTIN and SIGTTOU give the terminal back before the program stops;
// SIGCONT takes it again and the whole screen is drawn anew. SIGPIPE and SIGXFSZ are
// ignored, so a printer that goes away and a file-size limit are write errors. SIGWINCH
// follows the terminal's size.
class TerminalConsole : public Console {
 public:
  // Takes over the terminal, or returns null with a one-line reason in *error. Standard
  // output that is not a terminal fails before anything is touched.
  static std::unique_ptr<TerminalConsole> Open(std::string* error);
  // The same on tty_fd, an open terminal it takes over (closed on failure too), playing
  // through sound (FluidSynth when null).
  static std::unique_ptr<TerminalConsole> OpenFd(int ttyFd, std::string* error,
                                                 std::unique_ptr<SoundSink> sound = nullptr);

  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Gives the terminal back as it was: normal screen, auto-wrap on, original settings.
  // Safe to call more than once; the destructor, atexit, the terminate handler and the
  // signal handlers all use it.
  void Restore();

  // rescue(context) runs once when the program is ended by a signal or loses its
  // terminal, before the terminal is restored; then the program ends as killed by the
  // signal (status 128 + signal in a shell; a lost terminal counts as SIGHUP). It runs in
  // a signal handler: it may make only async-signal-safe calls and must not allocate.
  // Null for none.
  using RescueFn = void (*)(void* context);
  void SetRescue(RescueFn rescue, void* context);

  // Restores the terminal, then writes text (code page 437, lines ending in LF or CR LF)
  // to standard output in yellow, each line followed by the normal colour.
  void PrintAfterRestore(std::string_view text);

  // Mouse reports (clicks and the wheel) on or off; on unless told otherwise. Takes
  // effect at the next look for input; the restore routine always turns them off.
  void EnableMouse(bool on) { Mouse_ = on; }

  // Shows the screen now; the console also does this whenever the program waits for a
  // key and none is queued.
  void Present() override;

  // Every byte written to the terminal so far.
  std::uint64_t BytesWritten() const { return BytesWritten_; }

  int PrinterOpen() override { return Printer_.Open(); }
  int PrinterWrite(std::string_view bytes) override { return Printer_.Write(bytes); }
  int PrinterClose() override { return Printer_.Close(); }

  // The memory the program can still take (see FreeMemoryNow).
  std::uint64_t FreeMemory() override;

  SoundSink& Sound() override { return *Sound_; }

  // The spooler behind the printer calls, for its time limit.
  LpPrinter& Spooler() { return Printer_; }

  // Written at once: such a sequence neither moves the cursor nor changes the screen.
  void SendToTerminal(std::string_view sequence) override { Write(sequence); }

 protected:
  void Fetch(bool block) override;
  void FetchFor(int timeoutMs) override;

 private:
  TerminalConsole(int fd, std::unique_ptr<SoundSink> sound) : Fd_(fd), Sound_(std::move(sound)) {}

  void Write(std::string_view bytes);
  void ReadTerminal();
  void WaitForInput(int timeoutMs);
  // Takes what has arrived; waits up to timeoutMs for a key (-1: as long as it takes).
  void FetchWithin(int timeoutMs);
  void UpdateSize(bool waiting);
  [[noreturn]] void LoseTerminal();

  int Fd_;
  int WakeRead_ = -1;
  KeyDecoder Decoder_;
  Renderer Renderer_;
  LpPrinter Printer_;
  std::unique_ptr<SoundSink> Sound_;
  std::uint64_t BytesWritten_ = 0;
  int Cols_ = 0;
  int Rows_ = 0;
  bool Small_ = false;
  bool Mouse_ = true;
  // The terminal was told to report the mouse; entering the modes again clears it.
  bool MouseShown_ = false;
  std::string Frame_;
};

}  // namespace fq
