// The command-line parser: any bytes as arguments, split at NUL bytes. A parse either
// fails with a one-line fault or gives a command line that keeps to its own rules.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> args;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\0', at), text.size());
    args.emplace_back(std::string_view(text).substr(at, end - at));
    at = end + 1;
  }
  if (!text.empty() && text.back() == '\0') args.pop_back();
  std::string error;
  const auto line = fq::ParseCommandLine(args, &error);
  if (!line) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  using Action = fq::CommandLine::Action;
  if (line->Do == Action::Export && line->File.empty()) std::abort();
  if (line->Do != Action::Export && !line->Output.empty() && line->Do != Action::Help &&
      line->Do != Action::Version)
    std::abort();
  if (line->Tempo < 0 || line->Tempo > 999) std::abort();
  return 0;
}
