/*
 * Formats a file name into the text of a window item.
 */
#include "core/windows.h"

#include <string>

namespace fq {

ItemText NameItem(std::string_view name) {
  std::string text = "Name: " + std::string(name);
  // Pads only, never cuts: a name over 12 characters moves the H right.
  if (text.size() < 18) text.resize(18, ' ');
  return ItemText(text + "H");
}

}  // namespace fq
