#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace fq {

struct Program;

// The rescue of a song with unsaved changes, for a program that a signal ends or that
// loses its terminal. Everything it needs is set aside when it is made, so writing it
// allocates nothing and makes only async-signal-safe calls: it can run in a signal
// handler whatever the program was doing.
//
// The song goes, in the song file format, beside the song, else in the working directory,
// else in $HOME, to the first free name of NAME.SAV, NAME.S01 ... NAME.S99, where NAME is
// the song name up to its dot, at most 8 characters (NONAME for an untitled song), so it
// fits the 12 places of the Load box. It never replaces a file and never takes the song's
// own name.
class RescueWriter {
 public:
  explicit RescueWriter(Program& p);
  RescueWriter(const RescueWriter&) = delete;
  RescueWriter& operator=(const RescueWriter&) = delete;

  // Writes the rescue when the song has unsaved changes: the path written, or null.
  const char* Write();
  // Write, in the form TerminalConsole::SetRescue takes.
  static void Run(void* writer) { static_cast<RescueWriter*>(writer)->Write(); }

 private:
  Program& P_;
  std::unique_ptr<std::uint8_t[]> Bytes_;
  char Home_[PATH_MAX] = {};
  char Written_[PATH_MAX] = {};
};

// The rescue written at once (not from a signal handler): the path written, or nothing.
std::string WriteRescueFile(Program& p);

}  // namespace fq
