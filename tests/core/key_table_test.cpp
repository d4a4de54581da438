#include "core/key_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fq::test {
namespace {

constexpr std::string_view BlockStart = "<!-- keys: made from src/core/key_table.cpp -->\n";
constexpr std::string_view BlockEnd = "<!-- /keys -->";

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream in{std::string(text)};
  for (std::string w; in >> w;) {
    std::erase(w, '`');
    if (!w.empty()) words.push_back(w);
  }
  return words;
}

// The README's key table is the program's: FQ_UPDATE_README=1 writes it in.
TEST(KeyTable, IsTheReadmeTable) {
  const std::string path = std::string(FQ_SOURCE_DIR) + "/README.md";
  std::ifstream in(path, std::ios::binary);
  std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto start = readme.find(BlockStart);
  const auto end = readme.find(BlockEnd);
  ASSERT_NE(start, std::string::npos) << path << " lacks the line " << BlockStart;
  ASSERT_NE(end, std::string::npos) << path << " lacks the line " << BlockEnd;
  const auto from = start + BlockStart.size();
  const std::string table = KeyTableMarkdown();
  if (std::getenv("FQ_UPDATE_README")) {
    readme.replace(from, end - from, table);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << readme;
    return;
  }
  EXPECT_EQ(readme.substr(from, end - from), table)
      << "the README's key table differs from the program's; run the test with "
         "FQ_UPDATE_README=1 to write it in";
}

// Every word of the table survives the wrapping, in lines that fit: the F1 window's 72
// columns, --help's 79, and a narrow 40.
TEST(KeyTable, PlainLinesKeepEveryWordWithinTheirWidth) {
  std::vector<std::string> want;
  for (const KeySection& s : KeySections()) {
    for (auto& w : Words(s.Title)) want.push_back(w);
    for (const KeyEntry& e : s.Entries) {
      for (auto& w : Words(e.Keys)) want.push_back(w);
      for (auto& w : Words(e.Does)) want.push_back(w);
    }
  }
  std::sort(want.begin(), want.end());
  for (int width : {40, 72, 79}) {
    std::vector<std::string> got;
    for (const std::string& line : KeyTableLines(width)) {
      EXPECT_LE(static_cast<int>(line.size()), width) << line;
      EXPECT_EQ(line.find('`'), std::string::npos) << line;
      for (auto& w : Words(line)) got.push_back(w);
    }
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << "width " << width;
  }
}

TEST(KeyTable, SectionTitlesStandAloneAndEntriesAreIndented) {
  const auto lines = KeyTableLines(72);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "In the editor");
  int titles = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty() || lines[i][0] == ' ') continue;
    ++titles;
    if (i > 0) {
      EXPECT_TRUE(lines[i - 1].empty()) << "no blank line before " << lines[i];
    }
  }
  EXPECT_EQ(titles, static_cast<int>(KeySections().size()));
}

// roff takes a line that starts with a dot or an apostrophe as a request: only the
// page's own requests may, and a key's minus is escaped so that it reads as typed.
TEST(KeyTable, RoffHasOnlyItsOwnRequests) {
  std::istringstream in(KeyTableRoff());
  int entries = 0;
  for (std::string line; std::getline(in, line);) {
    if (line == ".TP") ++entries;
    if (!line.empty() && (line[0] == '.' || line[0] == '\'')) {
      EXPECT_TRUE(line == ".TP" || line.starts_with(".SS \"")) << line;
    }
    EXPECT_EQ(line.find('`'), std::string::npos) << line;
    for (std::size_t at = line.find('-'); at != std::string::npos; at = line.find('-', at + 1)) {
      EXPECT_TRUE(at > 0 && line[at - 1] == '\\') << line;
    }
  }
  int want = 0;
  for (const KeySection& s : KeySections()) want += static_cast<int>(s.Entries.size());
  EXPECT_EQ(entries, want);
}

TEST(KeyTable, MarkdownEscapesBars) {
  const std::string md = KeyTableMarkdown();
  std::istringstream in(md);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("| ")) continue;
    // Three bars stand alone in every row: its edges and the one between the cells.
    int bars = 0;
    for (std::size_t i = 0; i < line.size(); ++i)
      if (line[i] == '|' && (i == 0 || line[i - 1] != '\\')) ++bars;
    EXPECT_EQ(bars, 3) << line;
  }
}

}  // namespace
}  // namespace fq::test
