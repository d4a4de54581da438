/*
 * Holds the start-up defaults and converts preferences, line count and tunings to and from a fixed
 * 30-byte record. SettingsBytes and ApplySettingsBytes share one layout: numbers at bytes 0, 1 and
 * 5, the flags placed by the Switches table, the line count at 10 and the tunings at 11 to 26. A
 * change to one must be matched in the other.
 */
#include "core/settings.h"

#include "core/program.h"

namespace fq {
namespace {

// The switches in their file order, bytes 2-4 and 6-9.
struct SwitchSlot {
  int Offset;
  std::uint8_t Preferences::*Field;
};
constexpr SwitchSlot Switches[] = {{2, &Preferences::EndWithBar},   {3, &Preferences::BreakOnBar},
                                   {4, &Preferences::PageBreaks},   {6, &Preferences::AutoSpace},
                                   {7, &Preferences::AutoBrackets}, {8, &Preferences::AddSpace},
                                   {9, &Preferences::FastNumbers}};

}  // namespace

void SetDefaults(Program& p) {
  p.SongNameItem() = NameItem("NONAME.FQS");
  p.Ed.ClearStaffFlag = 0;
  p.Ed.SavedFlag = 1;
  p.Prefs = Preferences{};
  p.Ed.UntitledFlag = 1;
  p.Win.MenuBarCount = 3;
  p.Ed.ViewLeft = 1;
  p.Ed.DrawnThumbColumn = 5;
  p.Ed.TechniqueMode = 0;
  p.Ed.TechniqueRepeat = 0;
  p.Song.SongLength = 10;
  p.Win.WindowDepth = 0;
  p.Song.LineCount = 10;
}

bool ApplySettingsBytes(Program& p, const std::vector<std::uint8_t>& b) {
  // The size test must come first, as it guards the read of b[10]. Nothing is written before this
  // line passes.
  if (b.size() < SettingsFileSize || b[10] < 1 || b[10] > MaxLines) return false;
  Preferences& pr = p.Prefs;
  // A width below 10 would leave no room for a system and divide by zero in the status row.
  pr.LineWidth = b[0] < 10 ? 10 : b[0];
  pr.PageLength = b[1];
  pr.StaffSpace = b[5];
  // Only a stored 1 turns a switch on; 2 or 255 reads as off.
  for (const auto& s : Switches) pr.*s.Field = b[s.Offset] == 1 ? 1 : 0;
  p.Song.LineCount = b[10];
  for (int line = 1; line <= MaxLines; ++line) {
    const std::uint8_t t = b[10 + line];
    // An index of 35 or more becomes 0, a blank line, so later NoteNames lookups stay in range.
    p.Song.LineTuning[line] = t < TuningCount ? t : 0;
  }
  return true;
}

std::array<std::uint8_t, SettingsFileSize> SettingsBytes(const Program& p) {
  std::array<std::uint8_t, SettingsFileSize> b{};
  const Preferences& pr = p.Prefs;
  b[0] = pr.LineWidth;
  b[1] = pr.PageLength;
  b[5] = pr.StaffSpace;
  for (const auto& s : Switches) b[s.Offset] = pr.*s.Field ? 1 : 0;
  b[10] = static_cast<std::uint8_t>(p.Song.LineCount & 0xFF);
  for (int line = 1; line <= MaxLines; ++line) b[10 + line] = p.Song.LineTuning[line];
  return b;
}

}  // namespace fq
