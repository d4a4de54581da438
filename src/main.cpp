#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "console/terminal_console.h"
#include "core/program.h"
#include "shell/command_line.h"
#include "shell/main_sequence.h"
#include "shell/rescue.h"

int main(int argc, char** argv) {
  fq::CommandLine line;
  std::optional<fq::StartFile> file;
  if (const auto status = fq::AnswerCommandLine(argc, argv, &line, &file)) return *status;

  std::string error;
  auto terminal = fq::TerminalConsole::Open(&error);
  if (!terminal) {
    std::fprintf(stderr, "fretquill: %s\n", error.c_str());
    return 1;
  }
  terminal->EnableMouse(line.Mouse);
  auto program = std::make_unique<fq::Program>(*terminal);
  if (line.Tempo > 0) program->Tempo.Bpm = line.Tempo;
  fq::RescueWriter rescue(*program);
  terminal->SetRescue(&fq::RescueWriter::Run, &rescue);
  const int status = fq::RunProgram(*program, file ? &*file : nullptr);
  terminal->SetRescue(nullptr, nullptr);
  terminal->PrintAfterRestore(fq::ExitScreenText(*program));
  return status;
}
