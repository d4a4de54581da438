/*
 * Builds the menu and input-box texts that show preference values. One table ties a window and
 * item number to a Preferences field, and both the text builders and TogglePreference look items
 * up there. The texts are copies, so they go stale when a value changes until
 * RebuildPreferenceItems or TogglePreference writes them again.
 */
#include "ui/preference_items.h"

#include <string>

#include "core/program.h"

namespace fq {
namespace {

struct PreferenceItem {
  std::uint8_t Window;
  std::uint8_t Item;
  // A pointer to member, so one table serves reading and switching for any Program.
  std::uint8_t Preferences::*Field;
  bool IsSwitch;
  std::string_view Label;
  // Last character of the item text; RunWindow's code reads it as a hot letter's place or a field
  // width.
  char Code;
};

// A preference may appear twice with different codes: Line Width has '=' in window 3 for its first
// letter and '?' in window 9 for a field of three characters.
constexpr PreferenceItem Items[] = {
    {2, 1, &Preferences::AutoSpace, true, "Auto Space    ", 'B'},
    {2, 2, &Preferences::AutoBrackets, true, "Auto Brackets ", 'B'},
    {2, 3, &Preferences::AddSpace, true, "Add Space     ", 'B'},
    {2, 4, &Preferences::FastNumbers, true, "Fast Numbers  ", 'B'},
    {3, 4, &Preferences::LineWidth, false, "Line Width:  ", '='},
    {3, 5, &Preferences::PageLength, false, "Page Length: ", '>'},
    {3, 6, &Preferences::EndWithBar, true, "End with Bar ", '='},
    {3, 7, &Preferences::BreakOnBar, true, "Break on Bar ", '='},
    {3, 8, &Preferences::PageBreaks, true, "Page Breaks  ", '?'},
    {3, 9, &Preferences::StaffSpace, false, "Staff Space: ", '='},
    {9, 1, &Preferences::LineWidth, false, "Line Width:  ", '?'},
    {5, 1, &Preferences::PageLength, false, "Page Length: ", '?'},
    {8, 1, &Preferences::StaffSpace, false, "Staff Space: ", '?'},
};

const PreferenceItem* Find(std::uint8_t window, std::uint8_t item) {
  for (const auto& pi : Items)
    if (pi.Window == window && pi.Item == item) return &pi;
  return nullptr;
}

}  // namespace

ItemText PreferenceItemText(Program& p, std::uint8_t window, std::uint8_t item) {
  const PreferenceItem* pi = Find(window, item);
  if (!pi) return p.Win.MenuDefs[window].Items[item];
  const std::uint8_t value = p.Prefs.*pi->Field;
  if (pi->IsSwitch) return ItemText(std::string(pi->Label) + (value ? "On " : "Off") + pi->Code);
  std::string n = std::to_string(value);
  // Padding to three characters keeps the text length fixed: 8 becomes "8  ", and a byte never
  // needs more than three digits.
  n.resize(3, ' ');
  return PreferenceItemTextShowing(p, window, item, n);
}

ItemText PreferenceItemTextShowing(Program& p, std::uint8_t window, std::uint8_t item,
                                   std::string_view shown) {
  const PreferenceItem* pi = Find(window, item);
  if (!pi || pi->IsSwitch) return p.Win.MenuDefs[window].Items[item];
  return ItemText(std::string(pi->Label) + std::string(shown) + pi->Code);
}

void RebuildPreferenceItems(Program& p) {
  for (const auto& pi : Items)
    p.Win.MenuDefs[pi.Window].Items[pi.Item] = PreferenceItemText(p, pi.Window, pi.Item);
}

void TogglePreference(Program& p, std::uint8_t window, std::uint8_t item, OpenWindow* open) {
  const PreferenceItem* pi = Find(window, item);
  if (!pi || !pi->IsSwitch) return;
  std::uint8_t& value = p.Prefs.*pi->Field;
  value = value ? 0 : 1;
  const ItemText text = PreferenceItemText(p, window, item);
  p.Win.MenuDefs[window].Items[item] = text;
  // An open window draws from its own copy of the items, so changing the definition alone would
  // not show until it is opened again.
  if (open) open->Items[item] = text;
}

}  // namespace fq
