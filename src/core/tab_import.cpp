#include "core/tab_import.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "console/cp437.h"

namespace fq {
namespace {

using Row = std::vector<std::uint8_t>;

// One line of the text, decoded to code page 437 cells: tabs expanded, form feeds taken
// out, trailing blanks removed.
struct TextLine {
  int Number = 0;
  Row Cells;
};

constexpr std::string_view OwnHeader = "This TAB transcription was created using FRETQUILL";
constexpr int TabStop = 8;
// Longer than any system the staff can take; a longer line is cut here, so that a line of
// tab characters cannot take eight times the memory of the text.
constexpr int MaxLineCells = MaxColumns + 1000;
constexpr int MinStrings = 3;
constexpr int MaxTextBeside = 4;  // text lines taken above a block, and below it
constexpr int MaxStaffSpace = 255;

// ---------------------------------------------------------------------------------------
// Bytes to cells

// Windows-1252 in 0x80-0x9F: 8-bit text files that are not UTF-8 hold its dashes and
// quotes there, never the C1 control codes of Latin-1.
constexpr char32_t Cp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// The cell a code point reads as, or -1 for one that takes no place (a byte order mark,
// a zero-width space, a combining accent). Dashes and bars that code page 437 lacks become
// '-' and '|', so a tab drawn with them reads like one drawn in ASCII.
int CellOf(char32_t cp) {
  if (cp < 0x80) return cp == 0 ? ' ' : static_cast<int>(cp);
  switch (cp) {
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
    case 0x2500:
    case 0x2501:
    case 0xFE58:
    case 0xFE63:
    case 0xFF0D:
      return '-';
    case 0x2502:
    case 0x2503:
    case 0x2223:
    case 0xFF5C:
      return '|';
    case 0x00A0:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return ' ';
    case 0x200B:
    case 0x200C:
    case 0x200D:
    case 0x2060:
    case 0xFEFF:
      return -1;
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032:
      return '\'';
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x2033:
      return '"';
    case 0x266F:
      return '#';
    case 0x266D:
      return 'b';
    default:
      break;
  }
  if (cp >= 0x2000 && cp <= 0x200A) return ' ';
  if (cp >= 0x0300 && cp < 0x0370) return -1;
  if (cp >= 0xFF01 && cp <= 0xFF5E) return static_cast<int>(cp - 0xFEE0);
  if (auto b = UnicodeToCp437(cp)) return *b;
  return '?';
}

// The length of the valid UTF-8 sequence at p, with its code point; 0 when there is none.
int NextUtf8(const unsigned char* p, const unsigned char* end, char32_t& cp) {
  const unsigned b0 = p[0];
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  auto cont = [&](int i) { return end - p > i && (p[i] & 0xC0) == 0x80; };
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (!cont(1)) return 0;
    cp = ((b0 & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    return 2;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if ((b0 == 0xE0 && p[1] < 0xA0) || (b0 == 0xED && p[1] > 0x9F)) return 0;
    cp = ((b0 & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if ((b0 == 0xF0 && p[1] < 0x90) || (b0 == 0xF4 && p[1] > 0x8F)) return 0;
    cp = ((b0 & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    return 4;
  }
  return 0;
}

bool IsUtf8(const unsigned char* p, const unsigned char* end) {
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    char32_t cp;
    const int n = NextUtf8(p, end, cp);
    if (n == 0) return false;
    p += n;
  }
  return true;
}

// How the bytes of a line that is not UTF-8 read.
enum class EightBit { Latin1, Cp437 };

// Decodes one line into its cells.
class LineDecoder {
 public:
  LineDecoder(Row& cells) : Cells_(cells) {}

  // isUtf8: whether the whole text is UTF-8, or nothing to judge the line by itself.
  void Decode(const unsigned char* p, const unsigned char* end, std::optional<bool> isUtf8,
              EightBit eightBit) {
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(end - p), MaxLineCells);
    // Most lines are printable ASCII, which reads as it is in every case.
    if (std::all_of(p, p + n, [](unsigned char b) { return b >= 0x20 && b < 0x7F; })) {
      Cells_.assign(p, p + n);
    } else {
      const bool utf8 = isUtf8 ? *isUtf8 : IsUtf8(p, end);
      Cells_.reserve(n);
      while (p < end && Cells_.size() < MaxLineCells) {
        if (utf8) {
          char32_t cp;
          p += NextUtf8(p, end, cp);
          Put(cp);
        } else if (eightBit == EightBit::Cp437) {
          const unsigned b = *p++;
          if (b == '\t' || b == '\f' || b == 0)
            Put(b);
          else
            Cells_.push_back(static_cast<std::uint8_t>(b));
        } else {
          const unsigned b = *p++;
          Put(b >= 0x80 && b < 0xA0 ? Cp1252High[b - 0x80] : b);
        }
      }
    }
    while (!Cells_.empty() && Cells_.back() == ' ') Cells_.pop_back();
  }

 private:
  void Put(char32_t cp) {
    if (cp == '\t') {
      do Cells_.push_back(' ');
      while (Cells_.size() % TabStop != 0);
    } else if (cp != '\f') {
      const int c = CellOf(cp);
      if (c >= 0) Cells_.push_back(static_cast<std::uint8_t>(c));
    }
  }

  Row& Cells_;
};

bool HasOwnHeader(std::string_view text) {
  return text.substr(0, 4096).find(OwnHeader) != std::string_view::npos;
}

// The lines of the text; a line ends at LF, CR LF or a lone CR. The program's own TAB text
// that is not UTF-8 holds its cells as they are, so its bytes read as code page 437.
std::vector<TextLine> SplitLines(std::string_view text, bool ownText) {
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = begin + text.size();
  const bool allUtf8 = ownText && IsUtf8(begin, end);
  std::vector<TextLine> lines;
  lines.reserve(text.size() / 40 + 1);
  const unsigned char* p = begin;
  int number = 0;
  while (p < end) {
    const auto* lf =
        static_cast<const unsigned char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const unsigned char* e = lf ? lf : end;
    if (const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(e - p)))
      e = static_cast<const unsigned char*>(cr);
    lines.push_back({++number, {}});
    LineDecoder(lines.back().Cells)
        .Decode(p, e, ownText ? std::optional<bool>(allUtf8) : std::nullopt,
                ownText ? EightBit::Cp437 : EightBit::Latin1);
    const bool ended = e < end;
    if (e < end && *e == '\r') ++e;
    if (e < end && *e == '\n') ++e;
    p = e;
    // A form feed that ends the text is no line of it.
    if (!ended && lines.back().Cells.empty()) lines.pop_back();
  }
  return lines;
}

// ---------------------------------------------------------------------------------------
// Labels and tunings

bool IsLetter(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}
bool IsNoteLetter(int c) {
  return (c >= 'a' && c <= 'g') || (c >= 'A' && c <= 'G');
}
char Lower(int c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
}

// A set of characters as a table, for the tests made on every cell.
class CharSet {
 public:
  constexpr explicit CharSet(std::string_view chars) {
    for (char c : chars) In_[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool operator()(int c) const {
    return c >= 0 && c < 256 && In_[static_cast<std::size_t>(c)];
  }

 private:
  std::array<bool, 256> In_{};
};

// Letters that stand on string lines as playing marks, not as words.
constexpr CharSet IsMarkLetter("hpbrstxvwlgTSPHNXV");
constexpr CharSet IsRuleChar("-=_*~#+");
constexpr CharSet IsChordChar("majinsudg0123456789+-()#bM");

// What a cell counts as on a string line.
enum class CellClass : std::uint8_t { Other, Blank, Mark, Foreign };
constexpr auto CellClasses = [] {
  std::array<CellClass, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    t[static_cast<std::size_t>(c)] = c == ' '          ? CellClass::Blank
                                     : !letter         ? CellClass::Other
                                     : IsMarkLetter(c) ? CellClass::Mark
                                                       : CellClass::Foreign;
  }
  return t;
}();

// The high names c to g have a lower-case label above their upper-case one; g# to b have
// theirs below, after " C:".
bool LowerIsHigher(int pc) {
  return pc <= 7;
}

// The NoteNames index of a note: the label as written when there is one, else the one
// spelling there is of its pitch in that case.
std::uint8_t TuningOf(char letter, char accidental, bool lower) {
  const char l = lower ? Lower(letter) : static_cast<char>(Lower(letter) - 32);
  const char spelled[3] = {accidental ? l : ' ', accidental ? accidental : l, ':'};
  for (int i = 1; i < TuningCount; ++i)
    if (NoteNames[i] == std::string_view(spelled, 3)) return static_cast<std::uint8_t>(i);
  const int pc = PitchClass(letter, accidental);
  std::uint8_t found = 0;
  for (int i = 1; i < TuningCount; ++i) {
    const std::string_view name = NoteNames[i];
    const char nl = name[0] == ' ' ? name[1] : name[0];
    const char na = name[0] == ' ' ? 0 : name[1];
    if ((nl >= 'a') != lower || PitchClass(nl, na) != pc) continue;
    if (na == 0) return static_cast<std::uint8_t>(i);
    if (found == 0) found = static_cast<std::uint8_t>(i);
  }
  return found;
}

// Standard tunings by string count, top line first: bass for 4 and 5, guitar for 6 to 8,
// the guitar's lowest three for 3.
std::vector<std::uint8_t> StandardTuning(int count) {
  constexpr std::uint8_t E = 5, B = 12, G = 18, D = 25, A = 15, LowE = 22, LowB = 29, FSharp = 20;
  switch (count) {
    case 3:
      return {D, A, LowE};
    case 4:
      return {G, D, A, LowE};
    case 5:
      return {G, D, A, LowE, LowB};
    case 7:
      return {E, B, G, D, A, LowE, LowB};
    case 8:
      return {E, B, G, D, A, LowE, LowB, FSharp};
    default:
      break;
  }
  std::vector<std::uint8_t> t;
  constexpr std::uint8_t Guitar[6] = {E, B, G, D, A, LowE};
  for (int i = 0; i < count; ++i) t.push_back(Guitar[i % 6]);
  return t;
}

struct Label {
  char Letter = 0;
  char Accidental = 0;
  int Height = 0;  // +1 "hi" / "high", -1 "lo" / "low"
  bool Number = false;
  bool Present() const { return Letter != 0 || Height != 0 || Number; }
};

// ---------------------------------------------------------------------------------------
// String lines

class LineView {
 public:
  explicit LineView(const Row& r) : R_(r) {}
  int At(int i) const { return i >= 0 && i < Size() ? R_[static_cast<std::size_t>(i)] : -1; }
  int Size() const { return static_cast<int>(R_.size()); }
  void SkipBlanks(int& i) const {
    while (At(i) == ' ') ++i;
  }
  // The word at i in any case, not run on by a lower-case letter ("hiE" is "hi" "E").
  bool Word(int i, std::string_view w) const {
    for (std::size_t k = 0; k < w.size(); ++k)
      if (Lower(At(i + static_cast<int>(k))) != w[k]) return false;
    const int next = At(i + static_cast<int>(w.size()));
    return !(next >= 'a' && next <= 'z');
  }

 private:
  const Row& R_;
};

bool IsDashCell(int c) {
  return c == '-' || c == '=';
}

// "hi", "high", "lo", "low", also in brackets; moves i past it.
bool ReadHeight(const LineView& v, int& i, Label& lab) {
  const bool bracket = v.At(i) == '(';
  int k = i + (bracket ? 1 : 0);
  static constexpr std::pair<std::string_view, int> Words[] = {
      {"high", 1}, {"hi", 1}, {"low", -1}, {"lo", -1}};
  for (auto [w, h] : Words) {
    if (!v.Word(k, w)) continue;
    k += static_cast<int>(w.size());
    if (bracket) {
      if (v.At(k) != ')') return false;
      ++k;
    }
    lab.Height = h;
    i = k;
    return true;
  }
  return false;
}

// A label and its separator from i: "e|", "Eb|", "e ||", "E:", "e-", "E2|", "hi E|",
// "e(hi)|", "1|", "3)|". Gives the cell where the body starts.
std::optional<Label> ReadLabel(const LineView& v, int i, int& bodyStart) {
  Label lab;
  if (ReadHeight(v, i, lab)) v.SkipBlanks(i);
  if (IsNoteLetter(v.At(i))) {
    lab.Letter = static_cast<char>(v.At(i++));
    if (v.At(i) == '#' || (v.At(i) == 'b' && !IsLetter(v.At(i + 1))))
      lab.Accidental = static_cast<char>(v.At(i++));
    if (IsDigit(v.At(i)) && !IsDigit(v.At(i + 1))) ++i;  // an octave: E2, e4
    int k = i;
    v.SkipBlanks(k);
    if (lab.Height == 0 && ReadHeight(v, k, lab)) i = k;
  } else if (lab.Height == 0 && IsDigit(v.At(i))) {
    ++i;
    if (IsDigit(v.At(i))) ++i;
    if (v.At(i) == ')' || v.At(i) == '.') ++i;
    lab.Number = true;
  }
  if (!lab.Present()) return std::nullopt;
  v.SkipBlanks(i);
  if (v.At(i) == '|') {
    ++i;
    if (v.At(i) == '|') ++i;
    bodyStart = i;
    return lab;
  }
  if (v.At(i) == ':') {
    bodyStart = i + 1;
    return lab;
  }
  // A dash right after a note label starts the body; a number needs a separator, as a
  // line may start with a fret.
  if (!lab.Number && IsDashCell(v.At(i))) {
    bodyStart = i;
    return lab;
  }
  return std::nullopt;
}

struct Candidate {
  bool Ok = false;
  Label Lab;
  int BodyStart = 0;
  int TabEnd = 0;   // where a remark after the last bar starts, else the line's end
  int BodyEnd = 0;  // the line's end, or before its label written again after the last bar
  bool DrawnWithEquals = false;
  bool OnlyFiller = false;  // nothing but dashes in the body
};

// A line of dashes or the like that marks off parts of the text; never a text line.
bool IsRuleLine(const Row& r) {
  int n = 0;
  for (std::uint8_t c : r) {
    if (c == ' ') continue;
    if (!IsRuleChar(c)) return false;
    ++n;
  }
  return n >= 3;
}

// Is the text a repeat count: "x2", "(x3)", "2x", "*4", "x 2"?
bool IsRepeatCount(const Row& r, std::size_t i) {
  auto skip = [&] {
    while (i < r.size() && r[i] == ' ') ++i;
  };
  auto take = [&](std::string_view set) {
    if (i >= r.size() || set.find(static_cast<char>(r[i])) == std::string_view::npos) return false;
    ++i;
    skip();
    return true;
  };
  skip();
  const bool bracket = take("(");
  bool times = take("xX*");
  int digits = 0;
  for (; i < r.size() && IsDigit(r[i]); ++i) ++digits;
  skip();
  if (!times) times = take("xX");
  if (bracket && !take(")")) return false;
  return times && digits > 0 && digits <= 3 && i == r.size();
}

// Is the end of the line, from i, the line's label again ("e|--0--|e")?
bool IsLabelAgain(const Row& r, std::size_t i) {
  while (i < r.size() && r[i] == ' ') ++i;
  if (i >= r.size() || !IsNoteLetter(r[i++])) return false;
  if (i < r.size() && (r[i] == '#' || r[i] == 'b')) ++i;
  if (i < r.size() && IsDigit(r[i])) ++i;
  return i == r.size();
}

// Where the cells of tab end on a string line: before a repeat count, a remark or the label
// again after its last bar ("|  x3", "|x2", "|  <- let ring", "|e"). The line keeps a
// count or a remark as its cells, but they are no part of the strings' length.
int TabEnd(const Row& r, int bodyStart) {
  const int n = static_cast<int>(r.size());
  int bar = n - 1;
  while (bar >= bodyStart && r[static_cast<std::size_t>(bar)] != '|') --bar;
  if (bar < bodyStart || bar == n - 1) return n;
  if (IsRepeatCount(r, static_cast<std::size_t>(bar + 1)) ||
      IsLabelAgain(r, static_cast<std::size_t>(bar + 1)))
    return bar + 1;
  // A remark stands apart from the bar and has a word in it.
  const auto tail = r.begin() + bar + 1;
  const auto first = std::find_if(tail, r.end(), [](std::uint8_t c) { return c != ' '; });
  if (first == tail || IsDashCell(*first)) return n;
  const auto word = std::adjacent_find(
      first, r.end(), [](std::uint8_t a, std::uint8_t b) { return IsLetter(a) && IsLetter(b); });
  return word != r.end() ? bar + 1 : n;
}

// Does the line read as a string line: a label or none, then cells that are mostly the
// dashes, frets, bars and marks of tab?
Candidate ReadStringLine(const Row& r) {
  Candidate cand;
  const LineView v(r);
  int i = 0;
  v.SkipBlanks(i);
  if (v.At(i) == ';') {
    ++i;
    v.SkipBlanks(i);
  }
  int bodyStart = i;
  if (auto lab = ReadLabel(v, i, bodyStart)) {
    cand.Lab = *lab;
  } else {
    bodyStart = i;
    if (v.At(bodyStart) == '|') ++bodyStart;
    if (v.At(bodyStart) == '|') ++bodyStart;
  }
  // A run of two letters with one that is no mark is a word ("PM", "let ring").
  int dashes = 0, equals = 0, filled = 0, foreign = 0, run = 0;
  bool runForeign = false;
  cand.BodyStart = bodyStart = std::min(bodyStart, static_cast<int>(r.size()));
  cand.TabEnd = TabEnd(r, bodyStart);
  cand.BodyEnd = static_cast<int>(r.size());
  if (cand.TabEnd < static_cast<int>(r.size()) && cand.TabEnd > bodyStart &&
      IsLabelAgain(r, static_cast<std::size_t>(cand.TabEnd)))
    cand.BodyEnd = cand.TabEnd;
  for (auto c = r.begin() + bodyStart; c != r.begin() + cand.TabEnd; ++c) {
    switch (CellClasses[*c]) {
      case CellClass::Blank:
        run = 0;
        runForeign = false;
        continue;
      case CellClass::Mark:
        if (++run >= 2 && runForeign) return cand;
        break;
      case CellClass::Foreign:
        ++foreign;
        runForeign = true;
        if (++run >= 2) return cand;
        break;
      default:
        dashes += *c == '-';
        equals += *c == '=';
        foreign += *c >= 128;
        run = 0;
        runForeign = false;
        break;
    }
    ++filled;
  }
  const int filler = dashes > 0 ? dashes : equals;
  if (filled == 0 || foreign * 8 > filled) return cand;
  if (cand.Lab.Present())
    cand.Ok = filler * 5 >= filled || (filled <= 4 && foreign == 0);
  else
    cand.Ok = filler >= 3 && filler * 3 >= filled;
  cand.DrawnWithEquals = dashes == 0 && equals > 0;
  cand.OnlyFiller = filler == filled;
  return cand;
}

bool IsChordToken(std::string_view t) {
  std::size_t i = 0;
  auto note = [&] {
    if (i >= t.size() || t[i] < 'A' || t[i] > 'G') return false;
    ++i;
    if (i < t.size() && (t[i] == '#' || t[i] == 'b')) ++i;
    return true;
  };
  if (!note()) return false;
  while (i < t.size() && IsChordChar(static_cast<unsigned char>(t[i]))) ++i;
  if (i < t.size() && t[i] == '/' && (++i, !note())) return false;
  return i == t.size();
}

// A line of chord names, which stands above the block it belongs to.
bool IsChordLine(const Row& r) {
  std::string s(r.begin(), r.end());
  std::size_t i = 0;
  bool any = false;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    if (j > i) {
      const std::string_view t(s.data() + i, j - i);
      if (t != "|" && t != "/" && t != "N.C." && t != "NC" && !IsChordToken(t)) return false;
      any = true;
    }
    i = j;
  }
  return any;
}

// ---------------------------------------------------------------------------------------
// Text in any convention

struct BlockString {
  int Line = 0;  // index into the text's lines
  int BodyStart = 0;
  Row Body;
};

struct Block {
  std::vector<BlockString> Strings;
  std::vector<Row> Above, Below;  // text lines, top to bottom
  int Width = 0;                  // columns of the string lines
  int First() const { return Strings.front().Line; }
  int Last() const { return Strings.back().Line; }
};

// "1 text line", "2 text lines".
std::string CountOfLines(int n, std::string_view what) {
  return std::to_string(n) + " " + std::string(what) + (n == 1 ? " line" : " lines");
}

ImportError ErrorAt(const TextLine& line, std::string message) {
  return {line.Number, std::move(message)};
}

class TabReader {
 public:
  explicit TabReader(const std::vector<TextLine>& lines) : Lines_(lines) {}

  ImportResult Read() {
    if (auto error = FindBlocks()) return *error;
    if (Blocks_.empty()) return ImportError{0, "no tab found"};
    AttachText();
    return Assemble();
  }

 private:
  std::optional<ImportError> FindBlocks() {
    const int n = static_cast<int>(Lines_.size());
    Cand_.resize(Lines_.size());
    for (int i = 0; i < n; ++i) Cand_[Index(i)] = ReadStringLine(Lines_[Index(i)].Cells);
    for (int i = 0; i < n;) {
      if (!Cand_[Index(i)].Ok) {
        ++i;
        continue;
      }
      std::vector<int> run;
      for (; i < n && Cand_[Index(i)].Ok; ++i) run.push_back(i);
      if (auto error = TakeRun(std::move(run))) return error;
    }
    return std::nullopt;
  }

  static std::size_t Index(int i) { return static_cast<std::size_t>(i); }
  const Candidate& Cand(int line) const { return Cand_[Index(line)]; }

  std::optional<ImportError> TakeRun(std::vector<int> run) {
    const auto labelled =
        std::count_if(run.begin(), run.end(), [&](int l) { return Cand(l).Lab.Present(); });
    // Among labelled strings, a line without a label at either end is a rule or a mark
    // line above or below them, not a string.
    if (labelled >= 2) {
      while (!Cand(run.front()).Lab.Present()) run.erase(run.begin());
      while (!Cand(run.back()).Lab.Present()) run.pop_back();
    }
    if (static_cast<int>(run.size()) < MinStrings) return std::nullopt;

    std::vector<Row> bodies;
    std::vector<int> core;  // the length without a repeat count at the end
    for (int l : run) {
      const Row& cells = Lines_[Index(l)].Cells;
      Row body(cells.begin() + Cand(l).BodyStart, cells.begin() + Cand(l).BodyEnd);
      if (Cand(l).DrawnWithEquals) std::replace(body.begin(), body.end(), '=', '-');
      core.push_back(std::max(0, Cand(l).TabEnd - Cand(l).BodyStart));
      bodies.push_back(std::move(body));
    }
    const int mode = MostCommon(core);
    // A line of dashes at the edge of unlabelled strings, of another length, is a rule.
    auto offRule = [&](std::size_t k) {
      return labelled == 0 && Cand(run[k]).OnlyFiller && std::abs(core[k] - mode) > 1;
    };
    while (!run.empty() && offRule(0)) {
      run.erase(run.begin());
      bodies.erase(bodies.begin());
      core.erase(core.begin());
    }
    while (!run.empty() && offRule(run.size() - 1)) {
      run.pop_back();
      bodies.pop_back();
      core.pop_back();
    }
    if (static_cast<int>(run.size()) < MinStrings) return std::nullopt;
    if (labelled == 0 &&
        std::all_of(run.begin(), run.end(), [&](int l) { return Cand(l).OnlyFiller; }))
      return std::nullopt;  // ruled lines, no tab in them

    // The lengths may differ by one trailing character: take the pair of lengths, the
    // common one and its neighbour, that holds the most lines.
    const auto count = [&](int len) { return std::count(core.begin(), core.end(), len); };
    const int low = count(mode - 1) > count(mode + 1) ? mode - 1 : mode;
    const int high = low + 1;
    for (std::size_t k = 0; k < run.size(); ++k)
      if (core[k] < low || core[k] > high)
        return ErrorAt(Lines_[Index(run[k])], "strings of different lengths");
    const int width = *std::max_element(core.begin(), core.end());
    bool longEndInBar = true;
    for (std::size_t k = 0; k < run.size(); ++k)
      if (core[k] == width && (width == 0 || bodies[k][Index(width - 1)] != '|'))
        longEndInBar = false;

    Block block;
    for (std::size_t k = 0; k < run.size(); ++k) {
      Row& body = bodies[k];
      if (core[k] < width) {
        const bool endsInBar = core[k] > 0 && body[Index(core[k] - 1)] == '|';
        body.insert(body.begin() + core[k], longEndInBar && !endsInBar ? '|' : '-');
      }
      block.Width = std::max(block.Width, static_cast<int>(body.size()));
      block.Strings.push_back({run[k], Cand(run[k]).BodyStart, std::move(body)});
    }
    // A repeat count or a remark on one string: past the others' last bar there is no
    // music to fill.
    for (BlockString& string : block.Strings) {
      Row& body = string.Body;
      const std::uint8_t pad = !body.empty() && body.back() == '|' ? ' ' : '-';
      body.resize(Index(block.Width), pad);
    }

    if (!Blocks_.empty()) {
      const std::size_t first = FirstStringCount_;
      if (block.Strings.size() != first)
        return ErrorAt(Lines_[Index(run.front())], "block of " +
                                                       std::to_string(block.Strings.size()) +
                                                       " strings, not " + std::to_string(first));
    } else {
      FirstStringCount_ = block.Strings.size();
    }
    Blocks_.push_back(std::move(block));
    return std::nullopt;
  }

  static int MostCommon(const std::vector<int>& v) {
    int best = v.front(), bestCount = 0;
    for (int x : v) {
      const int c = static_cast<int>(std::count(v.begin(), v.end(), x));
      if (c > bestCount) best = x, bestCount = c;
    }
    return best;
  }

  enum class Kind { Empty, Rule, Text };
  Kind KindOf(int line) const {
    const Row& r = Lines_[Index(line)].Cells;
    if (r.empty()) return Kind::Empty;
    return IsRuleLine(r) ? Kind::Rule : Kind::Text;
  }

  // Lines a..b-1 lie between blocks (or before the first, or after the last). Text lines
  // that touch a block, with no empty line or rule between, belong to it: chord names
  // right above the next block go to it, the rest to the block before.
  void AttachText() {
    const int n = static_cast<int>(Lines_.size());
    for (std::size_t k = 0; k <= Blocks_.size(); ++k) {
      const int a = k == 0 ? 0 : Blocks_[k - 1].Last() + 1;
      const int b = k == Blocks_.size() ? n : Blocks_[k].First();
      int firstBreak = b, lastBreak = a - 1;
      for (int i = a; i < b; ++i) {
        if (KindOf(i) == Kind::Text) continue;
        firstBreak = std::min(firstBreak, i);
        lastBreak = i;
      }
      int belowEnd = firstBreak;       // lines a..belowEnd-1 go below the block before
      int aboveStart = lastBreak + 1;  // lines aboveStart..b-1 go above the next block
      if (firstBreak == b) {
        if (k == 0) belowEnd = a;
        if (k == Blocks_.size()) aboveStart = b;
        if (k > 0 && k < Blocks_.size()) {
          aboveStart = b;
          while (aboveStart > a && IsChordLine(Lines_[Index(aboveStart - 1)].Cells)) --aboveStart;
          belowEnd = aboveStart;
        }
      }
      if (k > 0) {
        Block& before = Blocks_[k - 1];
        for (int i = a; i < std::min(belowEnd, a + MaxTextBeside); ++i)
          before.Below.push_back(TextCells(i, before.Strings.back().BodyStart));
      }
      if (k < Blocks_.size()) {
        Block& next = Blocks_[k];
        for (int i = std::max(aboveStart, b - MaxTextBeside); i < b; ++i)
          next.Above.push_back(TextCells(i, next.Strings.front().BodyStart));
      }
    }
  }

  // The cells of a text line from the column where the strings' cells start; text that
  // starts further left (a chord name over the label) keeps its first character.
  Row TextCells(int line, int cut) const {
    const Row& r = Lines_[Index(line)].Cells;
    const auto firstChar =
        std::find_if(r.begin(), r.end(), [](std::uint8_t c) { return c != ' '; });
    const auto from =
        std::min(r.begin() + std::min<std::ptrdiff_t>(cut, static_cast<std::ptrdiff_t>(r.size())),
                 firstChar);
    return Row(from, r.end());
  }

  ImportResult Assemble() {
    ImportedTab tab;
    int strings = static_cast<int>(FirstStringCount_);
    if (strings > MaxLines) {
      tab.Notes.push_back("string lines after the 16th cut (the tab has " +
                          std::to_string(strings) + ")");
      strings = MaxLines;
    }
    int above = 0, below = 0;
    for (const Block& b : Blocks_) {
      above = std::max(above, static_cast<int>(b.Above.size()));
      below = std::max(below, static_cast<int>(b.Below.size()));
    }
    const int fullAbove = above, fullBelow = below;
    while (above + strings + below > MaxLines) (above >= below && above > 0 ? above : below)--;
    if (above + below < fullAbove + fullBelow)
      tab.Notes.push_back(CountOfLines(fullAbove + fullBelow - above - below, "text") +
                          " left out: the staff holds 16 lines");
    tab.LineCount = above + strings + below;
    const std::vector<std::uint8_t> tuning = TuningOfBlock(Blocks_.front());
    for (int i = 0; i < strings; ++i) tab.LineTuning[Index(above + i + 1)] = tuning[Index(i)];

    // The text of each block, by staff line: the above slots count up from the strings.
    auto textOf = [&](const Block& b, int line) -> const Row* {
      if (line < above) {
        const int k = static_cast<int>(b.Above.size()) - (above - line);
        return k >= 0 ? &b.Above[Index(k)] : nullptr;
      }
      const int k = line - above - strings;
      return k >= 0 && k < static_cast<int>(b.Below.size()) ? &b.Below[Index(k)] : nullptr;
    };
    auto isText = [&](int line) { return line < above || line >= above + strings; };

    // Text runs on over the columns of the systems after it, as free text does on the
    // staff; a system widens only where its text would meet the text before it (one blank
    // is kept between), and the staff where text runs past the last system.
    std::vector<std::int64_t> offset(Blocks_.size()), width(Blocks_.size());
    std::vector<std::int64_t> reach(Index(tab.LineCount), 0);
    std::int64_t at = 0;
    for (std::size_t k = 0; k < Blocks_.size(); ++k) {
      const Block& b = Blocks_[k];
      std::int64_t start = at;
      for (int line = 0; line < tab.LineCount; ++line) {
        const Row* t = isText(line) ? textOf(b, line) : nullptr;
        if (!t || t->empty() || reach[Index(line)] == 0) continue;
        const auto first =
            std::find_if(t->begin(), t->end(), [](std::uint8_t c) { return c != ' '; });
        start = std::max(start, reach[Index(line)] + 1 - (first - t->begin()));
      }
      if (k > 0) width[k - 1] += start - at;
      offset[k] = start;
      width[k] = b.Width;
      for (int line = 0; line < tab.LineCount; ++line)
        if (const Row* t = isText(line) ? textOf(b, line) : nullptr; t && !t->empty())
          reach[Index(line)] = std::max<std::int64_t>(reach[Index(line)], start + std::ssize(*t));
      at = start + b.Width;
    }
    const std::int64_t total = std::max(at, *std::max_element(reach.begin(), reach.end()));
    width.back() += total - at;

    tab.Length = static_cast<int>(std::min<std::int64_t>(total, MaxColumns));
    if (total > MaxColumns)
      tab.Notes.push_back("columns after 3000 cut (the tab has " + std::to_string(total) + ")");
    tab.Lines.assign(Index(tab.LineCount), Row(Index(tab.Length), ' '));
    for (std::size_t k = 0; k < Blocks_.size() && offset[k] < tab.Length; ++k) {
      const Block& b = Blocks_[k];
      auto put = [&](int line, std::int64_t col, std::uint8_t c) {
        if (col < tab.Length) tab.Lines[Index(line)][static_cast<std::size_t>(col)] = c;
      };
      for (int i = 0; i < strings; ++i) {
        const Row& body = b.Strings[Index(i)].Body;
        for (std::int64_t c = 0; c < width[k]; ++c)
          put(above + i, offset[k] + c,
              c < std::ssize(body) ? body[static_cast<std::size_t>(c)] : '-');
      }
      for (int line = 0; line < tab.LineCount; ++line)
        if (const Row* t = isText(line) ? textOf(b, line) : nullptr)
          for (std::size_t c = 0; c < t->size(); ++c)
            if ((*t)[c] != ' ') put(line, offset[k] + static_cast<std::int64_t>(c), (*t)[c]);
    }
    return tab;
  }

  // Tunings from the labels of the first block. With a note on every string, the case of
  // each letter says which of the two names it is, as in the program's labels (" e:" the
  // high string, " E:" the low); labels all of one case get the guitar's reading: the top
  // string takes the high name when it is the same note as a lower one or tops six or more
  // strings, the bottom string the low name of g# to b under an E. Any string without a
  // note: standard tuning by string count.
  std::vector<std::uint8_t> TuningOfBlock(const Block& b) const {
    const int n = std::min<int>(static_cast<int>(b.Strings.size()), MaxLines);
    std::vector<Label> labels;
    for (int i = 0; i < n; ++i) labels.push_back(Cand(b.Strings[Index(i)].Line).Lab);
    if (std::any_of(labels.begin(), labels.end(), [](const Label& l) { return l.Letter == 0; }))
      return StandardTuning(n);
    const bool anyUpper =
        std::any_of(labels.begin(), labels.end(), [](const Label& l) { return l.Letter < 'a'; });
    const bool anyLower =
        std::any_of(labels.begin(), labels.end(), [](const Label& l) { return l.Letter >= 'a'; });
    const bool mixed = anyUpper && anyLower;
    std::vector<int> pc;
    for (const Label& l : labels) pc.push_back(PitchClass(l.Letter, l.Accidental));
    std::vector<std::uint8_t> tuning;
    for (int i = 0; i < n; ++i) {
      const Label& l = labels[Index(i)];
      bool lower = mixed && l.Letter >= 'a';
      if (!mixed) {
        const bool sameBelow = std::find(pc.begin() + i + 1, pc.end(), pc[Index(i)]) != pc.end();
        const bool sameAbove =
            std::find(pc.begin(), pc.begin() + i, pc[Index(i)]) != pc.begin() + i;
        const bool eAbove = std::find(pc.begin(), pc.begin() + i, 4) != pc.begin() + i;
        if (i == 0 && n > 1 && LowerIsHigher(pc[0]) && (sameBelow || n >= 6)) lower = true;
        if (i == n - 1 && i > 0 && !LowerIsHigher(pc[Index(i)]) && (sameAbove || eAbove))
          lower = true;
      }
      if (l.Height != 0) lower = (l.Height > 0) == LowerIsHigher(pc[Index(i)]);
      tuning.push_back(TuningOf(l.Letter, l.Accidental, lower));
    }
    return tuning;
  }

  const std::vector<TextLine>& Lines_;
  std::vector<Candidate> Cand_;
  std::vector<Block> Blocks_;
  std::size_t FirstStringCount_ = 0;
};

// ---------------------------------------------------------------------------------------
// The program's own TAB text

template <class T>
decltype(auto) At(T& v, int i) {
  return v[static_cast<std::size_t>(i)];
}

// The text the TAB writer makes: after its twelve header lines come systems of the staff's
// lines, each line its label of 2 or 3 characters and then its cells, a system ended by the
// staff space's empty lines. Where the labels repeat gives the staff's line count and the
// space. Gives nothing when the text does not have that shape (a text edited by hand), so
// that it reads as any tab.
class OwnTextReader {
 public:
  OwnTextReader(const std::vector<TextLine>& lines, std::size_t start)
      : Lines_(lines), Start_(start) {}

  std::optional<ImportedTab> Read() {
    std::size_t end = Lines_.size();
    while (end > Start_ && Lines_[end - 1].Cells.empty()) --end;
    Count_ = static_cast<int>(end - Start_);
    if (Count_ == 0 || !Classify()) return std::nullopt;
    // The writer's text has systems x (lines + staff space) lines, the form feed after the
    // last system aside; a text edited at its end may not. Periods that account for every
    // line are tried first, the least first, and the first whose systems read as the
    // writer's is taken: two equal groups of strings can also fit half the period.
    const int textLines = static_cast<int>(Lines_.size() - Start_);
    for (bool exact : {true, false}) {
      for (int p = 1; p <= std::min(std::max(Count_, textLines), MaxLines + MaxStaffSpace); ++p) {
        if (exact != (Systems(p) * p == textLines)) continue;
        const int lineCount = Fit(p);
        if (lineCount == 0) continue;
        if (auto tab = Build(p, lineCount)) return tab;
      }
    }
    return std::nullopt;
  }

 private:
  struct System {
    std::vector<Row> Lines;  // the cells of each staff line, after the label
    int Width = 0;
    bool TwoLengths = false;  // string lines one apart: the longer end in the bar added
    bool Ambiguous = false;   // all as long, ending in a bar that may be a cell or added
    bool BarBefore = false;   // a bar column before the last
  };

  const Row& Cells(int i) const { return Lines_[Start_ + static_cast<std::size_t>(i)].Cells; }
  int Systems(int period) const { return (Count_ + period - 1) / period; }
  bool IsString(int j) const { return At(Pattern_, j) > 0; }

  // The label width, then each line's kind: -1 empty, 0 text, else the tuning of a string
  // line. A line that is neither is not the writer's.
  bool Classify() {
    for (int i = 0; i < Count_; ++i)
      if (Cells(i).size() >= 2 && IsNoteLetter(Cells(i)[0]) && Cells(i)[1] == ':') Width_ = 2;
    Kind_.resize(static_cast<std::size_t>(Count_));
    for (int i = 0; i < Count_; ++i) {
      const Row& r = Cells(i);
      int& k = At(Kind_, i);
      if (r.empty())
        k = -1;
      else if (static_cast<int>(r.size()) > Width_ &&
               std::all_of(r.begin(), r.begin() + Width_, [](std::uint8_t c) { return c == ' '; }))
        k = 0;
      else if ((k = Label(r)) == 0)
        return false;
    }
    return true;
  }

  // The NoteNames index of the label at the start of the line, 0 if none.
  int Label(const Row& r) const {
    if (static_cast<int>(r.size()) < Width_) return 0;
    const std::string_view start(reinterpret_cast<const char*>(r.data()),
                                 static_cast<std::size_t>(Width_));
    for (int i = 1; i < TuningCount; ++i) {
      if (Width_ == 2 && NoteNames[i][0] != ' ') continue;
      if (NoteNames[i].substr(static_cast<std::size_t>(3 - Width_)) == start) return i;
    }
    return 0;
  }

  // Does every p-th line hold the same kind, and every system all its string lines? Gives
  // the staff's line count then, else 0.
  int Fit(int p) {
    Pattern_.assign(static_cast<std::size_t>(p), -2);
    int used = -1;
    for (int i = 0; i < Count_; ++i) {
      const int k = At(Kind_, i);
      const int is = k > 0 ? k : -1;
      int& want = At(Pattern_, i % p);
      if (want == -2) want = is;
      if (want != is) return 0;
      if (k != -1) used = std::max(used, i % p);
    }
    const int lastStart = (Systems(p) - 1) * p;
    for (int j = 0; j < p; ++j)
      if (IsString(j) && lastStart + j >= Count_) return 0;
    if (used + 1 > MaxLines ||
        std::none_of(Pattern_.begin(), Pattern_.end(), [](int t) { return t > 0; }))
      return 0;
    return used + 1;
  }

  bool IsBarColumn(const System& y, int col) const {
    for (int j = 0; j < static_cast<int>(y.Lines.size()); ++j) {
      const Row& r = At(y.Lines, j);
      if (IsString(j) && (static_cast<int>(r.size()) <= col || At(r, col) != '|')) return false;
    }
    return true;
  }

  std::optional<ImportedTab> Build(int period, int lineCount) {
    std::vector<System> systems(static_cast<std::size_t>(Systems(period)));
    bool endBar = true;
    for (int s = 0; s < Systems(period); ++s) {
      for (int j = 0; j < lineCount; ++j) {
        const int i = s * period + j;
        Row cells;
        if (i < Count_ && !Cells(i).empty())
          cells.assign(Cells(i).begin() + Width_, Cells(i).end());
        if (IsString(j) && (cells.empty() || cells.back() != '|')) endBar = false;
        At(systems, s).Lines.push_back(std::move(cells));
      }
    }
    if (endBar ? !WidthsWithEndBar(systems) : !WidthsWithoutEndBar(systems)) return std::nullopt;

    ImportedTab tab;
    tab.LineCount = lineCount;
    for (int j = 0; j < lineCount; ++j)
      tab.LineTuning[static_cast<std::size_t>(j + 1)] =
          static_cast<std::uint8_t>(std::max(0, At(Pattern_, j)));
    tab.Lines.resize(static_cast<std::size_t>(lineCount));
    std::int64_t total = 0;
    for (const System& y : systems) {
      total += y.Width;
      for (int j = 0; j < lineCount; ++j) {
        Row& to = At(tab.Lines, j);
        if (to.size() >= MaxColumns) continue;
        const Row& r = At(y.Lines, j);
        const std::size_t n = std::min(r.size(), static_cast<std::size_t>(y.Width));
        to.insert(to.end(), r.begin(), r.begin() + static_cast<std::ptrdiff_t>(n));
        // Only blanks can be missing: the writer takes them off the ends of lines.
        to.insert(to.end(), static_cast<std::size_t>(y.Width) - n, ' ');
      }
    }
    if (total == 0) return std::nullopt;
    tab.Length = static_cast<int>(std::min<std::int64_t>(total, MaxColumns));
    for (Row& r : tab.Lines) r.resize(static_cast<std::size_t>(tab.Length));
    if (total > MaxColumns)
      tab.Notes.push_back("columns after 3000 cut (the tab has " + std::to_string(total) + ")");
    return tab;
  }

  // With the end bar on, a string line that does not end in a bar cell has one added: a
  // line one longer than the others of its system drops it. When every line is as long and
  // ends in a bar, the bar is a cell (the system ended at a bar column or a system break)
  // unless the widths show the system was cut at the line width, or the song uses no bars.
  bool WidthsWithEndBar(std::vector<System>& systems) const {
    const int count = static_cast<int>(systems.size());
    int lineWidth = -1;  // LineWidth - 3, from a system cut there
    for (int s = 0; s < count; ++s) {
      System& y = At(systems, s);
      int lo = MaxLineCells, hi = 0, text = 0;
      bool doubleBar = false;
      for (int j = 0; j < static_cast<int>(y.Lines.size()); ++j) {
        const Row& r = At(y.Lines, j);
        const int len = static_cast<int>(r.size());
        if (!IsString(j)) {
          text = std::max(text, len);
          continue;
        }
        lo = std::min(lo, len);
        hi = std::max(hi, len);
        doubleBar = doubleBar || (len >= 2 && r[r.size() - 2] == '|');
      }
      if (hi - lo > 1 || text > hi) return false;
      y.TwoLengths = hi - lo == 1;
      if (y.TwoLengths) {
        if (text > lo) return false;
        y.Width = lo;
        if (s + 1 < count) lineWidth = std::max(lineWidth, lo);
      } else {
        y.Width = hi;
        y.Ambiguous = !(hi == 1 || text == hi || doubleBar);
      }
      const int interior = y.Ambiguous ? hi - 1 : y.Width - 1;
      for (int c = 0; c < interior && !y.BarBefore; ++c) y.BarBefore = IsBarColumn(y, c);
    }
    // A system cut at the line width is as wide as any, and at least 8 (the least line
    // width, 10, less the label allowance of 3, with the bar added); one that ended at a bar
    // column or a system break can be narrower.
    bool songHasBars = false, certainAtLongest = false;
    int longestNotLast = 0, leastWidthMax = 0;
    for (int s = 0; s < count; ++s) {
      const System& y = At(systems, s);
      songHasBars = songHasBars || y.BarBefore || (!y.Ambiguous && !y.TwoLengths);
      leastWidthMax = std::max(leastWidthMax, y.Ambiguous ? y.Width - 1 : y.Width);
      if (s + 1 < count)
        longestNotLast = std::max(longestNotLast, y.Width + (y.TwoLengths ? 1 : 0));
    }
    for (int s = 0; s + 1 < count; ++s) {
      const System& y = At(systems, s);
      certainAtLongest =
          certainAtLongest || (!y.Ambiguous && !y.TwoLengths && y.Width == longestNotLast);
    }
    for (int s = 0; s + 1 < count; ++s) {
      System& y = At(systems, s);
      if (!y.Ambiguous) continue;
      bool added;
      if (lineWidth >= 0)
        added = y.Width == lineWidth + 1;
      else if (y.Width < 8 || y.Width < longestNotLast || certainAtLongest ||
               y.Width - 1 < leastWidthMax)
        added = false;
      else
        added = !y.BarBefore;
      if (added) lineWidth = --y.Width;
    }
    // The last system ends at the song's end: with bars in the song, on one.
    System& last = systems.back();
    if (last.Ambiguous && ((lineWidth >= 0 && last.Width == lineWidth + 1) ||
                           ((lineWidth < 0 || last.Width <= lineWidth) && !songHasBars)))
      --last.Width;
    return true;
  }

  // Without the end bar the lines keep their cells, less the blanks at their ends. A
  // system-break mark is written as a blank, which goes with them: a system that ends short
  // of the others and not at a bar column ended at one.
  bool WidthsWithoutEndBar(std::vector<System>& systems) const {
    int widest = 0;
    for (std::size_t s = 0; s < systems.size(); ++s) {
      System& y = systems[s];
      for (const Row& r : y.Lines) y.Width = std::max(y.Width, static_cast<int>(r.size()));
      if (s + 1 < systems.size()) widest = std::max(widest, y.Width);
    }
    for (std::size_t s = 0; s + 1 < systems.size(); ++s) {
      System& y = systems[s];
      if (y.Width >= widest || (y.Width > 0 && IsBarColumn(y, y.Width - 1))) continue;
      for (Row& r : y.Lines) {
        r.resize(static_cast<std::size_t>(y.Width), ' ');
        r.push_back(SystemBreakChar);
      }
      ++y.Width;
    }
    return true;
  }

  const std::vector<TextLine>& Lines_;
  const std::size_t Start_;
  int Count_ = 0;  // lines from the first system on, without the empty ones at the end
  int Width_ = 3;  // of the labels
  std::vector<int> Kind_;
  std::vector<int> Pattern_;  // kind of each line of a system, by the period tried
};

// Text copied from some web pages comes with an empty line after every line. Gives the
// lines with those taken out (a run of them kept as one), when that is the text's shape.
std::optional<std::vector<TextLine>> WithoutDoubleSpacing(const std::vector<TextLine>& lines) {
  int spaced = 0, together = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    const bool here = !lines[i].Cells.empty(), next = !lines[i + 1].Cells.empty();
    together += here && next;
    spaced += here && !next && i + 2 < lines.size() && !lines[i + 2].Cells.empty();
  }
  if (spaced < MinStrings || together >= spaced) return std::nullopt;
  std::vector<TextLine> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool empty = lines[i].Cells.empty();
    const bool lone = empty && i > 0 && i + 1 < lines.size() && !lines[i - 1].Cells.empty() &&
                      !lines[i + 1].Cells.empty();
    if (lone || (empty && !out.empty() && out.back().Cells.empty())) continue;
    out.push_back(lines[i]);
  }
  return out;
}

// Where the systems start when the text begins with the writer's header: line 3 of the
// header names the program, lines 11 and 12 are a rule and an empty line.
std::optional<std::size_t> OwnSystemsStart(const std::vector<TextLine>& lines) {
  const std::string_view header = OwnHeader;
  for (std::size_t h = 0; h < lines.size() && h < 40; ++h) {
    const Row& r = lines[h].Cells;
    if (r.size() < header.size() ||
        std::string_view(reinterpret_cast<const char*>(r.data()), header.size()) != header)
      continue;
    if (h + 10 > lines.size()) return std::nullopt;
    const Row& rule = lines[h + 8].Cells;
    if (rule.size() < 10 ||
        std::any_of(rule.begin(), rule.end(), [](std::uint8_t c) { return c != '-'; }) ||
        !lines[h + 9].Cells.empty())
      return std::nullopt;
    return h + 10;
  }
  return std::nullopt;
}

}  // namespace

std::string ImportError::Text() const {
  return Line > 0 ? "line " + std::to_string(Line) + ": " + Message : Message;
}

ImportResult ImportTab(std::string_view text) {
  const bool own = HasOwnHeader(text);
  const std::vector<TextLine> lines = SplitLines(text, own);
  if (own) {
    if (auto start = OwnSystemsStart(lines))
      if (auto tab = OwnTextReader(lines, *start).Read()) return std::move(*tab);
  }
  ImportResult result = TabReader(lines).Read();
  const auto* error = std::get_if<ImportError>(&result);
  if (error && error->Line == 0)
    if (auto single = WithoutDoubleSpacing(lines))
      if (auto again = TabReader(*single).Read(); std::holds_alternative<ImportedTab>(again))
        return again;
  return result;
}

void PutIntoSong(const ImportedTab& tab, Song& song) {
  song.LineCount = static_cast<std::int16_t>(std::clamp(tab.LineCount, 1, MaxLines));
  song.SongLength = static_cast<std::int16_t>(std::clamp(tab.Length, 1, MaxColumns));
  song.LineTuning.fill(0);
  for (int line = 1; line <= song.LineCount; ++line)
    song.LineTuning[static_cast<std::size_t>(line)] =
        tab.LineTuning[static_cast<std::size_t>(line)] < TuningCount
            ? tab.LineTuning[static_cast<std::size_t>(line)]
            : 0;
  song.FillLines(MaxLines);
  for (int line = 1; line <= song.LineCount && line <= static_cast<int>(tab.Lines.size()); ++line) {
    const auto& row = tab.Lines[static_cast<std::size_t>(line - 1)];
    std::copy_n(row.begin(), std::min<std::size_t>(row.size(), MaxColumns), song.Line(line));
  }
}

StaffBlock FitToStaff(const ImportedTab& tab, const Song& song, int cursorLine) {
  StaffBlock block;
  const int lineCount = std::clamp<int>(song.LineCount, 1, MaxLines);
  const int length = std::clamp(tab.Length, 0, MaxColumns);
  for (int line = 1; line <= lineCount; ++line)
    block.Rows.emplace_back(static_cast<std::size_t>(length), song.LineFiller(line));

  std::vector<int> songStrings, tabStrings;
  for (int line = 1; line <= lineCount; ++line)
    if (song.IsStringLine(line)) songStrings.push_back(line);
  for (int line = 1; line <= tab.LineCount; ++line)
    if (tab.LineTuning[static_cast<std::size_t>(line)] != 0) tabStrings.push_back(line);

  // target[t] is the song line that tab line t goes to, 0 for none.
  std::vector<int> target(static_cast<std::size_t>(tab.LineCount + 1), 0);
  const int m = static_cast<int>(songStrings.size());
  const int n = static_cast<int>(tabStrings.size());
  auto songString = [&](int i) { return songStrings[static_cast<std::size_t>(i)]; };
  int offset = 0, best = -1;
  for (int r = 0; r + n <= m; ++r) {
    bool same = true, whole = true;
    for (int i = 0; i < n && same; ++i)
      same = song.LineTuning[static_cast<std::size_t>(songString(r + i))] ==
             tab.LineTuning[static_cast<std::size_t>(tabStrings[static_cast<std::size_t>(i)])];
    for (int i = r; i + 1 < r + n; ++i) whole = whole && songString(i + 1) == songString(i) + 1;
    whole = whole && (r == 0 || songString(r - 1) + 1 != songString(r)) &&
            (r + n == m || songString(r + n - 1) + 1 != songString(r + n));
    const bool cursor = n > 0 && songString(r) <= cursorLine && cursorLine <= songString(r + n - 1);
    const int score = (same ? 4 : 0) + (cursor ? 2 : 0) + (whole ? 1 : 0);
    if (score > best) {
      best = score;
      offset = r;
    }
  }
  for (int i = 0; i < n && offset + i < m; ++i)
    target[static_cast<std::size_t>(tabStrings[static_cast<std::size_t>(i)])] =
        songStrings[static_cast<std::size_t>(offset + i)];
  if (n > m) block.Notes.push_back(CountOfLines(n - m, "string") + " had no place on the staff");

  std::vector<bool> used(static_cast<std::size_t>(lineCount + 1), false);
  for (int t = 1; t <= tab.LineCount; ++t)
    if (target[static_cast<std::size_t>(t)] != 0)
      used[static_cast<std::size_t>(target[static_cast<std::size_t>(t)])] = true;
  int lost = 0;
  for (int t = 1; t <= tab.LineCount; ++t) {
    if (tab.LineTuning[static_cast<std::size_t>(t)] != 0) continue;
    // The nearest string line above, else below, sets where the text line goes.
    int anchor = 0;
    for (int a = t - 1; a >= 1 && anchor == 0; --a)
      if (tab.LineTuning[static_cast<std::size_t>(a)] != 0 &&
          target[static_cast<std::size_t>(a)] != 0)
        anchor = a;
    for (int b = t + 1; b <= tab.LineCount && anchor == 0; ++b)
      if (tab.LineTuning[static_cast<std::size_t>(b)] != 0 &&
          target[static_cast<std::size_t>(b)] != 0)
        anchor = b;
    const int to = anchor == 0 ? t : target[static_cast<std::size_t>(anchor)] + (t - anchor);
    const auto& row = tab.Lines[static_cast<std::size_t>(t - 1)];
    const bool blank = std::all_of(row.begin(), row.end(), [](std::uint8_t c) { return c == ' '; });
    if (to >= 1 && to <= lineCount && !song.IsStringLine(to) &&
        !used[static_cast<std::size_t>(to)]) {
      target[static_cast<std::size_t>(t)] = to;
      used[static_cast<std::size_t>(to)] = true;
    } else if (!blank) {
      ++lost;
    }
  }
  if (lost > 0) block.Notes.push_back(CountOfLines(lost, "text") + " had no place on the staff");

  for (int t = 1; t <= tab.LineCount; ++t) {
    const int to = target[static_cast<std::size_t>(t)];
    if (to == 0) continue;
    const auto& row = tab.Lines[static_cast<std::size_t>(t - 1)];
    std::copy_n(row.begin(), std::min<std::size_t>(row.size(), static_cast<std::size_t>(length)),
                block.Rows[static_cast<std::size_t>(to - 1)].begin());
  }
  return block;
}

InsertOutcome InsertColumns(Song& song, int col,
                            const std::vector<std::vector<std::uint8_t>>& rows) {
  InsertOutcome out;
  col = std::clamp(col, 1, MaxColumns);
  const int width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
  const int k = std::min(width, MaxColumns - col + 1);
  if (k <= 0) return out;
  const int lineCount = std::clamp<int>(song.LineCount, 1, MaxLines);
  for (int line = 1; line <= lineCount; ++line) {
    std::uint8_t* cells = song.Line(line);
    std::memmove(cells + col - 1 + k, cells + col - 1,
                 static_cast<std::size_t>(MaxColumns - (col - 1) - k));
    const std::size_t r = static_cast<std::size_t>(line - 1);
    for (int i = 0; i < k; ++i)
      cells[col - 1 + i] = r < rows.size() && static_cast<std::size_t>(i) < rows[r].size()
                               ? rows[r][static_cast<std::size_t>(i)]
                               : song.LineFiller(line);
  }
  const int length = std::clamp<int>(song.SongLength, 1, MaxColumns);
  if (col <= length) {
    out.Lost = std::max(0, length + k - MaxColumns);
    song.SongLength = static_cast<std::int16_t>(std::min(MaxColumns, length + k));
  } else {
    song.SongLength = static_cast<std::int16_t>(col + k - 1);
  }
  out.Inserted = k;
  return out;
}

}  // namespace fq
