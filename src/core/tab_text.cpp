#include "core/tab_text.h"

#include <algorithm>

#include "core/program.h"

namespace fq {
namespace {

// Header lines 2 to 12; line 1 is the file name.
constexpr std::string_view HeaderLines[] = {
    "",
    "This TAB transcription was created using FRETQUILL version 1.0",
    "Please tell us what you think of FRETQUILL and report any bugs to",
    "The FRETQUILL developers, on the project's issue tracker",
    "                    named in the README of FRETQUILL",
    "",
    "FRETQUILL is free of charge. If you find it useful and worth paying",
    "for, please consider a small contribution to its development.",
    "",
    "--------------------------------------------------------------------",
    "",
};

// Cuts the blanks that stand right before each CR, in one pass over the text.
void RemoveTrailingBlanks(std::string& text) {
  std::size_t w = 0;
  std::size_t keep = 0;  // end of the text kept so far, blanks after it still pending
  for (char c : text) {
    if (c == '\r') w = keep;
    text[w++] = c;
    if (c != ' ') keep = w;
  }
  text.resize(w);
}

class TabBuilder {
 public:
  explicit TabBuilder(const Program& p)
      : song_(p.Song),
        prefs_(p.Prefs),
        SongLength(std::clamp<int>(p.Song.SongLength, 0, MaxColumns)),
        LineCount(std::clamp<int>(p.Song.LineCount, 1, MaxLines)),
        // A width below 10 would leave a system of no columns.
        LineWidth(std::max<int>(p.Prefs.LineWidth, 10)) {}

  std::string Build(std::string_view fileName) {
    Reserve();
    AppendLine(fileName);
    for (auto line : HeaderLines) AppendLine(line);
    PageBreak();
    LayOutSystems();
    RemoveTrailingBlanks(TabText);
    return std::move(TabText);
  }

 private:
  void AppendLine(std::string_view text) {
    TabText.append(text);
    TabText.append("\r\n");
  }

  void PageBreak() {
    if (prefs_.PageBreaks == 1) TabText.push_back('\f');
    LinesOnPage = 0;
  }

  // A first guess at the size, so that the usual song is built without the text moving.
  void Reserve() {
    const std::size_t systems = static_cast<std::size_t>(SongLength / (LineWidth - 3) + 1);
    const std::size_t perSystem =
        static_cast<std::size_t>(LineCount) * (LineWidth + 3) + 2u * prefs_.StaffSpace + 1;
    TabText.reserve(1024 + systems * perSystem);
  }

  bool IsBreakColumn(int col) const {
    for (int line = 1; line <= LineCount; ++line)
      if (song_.At(line, col) != SystemBreakChar) return false;
    return true;
  }

  // Blank lines do not count, so with no string line every column is a bar column.
  bool IsBarColumn(int col) const {
    for (int line = 1; line <= LineCount; ++line)
      if (song_.IsStringLine(line) && song_.At(line, col) != BarLineChar) return false;
    return true;
  }

  int WorkOutLabelWidth() const {
    for (int line = 1; line <= LineCount; ++line)
      if (LabelOf(song_.LineTuning[line])[0] != ' ') return 3;
    return 2;
  }

  void LayOutSystems() {
    LabelWidth = WorkOutLabelWidth();
    SystemStart = 1;
    do {
      SystemWidth = LineWidth - 3;
      bool forced = false;
      // Columns past the end need no look: the end of the song cuts the system there.
      const int inSong = std::min(SystemWidth, SongLength - SystemStart + 1);
      for (int k = 1; k <= inSong; ++k) {
        if (IsBreakColumn(SystemStart + k - 1)) {
          SystemWidth = k;
          forced = true;
          break;
        }
      }
      if (SystemStart + SystemWidth - 1 > SongLength) {
        SystemWidth = SongLength - SystemStart + 1;
      } else if (prefs_.BreakOnBar != 0 && !forced) {
        for (int k = SystemWidth; k >= 2; --k) {
          if (IsBarColumn(SystemStart + k - 1)) {
            SystemWidth = k;
            break;
          }
        }
      }
      AppendSystem();
      for (int i = 0; i < prefs_.StaffSpace; ++i) {
        AppendLine("");
        ++LinesOnPage;
      }
      if (LineCount + LinesOnPage + prefs_.StaffSpace > prefs_.PageLength) {
        LinesOnPage = 0;
        if (prefs_.PageLength != 0) PageBreak();
      }
      SystemStart += SystemWidth;
    } while (SystemStart <= SongLength);
  }

  void AppendSystem() {
    for (int line = 1; line <= LineCount; ++line) {
      const bool stringLine = song_.IsStringLine(line);
      const bool endWithBar = stringLine && prefs_.EndWithBar == 1;
      TabText.append(LabelOf(song_.LineTuning[line]).substr(3 - LabelWidth));
      const std::size_t from = TabText.size();
      const auto* cells = reinterpret_cast<const char*>(song_.Line(line) + (SystemStart - 1));
      TabText.append(cells, static_cast<std::size_t>(SystemWidth));
      std::replace(TabText.begin() + static_cast<std::ptrdiff_t>(from), TabText.end(),
                   static_cast<char>(SystemBreakChar), endWithBar ? '|' : ' ');
      if (endWithBar && (SystemWidth == 0 || TabText.back() != '|')) TabText.push_back('|');
      TabText.append("\r\n");
      ++LinesOnPage;
    }
  }

  const Song& song_;
  const Preferences& prefs_;
  const int SongLength;
  const int LineCount;
  const int LineWidth;

  std::string TabText;
  int LinesOnPage = 0;
  int SystemStart = 1;
  int SystemWidth = 0;
  int LabelWidth = 2;
};

}  // namespace

std::string TabFileName(std::string_view songName) {
  std::string_view name = songName.substr(0, 8);
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // A name that is all dot or blanks would leave a hidden file named ".TAB".
  if (name.empty()) name = "NONAME";
  return std::string(name) + ".TAB";
}

std::string BuildTabText(const Program& p) {
  return TabBuilder(p).Build(TabFileName(p.SongName()));
}

}  // namespace fq
