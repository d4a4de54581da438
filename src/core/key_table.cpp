/*
 * Keeps the program's key help as constant tables and renders it as wrapped plain text, Markdown
 * or roff. The whole-table renderers walk the same section list in order, so one edited row
 * changes each of those outputs. Each renderer treats backticks its own way: plain text drops
 * them, Markdown lets them through as code spans, and roff turns them into font switches. The
 * tables have static storage, so the views and spans handed out stay valid while the program runs.
 */
#include "core/key_table.h"

#include <algorithm>

namespace fq {
namespace {

// Display text only: nothing here binds a key, so a binding changed elsewhere needs its row
// changed by hand. Rows are printed in this order.
constexpr KeyEntry EditorKeys[] = {
    {"arrows", "move the cursor"},
    {"PgUp, PgDn", "20 columns left / right"},
    {"Ctrl-Left, Ctrl-Right", "3 columns left / right"},
    {"Home, End", "to column 1 / to the end of the song"},
    {"`0`-`9` on a string line", "fret 0-9"},
    {"`)` `!` `@` `#` `$` `%` `^` `&` `*` `(`", "frets 10-19 (Fast Numbers on)"},
    {"Alt-0 ... Alt-9", "frets 20-29 (Fast Numbers on)"},
    {"Ctrl-V, Ctrl-S, Ctrl-G, Ctrl-E, Ctrl-U, Ctrl-W",
     "vibrato, slide up, slide down, bend, release bend, whammy bar bend"},
    {"Ctrl-N, Ctrl-O, Ctrl-L, Ctrl-R, Ctrl-K, Ctrl-T",
     "harmonic, semi-harmonic, left/right-hand muting, pick slide, tremolo"},
    {"the same technique key again",
     "keeps the technique for every note (\"Repeated\"); once more turns that off"},
    {"Ctrl-A", "no spaces after notes"},
    {"Esc", "closes a pending technique mark and ends the technique"},
    {"Space, Backspace", "blank a cell forwards / backwards"},
    {"Ins, Del", "open / remove a column on every line"},
    {"Ctrl-B, Ctrl-P", "insert a bar line / a system break"},
    {"Ctrl-F", "Fast Numbers on or off"},
    {"Ctrl-Z, Ctrl-Y", "undo, redo"},
    {"Shift with a move",
     "marks columns across every line (Shift with Left, Right, Home, End, PgUp, PgDn, "
     "Ctrl-Left, Ctrl-Right); a move without Shift ends the mark"},
    {"Ctrl-Ins or Ctrl-C", "copy the marked columns"},
    {"Shift-Del or Ctrl-X", "cut the marked columns"},
    {"Shift-Ins", "paste, inserting the columns at the cursor"},
    {"Alt-Ins", "paste over the columns from the cursor on"},
    {"F5", "play from the cursor, or the marked columns; a marker follows the sound"},
    {"F6, F7", "write the song as NAME.MID (MIDI) / NAME.MUSICXML (MusicXML) beside it"},
    {"F1", "this list of keys"},
    {"Alt-F, Alt-O, Alt-C", "the File, Options and Create menus"},
    {"Alt-X", "leave (asks first when the song has unsaved changes)"},
    {"any other character", "is typed into the staff as it is"},
};

constexpr KeyEntry PlayingKeys[] = {
    {"Up, Down", "5 beats a minute faster / slower, shown on row 19"},
    {"any other key", "stops it at once and does nothing else"},
};

constexpr KeyEntry MouseKeys[] = {
    {"click on a menu title", "opens the menu"},
    {"click on a menu item", "chooses it"},
    {"click outside an open menu", "closes it, as Esc"},
    {"click on the staff", "puts the cursor on that cell"},
    {"wheel", "moves the view by 3 columns"},
};

constexpr KeyEntry MenuKeys[] = {
    {"arrows, Enter, Esc", "move, choose, close"},
    {"the red hot letter", "chooses its item"},
    {"`+`, `-`", "step a slot of the Custom Lines list"},
};

constexpr KeyEntry ViewerKeys[] = {
    {"arrows, PgUp/PgDn, Home, End", "scroll"},
    {"Esc, Enter", "leave the viewer"},
};

constexpr KeyEntry HelpKeys[] = {
    {"arrows, PgUp/PgDn, Home, End", "scroll"},
    {"Esc", "close the help"},
};

// A new entry array reaches the whole-table outputs only once it is listed here.
constexpr KeySection Sections[] = {
    {"In the editor", EditorKeys},
    {"While the song plays (F5)", PlayingKeys},
    {"With the mouse (unless --no-mouse)", MouseKeys},
    {"In the menus", MenuKeys},
    {"In the TAB viewer", ViewerKeys},
    {"In the help (F1)", HelpKeys},
};

// Backticks have to go before wrapping, so that column widths count only the characters printed.
std::string Plain(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '`') out += c;
  return out;
}

// Words of text in lines of at most width characters; a word longer than that is cut.
std::vector<std::string> Wrap(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    // Without another blank, find gives npos and min turns it into the text's end; at then passes
    // the size and the loop stops.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string_view word = text.substr(at, end - at);
    at = end + 1;
    // Neighbouring blanks give empty words; skipping them folds a run of blanks into one.
    if (word.empty()) continue;
    // The 1 is the joining blank: at width 10, "move the" (8) and "cursor" (6) would need 15, so
    // "cursor" starts a new line.
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    // A word this long has already made the test above flush line, so its pieces come out in
    // order. The width must be at least 1, or remove_prefix would take nothing and the loop would
    // not end.
    while (static_cast<int>(word.size()) > width) {
      lines.emplace_back(word.substr(0, static_cast<std::size_t>(width)));
      word.remove_prefix(static_cast<std::size_t>(width));
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  // Empty text still gives one empty line, so the result has at least one element.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

// Markdown: a table cell cannot hold a bare bar.
std::string MarkdownCell(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

// roff: backslashes escaped, '-' as the minus sign that is typed, code spans in bold, and
// a line never starting with a control character.
std::string Roff(std::string_view text) {
  std::string out;
  bool bold = false;
  for (char c : text) {
    // Backticks come in pairs, so each one toggles between bold and roman.
    if (c == '`') {
      out += bold ? "\\fR" : "\\fB";
      bold = !bold;
    } else if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  // An unpaired backtick would otherwise leave the text that follows in bold.
  if (bold) out += "\\fR";
  // The zero-width \& keeps roff from reading a leading '.' or quote as a request. Only the first
  // character is checked, so the text must be a single line.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

}  // namespace

std::span<const KeySection> KeySections() {
  return Sections;
}

std::vector<std::string> EntryLines(std::span<const KeyEntry> entries, int width) {
  // The keys get three tenths of the width, within 10 to 26. The 4 below is the indent of two and
  // the gap of two: width 80 gives 24 for the keys and 52 for the text, and 2 + 24 + 2 + 52 = 80.
  const int keysWidth = std::clamp(width * 3 / 10, 10, 26);
  const int doesWidth = std::max(10, width - keysWidth - 4);
  std::vector<std::string> out;
  for (const KeyEntry& e : entries) {
    const auto keys = Wrap(Plain(e.Keys), keysWidth);
    const auto does = Wrap(Plain(e.Does), doesWidth);
    // The columns wrap independently, so the rows run to the longer one and the shorter one is
    // left blank.
    for (std::size_t i = 0; i < std::max(keys.size(), does.size()); ++i) {
      std::string line = "  " + (i < keys.size() ? keys[i] : std::string());
      if (i < does.size()) {
        // Wrap keeps the keys within keysWidth, so this resize only pads. Rows with no text on the
        // right are not padded and get no trailing blanks from it.
        line.resize(static_cast<std::size_t>(keysWidth) + 4, ' ');
        line += does[i];
      }
      out.push_back(line);
    }
  }
  return out;
}

std::vector<std::string> KeyTableLines(int width) {
  std::vector<std::string> out;
  for (const KeySection& section : Sections) {
    if (!out.empty()) out.emplace_back();
    out.emplace_back(section.Title);
    for (auto& line : EntryLines(section.Entries, width)) out.push_back(std::move(line));
  }
  return out;
}

std::string KeyTableMarkdown() {
  std::string out;
  for (const KeySection& section : Sections) {
    if (!out.empty()) out += '\n';
    // The empty line ends the title's paragraph, and the dashed row makes the row above it the
    // table's header.
    out += std::string(section.Title) + ":\n\n| Keys | What they do |\n|---|---|\n";
    for (const KeyEntry& e : section.Entries)
      out += "| " + MarkdownCell(e.Keys) + " | " + MarkdownCell(e.Does) + " |\n";
  }
  return out;
}

std::string EntriesRoff(std::span<const KeyEntry> entries) {
  std::string out;
  // The .TP request takes the next input line as the tag and what follows as its indented body, so
  // the keys must stay on one line.
  for (const KeyEntry& e : entries) out += ".TP\n" + Roff(e.Keys) + "\n" + Roff(e.Does) + "\n";
  return out;
}

std::string KeyTableRoff() {
  std::string out;
  // The title is a quoted macro argument, so a title must not contain a double quote.
  for (const KeySection& section : Sections)
    out += ".SS \"" + Roff(section.Title) + "\"\n" + EntriesRoff(section.Entries);
  return out;
}

}  // namespace fq
