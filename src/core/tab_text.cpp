#include "core/tab_text.h"

#include <algorithm>

#include "console/cp437.h"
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
      : Song_(p.Song),
        Prefs_(p.Prefs),
        SongLength_(std::clamp<int>(p.Song.SongLength, 0, MaxColumns)),
        LineCount_(std::clamp<int>(p.Song.LineCount, 1, MaxLines)),
        // A width below 10 would leave a system of no columns.
        LineWidth_(std::max<int>(p.Prefs.LineWidth, 10)) {}

  std::string Build(std::string_view fileName) {
    Reserve();
    AppendLine(fileName);
    for (auto line : HeaderLines) AppendLine(line);
    PageBreak();
    LayOutSystems();
    RemoveTrailingBlanks(TabText_);
    return std::move(TabText_);
  }

 private:
  void AppendLine(std::string_view text) {
    TabText_.append(text);
    TabText_.append("\r\n");
  }

  void PageBreak() {
    if (Prefs_.PageBreaks == 1) TabText_.push_back('\f');
    LinesOnPage_ = 0;
  }

  // A first guess at the size, so that the usual song is built without the text moving.
  void Reserve() {
    const std::size_t systems = static_cast<std::size_t>(SongLength_ / (LineWidth_ - 3) + 1);
    const std::size_t perSystem =
        static_cast<std::size_t>(LineCount_) * (LineWidth_ + 3) + 2u * Prefs_.StaffSpace + 1;
    TabText_.reserve(1024 + systems * perSystem);
  }

  bool IsBreakColumn(int col) const {
    for (int line = 1; line <= LineCount_; ++line)
      if (Song_.At(line, col) != SystemBreakChar) return false;
    return true;
  }

  // Blank lines do not count, so with no string line every column is a bar column.
  bool IsBarColumn(int col) const {
    for (int line = 1; line <= LineCount_; ++line)
      if (Song_.IsStringLine(line) && Song_.At(line, col) != BarLineChar) return false;
    return true;
  }

  int WorkOutLabelWidth() const {
    for (int line = 1; line <= LineCount_; ++line)
      if (LabelOf(Song_.LineTuning[line])[0] != ' ') return 3;
    return 2;
  }

  void LayOutSystems() {
    LabelWidth_ = WorkOutLabelWidth();
    SystemStart_ = 1;
    do {
      SystemWidth_ = LineWidth_ - 3;
      bool forced = false;
      // Columns past the end need no look: the end of the song cuts the system there.
      const int inSong = std::min(SystemWidth_, SongLength_ - SystemStart_ + 1);
      for (int k = 1; k <= inSong; ++k) {
        if (IsBreakColumn(SystemStart_ + k - 1)) {
          SystemWidth_ = k;
          forced = true;
          break;
        }
      }
      if (SystemStart_ + SystemWidth_ - 1 > SongLength_) {
        SystemWidth_ = SongLength_ - SystemStart_ + 1;
      } else if (Prefs_.BreakOnBar != 0 && !forced) {
        for (int k = SystemWidth_; k >= 2; --k) {
          if (IsBarColumn(SystemStart_ + k - 1)) {
            SystemWidth_ = k;
            break;
          }
        }
      }
      AppendSystem();
      for (int i = 0; i < Prefs_.StaffSpace; ++i) {
        AppendLine("");
        ++LinesOnPage_;
      }
      if (LineCount_ + LinesOnPage_ + Prefs_.StaffSpace > Prefs_.PageLength) {
        LinesOnPage_ = 0;
        if (Prefs_.PageLength != 0) PageBreak();
      }
      SystemStart_ += SystemWidth_;
    } while (SystemStart_ <= SongLength_);
  }

  void AppendSystem() {
    for (int line = 1; line <= LineCount_; ++line) {
      const bool stringLine = Song_.IsStringLine(line);
      const bool endWithBar = stringLine && Prefs_.EndWithBar == 1;
      TabText_.append(LabelOf(Song_.LineTuning[line]).substr(3 - LabelWidth_));
      // The cells leave as UTF-8 through the glyph table, so a byte below 32 is its glyph
      // and never a control byte in the file or at the printer.
      const std::uint8_t* cells = Song_.Line(line) + (SystemStart_ - 1);
      for (int i = 0; i < SystemWidth_; ++i) {
        const std::uint8_t c = cells[i];
        if (c == SystemBreakChar)
          TabText_.push_back(endWithBar ? '|' : ' ');
        else if (c >= ' ' && c < 0x7F)
          TabText_.push_back(static_cast<char>(c));
        else
          TabText_.append(Cp437Utf8(c));
      }
      if (endWithBar && (SystemWidth_ == 0 || TabText_.back() != '|')) TabText_.push_back('|');
      TabText_.append("\r\n");
      ++LinesOnPage_;
    }
  }

  const Song& Song_;
  const Preferences& Prefs_;
  const int SongLength_;
  const int LineCount_;
  const int LineWidth_;

  std::string TabText_;
  int LinesOnPage_ = 0;
  int SystemStart_ = 1;
  int SystemWidth_ = 0;
  int LabelWidth_ = 2;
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
  return TabBuilder(p).Build(Cp437ToUtf8(TabFileName(p.SongName())));
}

}  // namespace fq
