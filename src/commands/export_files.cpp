/*
 * Exports the song and reports the outcome in a message box. ExportSongFile builds all the bytes
 * in memory before it writes, so running out of memory there leaves the disk untouched. A failed
 * write gives an errno value, which WriteFaultText turns into the short reason shown in the error
 * box.
 */
#include "commands/export_files.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/program.h"
#include "ui/message_box.h"

namespace fq {
namespace {

struct Fault {
  int Error;
  std::string_view Text;
};
// The system's own texts are longer than a box line for most of these.
constexpr Fault Faults[] = {
    {ENOSPC, "disk full"},           {EDQUOT, "disk quota exceeded"},
    {EACCES, "permission denied"},   {EPERM, "permission denied"},
    {EROFS, "read-only disk"},       {EISDIR, "name is a folder"},
    {ENOENT, "folder not found"},    {ENOTDIR, "folder not found"},
    {EFBIG, "file too large"},       {ENAMETOOLONG, "name too long"},
    {EMFILE, "too many open files"}, {ENFILE, "too many open files"},
    {ETXTBSY, "file busy"},          {EIO, "disk failure"},
};

}  // namespace

std::string_view WriteFaultText(int error) {
  for (const Fault& f : Faults)
    if (f.Error == error) return f.Text;
  // The view may point into strerror's own buffer, so use it before strerror is called again. A
  // text of 21 characters or more gives way to the general one.
  const std::string_view text = std::strerror(error);
  return text.size() <= 20 ? text : "disk failure";
}

void ExportSongFile(Program& p, ExportKind kind) {
  const std::string name = ExportFileName(p.SongName(), kind);
  std::vector<std::uint8_t> bytes;
  try {
    bytes = ExportBytes(p, kind);
  } catch (const std::bad_alloc&) {
    ShowMessageBoxUntilKey(p, MemoryBox, true);
    return;
  }
  if (const int error = p.Con.Files.WriteFileAtomic(name, bytes)) {
    SetBoxLine(p, ExportErrorBox, 3, name);
    SetBoxLine(p, ExportErrorBox, 4, WriteFaultText(error));
    ShowMessageBoxUntilKey(p, ExportErrorBox, true);
    return;
  }
  SetBoxLine(p, ExportDoneBox, 2, name);
  ShowMessageBoxUntilKey(p, ExportDoneBox, true);
}

}  // namespace fq
