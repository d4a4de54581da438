/*
 * Cuts the song name from its menu item, and keeps history and saved flag in step.
 */
#include "core/program.h"

namespace fq {

std::string Program::SongName() const {
  const std::string_view item = SongNameItem().View();
  // The size check keeps substr from throwing on a short item.
  std::string name(item.size() > 6 ? item.substr(6, 12) : std::string_view());
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

void Program::SongSaved() {
  History.MarkSaved();
  Ed.SavedFlag = 1;
}

void Program::SongReplaced(bool saved) {
  History.Clear(saved);
  Ed.SavedFlag = saved ? 1 : 0;
  Ed.MarkCol = 0;
  Ed.TypingRun = false;
  // Emptied here, so TakeOpenedFile sets the path after this call.
  ImportedFrom.clear();
}

}  // namespace fq
