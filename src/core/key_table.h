#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fq {

// The program's keys, in one table: F1's help window, the key section of --help, the
// README's key table and the manual page are all made from it. Texts are ASCII; a part
// in backticks is a literal key (shown bold in the manual, as code in the README).
struct KeyEntry {
  std::string_view Keys;
  std::string_view Does;
};
struct KeySection {
  std::string_view Title;
  std::span<const KeyEntry> Entries;
};
std::span<const KeySection> KeySections();

// Entries as plain text lines of at most width characters, in two columns (the keys
// indented by two, what they do after them), each column wrapped at its blanks.
std::vector<std::string> EntryLines(std::span<const KeyEntry> entries, int width);
// Entries as manual page text (roff), one tagged paragraph each.
std::string EntriesRoff(std::span<const KeyEntry> entries);

// The table as plain text lines of at most width characters: each section's title, then
// its keys and what they do in two columns, a blank line between sections.
std::vector<std::string> KeyTableLines(int width);
// The table as Markdown (a heading line and a table per section), as the README holds it.
std::string KeyTableMarkdown();
// The table as manual page text (roff), one tagged paragraph per entry.
std::string KeyTableRoff();

}  // namespace fq
