/*
 * Loads and saves the program's settings as one block of bytes in a single file.
 */
#include "commands/settings_file.h"

#include "core/program.h"
#include "core/settings.h"
#include "ui/message_box.h"

namespace fq {

void LoadSettings(Program& p) {
  // Defaults come first, so they stand when no file can be read.
  SetDefaults(p);
  if (auto bytes = p.Con.Files.ReadFile(SettingsFileName, SettingsFileSize))
    ApplySettingsBytes(p, *bytes);
}

void SaveSettings(Program& p) {
  const auto bytes = SettingsBytes(p);
  if (p.Con.Files.WriteFileAtomic(SettingsFileName, bytes.data(), bytes.size()) != 0)
    ShowMessageBoxUntilKey(p, 1, true);
  p.Win.MenuState = MenuStateExit;
}

}  // namespace fq
