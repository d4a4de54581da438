/*
 * Shows the outcome of a tab import in the message box ImportBox. Its text must be set before the
 * box opens, because SetBoxLines also sets the height that the box is opened with.
 */
#include "ui/import_box.h"

#include "core/program.h"
#include "core/tab_import.h"
#include "ui/message_box.h"

namespace fq {

void ShowImportFault(Program& p, const ImportError& error) {
  SetBoxLines(p, ImportBox, {"Error!", "Cannot import tab:", error.Text()});
  ShowMessageBoxUntilKey(p, ImportBox, true);
}

void ShowImportNotes(Program& p, std::string_view done, const std::vector<std::string>& notes) {
  if (notes.empty()) return;
  std::vector<std::string> lines{std::string(done)};
  lines.insert(lines.end(), notes.begin(), notes.end());
  SetBoxLines(p, ImportBox, lines);
  ShowMessageBoxUntilKey(p, ImportBox, true);
}

}  // namespace fq
