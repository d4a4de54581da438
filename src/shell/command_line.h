#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/open_file.h"

namespace fq {

struct Program;
class FileSystem;

enum class ExportFormat : std::uint8_t { Tab, Midi, MusicXml };

// What the command line asks for.
struct CommandLine {
  enum class Action : std::uint8_t { Edit, Export, Help, Version };
  Action Do = Action::Edit;
  // The file to open or export; empty for none.
  std::string File;
  ExportFormat Format = ExportFormat::Tab;
  // -o: a path, "-" for standard output; empty: beside the song, named as Create names it.
  std::string Output;
  bool Mouse = true;
  // --tempo in beats per minute (20 to 400); 0 when not given.
  int Tempo = 0;
};

// The arguments after the program's name, parsed with GNU conventions (long options with
// "=" or a separate value, unique abbreviations, "--" ends the options). A wrong command
// line gives nothing and its fault in one line in *error.
std::optional<CommandLine> ParseCommandLine(std::span<const std::string_view> args,
                                            std::string* error);

// The synopsis and the options; the whole --help text (usage, then the keys); --version.
std::string UsageText();
std::string HelpText();
std::string VersionText();
// The options as manual page text (roff).
std::string OptionsRoff();

// FILE, read before the terminal is taken: where the program keeps the song's files, the
// name it shows and saves under, and what the file holds when it exists: a song file, or a
// text tab (then the name is the file's with ".FQS", so a save goes beside it).
struct StartFile {
  std::string Dir = ".";
  std::string Name;
  std::optional<OpenedFile> Contents;
  // The path the contents were read from.
  std::string Path;
};
// Reads FILE. A name that does not exist is an empty song under that name, unless
// mustExist. Status 0, or 2 when it does not read (or its name cannot be a song name),
// 1 when it is neither a song file nor a text tab; the fault in one line in *error.
int ReadStartFile(std::string_view file, bool mustExist, StartFile* out, std::string* error);
// Puts a read FILE into the editor, as File > Load does: the song and its cursor and view,
// the tab, or an empty song, under its name.
void OpenStartFile(Program& p, const StartFile& file);

// --export: writes FILE in the format without a screen. Output "-" goes to *standardOutput.
// Status 0, or 1 or 2 with the fault in one line in *error.
int ExportSong(const CommandLine& line, std::string* standardOutput, std::string* error);

// The whole command line before the editor starts: prints help, version, usage faults and
// exports, and gives their exit status; or gives nothing, with *line and *file filled,
// when the editor is to run.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, CommandLine* line,
                                     std::optional<StartFile>* file);

}  // namespace fq
