/*
 * Opens the terminal, runs the program on it and returns its status, or prints the reason and
 * returns 1 when no terminal opens.
 */
#include <cstdio>
#include <memory>
#include <string>

#include "console/terminal_console.h"
#include "core/program.h"
#include "shell/main_sequence.h"
#include "shell/rescue.h"

int main() {
  std::string error;
  auto terminal = fq::TerminalConsole::Open(&error);
  if (!terminal) {
    std::fprintf(stderr, "fretquill: %s\n", error.c_str());
    return 1;
  }
  auto program = std::make_unique<fq::Program>(*terminal);
  fq::RescueWriter rescue(*program);
  terminal->SetRescue(&fq::RescueWriter::Run, &rescue);
  const int status = fq::RunProgram(*program);
  // Unhooked before rescue and program are destroyed, since terminal, declared earlier, outlives
  // both.
  terminal->SetRescue(nullptr, nullptr);
  terminal->PrintAfterRestore(fq::ExitScreenText(*program));
  return status;
}
