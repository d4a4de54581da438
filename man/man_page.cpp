// Makes the manual page from its template: the options and keys come from the tables the
// program itself shows, so the page cannot drift from --help and F1.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "core/key_table.h"
#include "shell/command_line.h"

namespace {

void Replace(std::string& text, const std::string& mark, const std::string& with) {
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
    text.replace(at, mark.size(), with);
    at += with.size();
  }
}

// A substituted block ends in a newline of its own; the mark's line ends in another.
std::string Block(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: fq_man_page TEMPLATE OUT VERSION\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (!in) {
    std::cerr << "fq_man_page: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string page = buffer.str();
  Replace(page, "@OPTIONS@", Block(fq::OptionsRoff()));
  Replace(page, "@KEYS@", Block(fq::KeyTableRoff()));
  Replace(page, "@VERSION@", argv[3]);
  std::ofstream out(argv[2], std::ios::binary);
  out << page;
  out.close();
  if (!out) {
    std::cerr << "fq_man_page: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
