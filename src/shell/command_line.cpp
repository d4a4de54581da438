/*
 * Turns the program's arguments into a CommandLine, answers those that need no editor, and reads
 * the song file for those that do. AnswerCommandLine drives it: ParseCommandLine fills the request
 * through a Parser, then help and version become text, an export runs through ExportSong, and an
 * edit goes through ReadStartFile and returns nothing, so the caller starts the editor.
 * ReadStartFile touches no Program; OpenStartFile puts its StartFile into one later, for the
 * export as for the editor. Faults travel as a one-line text with a status, and AnswerCommandLine
 * prints them.
 */
#include "shell/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "console/cp437.h"
#include "console/files.h"
#include "console/headless_console.h"
#include "core/key_table.h"
#include "core/program.h"
#include "core/settings.h"
#include "core/song_export.h"
#include "core/song_file.h"
#include "core/tab_text.h"
#include "core/timing.h"

#ifndef FQ_VERSION
#define FQ_VERSION "1.0"
#endif

namespace fq {
namespace {

constexpr int NamePlaces = 12;
constexpr int HelpWidth = 79;

// A new option needs a value here, a row in LongOptions, a case in Parser::Apply and, to show up
// in the help, a row in OptionEntries. A short form is handled by hand in Parser::Short.
enum class Opt : std::uint8_t { Export, Output, Tempo, NoMouse, Help, Version };

struct LongOption {
  std::string_view Name;
  Opt Id;
  bool TakesValue;
};
constexpr LongOption LongOptions[] = {
    {"export", Opt::Export, true}, {"output", Opt::Output, true},
    {"tempo", Opt::Tempo, true},   {"no-mouse", Opt::NoMouse, false},
    {"help", Opt::Help, false},    {"version", Opt::Version, false},
};

// The help and the manual page both come from this table; parsing does not read it.
constexpr KeyEntry OptionEntries[] = {
    {"--export=FORMAT",
     "write FILE as FORMAT without opening the editor: tab (the TAB text, with the "
     "preferences of fquill.cfg, byte for byte as Create > Create writes it), midi (a "
     "Standard MIDI File) or musicxml; it goes beside FILE as NAME.TAB, NAME.MID or "
     "NAME.MUSICXML, unless -o says otherwise"},
    {"-o OUT, --output=OUT", "with --export: write to OUT; - is standard output"},
    {"--tempo=BPM",
     "the tempo of playback (F5) and of the MIDI and MusicXML export, 20 to 400 beats per "
     "minute (120 unless given); a beat is three columns"},
    {"--no-mouse", "leave the mouse to the terminal: no clicks, no wheel"},
    {"-h, --help", "show this help and the keys, then exit"},
    {"--version", "show the version, then exit"},
};

constexpr std::string_view Synopsis =
    "Usage: fretquill [--no-mouse] [--tempo=BPM] [FILE]\n"
    "       fretquill --export=tab|midi|musicxml [-o OUT] FILE\n"
    "       fretquill --help | --version\n";

constexpr std::string_view About =
    "A keyboard-driven guitar and bass tablature editor for the text terminal.\n"
    "FILE is a song file (.FQS) to open, or a text tab, which is imported as a new\n"
    "song named after it (riff.txt: RIFF.FQS); a name that does not exist starts an\n"
    "empty song under that name. When FILE lies in another folder, the program keeps\n"
    "its files (fquill.cfg, songs, TAB text) in that folder.\n";

// Text from the command line in quotes, as a fault shows it: a control byte as \xNN, so the
// fault stays one line and shows what was typed.
std::string Quoted(std::string_view text) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out = "'";
  for (char c : text) {
    // Without the cast a byte above 127 could be negative where char is signed and would pass for
    // a control byte; as it is, UTF-8 text goes through unchanged.
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) {
      out += "\\x";
      // High half first: byte 27 gives 27 >> 4 = 1 and 27 & 15 = 11, so \x1b.
      out += Hex[b >> 4];
      out += Hex[b & 15];
    } else {
      out += c;
    }
  }
  return out + "'";
}

// Collects the arguments first and judges them together at the end of Run, so the options may come
// in any order: "-o x.mid --export=midi a.fqs" is as good as the reverse. Line holds a usable
// result only when Run has returned true.
struct Parser {
  Parser(std::span<const std::string_view> args, std::string* error) : Args(args), Error(error) {}

  std::span<const std::string_view> Args;
  std::string* Error;
  CommandLine Line;
  bool ExportGiven = false;
  bool OutputGiven = false;
  bool HelpGiven = false;
  bool VersionGiven = false;
  std::vector<std::string_view> Files;

  bool Fail(std::string text) {
    if (Error) *Error = std::move(text);
    return false;
  }

  // Long and short options that carry a value both end here. A repeated option overwrites the
  // earlier one, so "--tempo=90 --tempo=100" gives 100.
  bool Apply(Opt id, std::string_view value) {
    switch (id) {
      case Opt::Export:
        ExportGiven = true;
        if (value == "tab")
          Line.Format = ExportFormat::Tab;
        else if (value == "midi")
          Line.Format = ExportFormat::Midi;
        else if (value == "musicxml")
          Line.Format = ExportFormat::MusicXml;
        else
          return Fail("unknown export format " + Quoted(value) + " (tab, midi or musicxml)");
        return true;
      case Opt::Output:
        if (value.empty()) return Fail("-o needs a file name (- for standard output)");
        OutputGiven = true;
        Line.Output = value;
        return true;
      case Opt::Tempo: {
        int bpm = 0;
        for (char c : value) {
          // Testing bpm before it grows keeps it from overflowing on a long row of digits: "99999"
          // reaches 999, which is over MaxBpm, and fails at the fourth digit.
          if (c < '0' || c > '9' || bpm > MaxBpm) return Fail(TempoFault(value));
          bpm = bpm * 10 + (c - '0');
        }
        // The loop can let through one digit too many, as in 4000 made from 400, so the range
        // needs its own test.
        if (value.empty() || bpm < MinBpm || bpm > MaxBpm) return Fail(TempoFault(value));
        Line.Tempo = bpm;
        return true;
      }
      case Opt::NoMouse:
        Line.Mouse = false;
        return true;
      case Opt::Help:
        HelpGiven = true;
        return true;
      case Opt::Version:
        VersionGiven = true;
        return true;
    }
    return true;
  }

  static std::string TempoFault(std::string_view value) {
    return "--tempo " + Quoted(value) + ": beats per minute, a whole number from " +
           std::to_string(static_cast<int>(MinBpm)) + " to " +
           std::to_string(static_cast<int>(MaxBpm));
  }

  // "--name", "--name=value" or "--name value"; a unique abbreviation of name will do.
  bool Long(std::size_t& i) {
    const std::string_view body = Args[i].substr(2);
    const std::size_t eq = body.find('=');
    const std::string_view name = body.substr(0, eq);
    const LongOption* found = nullptr;
    int matches = 0;
    for (const LongOption& o : LongOptions) {
      if (o.Name == name) {
        found = &o;
        matches = 1;
        break;
      }
      if (o.Name.starts_with(name)) {
        found = &o;
        ++matches;
      }
    }
    // An empty name, as in "--=x", is a prefix of every option, so it is caught here and not
    // reported as ambiguous.
    if (matches == 0 || name.empty())
      return Fail("unrecognized option " + Quoted("--" + std::string(name)));
    if (matches > 1) return Fail("option " + Quoted("--" + std::string(name)) + " is ambiguous");
    const std::string full = "--" + std::string(found->Name);
    if (!found->TakesValue) {
      if (eq != std::string_view::npos) return Fail("option '" + full + "' takes no value");
      return Apply(found->Id, {});
    }
    if (eq != std::string_view::npos) return Apply(found->Id, body.substr(eq + 1));
    if (i + 1 >= Args.size()) return Fail("option '" + full + "' needs a value");
    // Steps i over the value, so Run does not read it as an argument of its own. The value is
    // taken whatever it looks like, which lets "--output -" work.
    return Apply(found->Id, Args[++i]);
  }

  // "-h", "-o OUT" or "-oOUT".
  bool Short(std::size_t& i) {
    const std::string_view arg = Args[i];
    // Letters may be run together until an o, which takes the rest of the argument or else the
    // next one: "-ho x" asks for help and output x, while "-oh" names the output h.
    for (std::size_t j = 1; j < arg.size(); ++j) {
      const char c = arg[j];
      if (c == 'h') {
        HelpGiven = true;
      } else if (c == 'o') {
        if (j + 1 < arg.size()) return Apply(Opt::Output, arg.substr(j + 1));
        if (i + 1 >= Args.size()) return Fail("option '-o' needs a value");
        return Apply(Opt::Output, Args[++i]);
      } else {
        return Fail("invalid option -- " + Quoted(std::string_view(&c, 1)));
      }
    }
    return true;
  }

  // Reads the arguments in order, then settles what they add up to. After "--" all the rest are
  // files, and a lone "-" is one too. A fault in an option ends the run at once, even if help was
  // asked for before it.
  bool Run() {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < Args.size(); ++i) {
      const std::string_view a = Args[i];
      if (!optionsEnded && a == "--") {
        optionsEnded = true;
      } else if (!optionsEnded && a.starts_with("--")) {
        if (!Long(i)) return false;
      } else if (!optionsEnded && a.size() > 1 && a[0] == '-') {
        if (!Short(i)) return false;
      } else {
        Files.push_back(a);
      }
    }
    // Help, then version, win over the checks that follow, so "--help a b" shows the help and does
    // not complain of two files.
    if (HelpGiven) {
      Line.Do = CommandLine::Action::Help;
      return true;
    }
    if (VersionGiven) {
      Line.Do = CommandLine::Action::Version;
      return true;
    }
    if (Files.size() > 1) return Fail("one FILE at most");
    if (!Files.empty()) Line.File = Files[0];
    if (ExportGiven) {
      if (Line.File.empty()) return Fail("--export needs a FILE");
      Line.Do = CommandLine::Action::Export;
    } else if (OutputGiven) {
      return Fail("-o goes with --export");
    }
    return true;
  }
};

std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

int Fault(std::string* error, int status, std::string text) {
  if (error) *error = std::move(text);
  return status;
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(std::span<const std::string_view> args,
                                            std::string* error) {
  Parser parser(args, error);
  if (!parser.Run()) return std::nullopt;
  return parser.Line;
}

std::string UsageText() {
  return std::string(Synopsis) + "\n" + std::string(About) + "\nOptions:\n" +
         Lines(EntryLines(OptionEntries, HelpWidth));
}

std::string HelpText() {
  return UsageText() + "\nKeys:\n\n" + Lines(KeyTableLines(HelpWidth)) +
         "\nExit status: 0 when all went well, 1 when a file is neither a song nor a text\n"
         "tab or cannot be written, 2 for a wrong command line or a FILE that does not\n"
         "read.\n"
         "Report bugs on the project's issue tracker named in the README of FRETQUILL.\n";
}

std::string VersionText() {
  return "fretquill " FQ_VERSION "\n";
}

std::string OptionsRoff() {
  return EntriesRoff(OptionEntries);
}

namespace {

// A path of the command line as a folder, kept as the system spells it, and a file name in
// the program's own characters, which FileSystem spells as UTF-8 on disk. False when the
// name holds a character the program's names cannot.
bool SplitPath(std::string_view path, FileSystem& files, std::string& name) {
  // "songs/riff.txt" gives the folder "songs" and the name "riff.txt"; when the only slash is the
  // first character, the folder is "/". Without a slash files.Dir stays as the caller had it.
  const std::size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) files.Dir = slash == 0 ? "/" : path.substr(0, slash);
  name = Utf8ToCp437(slash == std::string_view::npos ? path : path.substr(slash + 1), '\0');
  return name.find('\0') == std::string::npos;
}

}  // namespace

int ReadStartFile(std::string_view file, bool mustExist, StartFile* out, std::string* error) {
  const std::string quoted = Quoted(file);
  FileSystem files;
  std::string base;
  if (!SplitPath(file, files, base))
    return Fault(error, 2, "cannot read " + quoted + ": " + std::strerror(ENOENT));
  // Catches a folder or device given as FILE, and a path that ends in a slash; a missing file
  // passes, since it may start an empty song.
  if (base.empty() || (files.Exists(base) && !files.IsRegularFile(base)))
    return Fault(error, 2, "cannot read " + quoted + ": not a regular file");
  const std::string name = NormaliseSongName(base);
  // A tab's song name is made to fit; any other name must fit as it stands.
  auto nameFault = [&] {
    return Fault(error, 2,
                 quoted + ": a song name has at most " + std::to_string(NamePlaces) +
                     " characters (NAME.FQS, NAME at most 8)");
  };
  const bool nameFits = static_cast<int>(name.size()) <= NamePlaces && !name.empty();
  // As the Load box does: the name as given, else as the program forms it.
  std::string found;
  if (files.IsRegularFile(base))
    found = base;
  else if (nameFits && files.IsRegularFile(name))
    found = name;

  out->Dir = files.Dir;
  out->Name = name;
  out->Contents.reset();
  out->Path.clear();
  // Nothing on disk: the name would become the song's own, so it must fit even when a missing file
  // is allowed. Contents stays empty, which OpenStartFile takes as an empty song.
  if (found.empty()) {
    if (!nameFits) return nameFault();
    if (mustExist) return Fault(error, 2, "cannot read " + quoted + ": " + std::strerror(ENOENT));
    return 0;
  }
  OpenedFile opened;
  try {
    // Clearing errno first keeps an old error out of the message; if the read fails and leaves it
    // at 0, EIO stands in.
    errno = 0;
    const auto bytes = files.ReadFile(found, LargestOpenedFile + 1);
    if (!bytes)
      return Fault(error, 2, "cannot read " + quoted + ": " + std::strerror(errno ? errno : EIO));
    opened = ReadOpenedFile(*bytes);
  } catch (const std::bad_alloc&) {
    return Fault(error, 1, "not enough memory to read " + quoted);
  }
  // Only now is the kind known. A tab gets a name made from the file's, so its length did not
  // matter until here; any other file whose name does not fit ends with status 2, even one that is
  // no song at all.
  if (opened.What == OpenedFile::Kind::Tab)
    out->Name = ImportedSongName(name);
  else if (!nameFits)
    return nameFault();
  switch (opened.What) {
    case OpenedFile::Kind::Song:
    case OpenedFile::Kind::Tab:
      out->Contents = std::move(opened);
      out->Path = files.Locate(found);
      return 0;
    case OpenedFile::Kind::TabFault:
      return Fault(error, 1,
                   quoted + " is neither a song file nor a text tab (" + opened.Fault.Text() + ")");
    case OpenedFile::Kind::Neither:
      break;
  }
  return Fault(error, 1, quoted + " is neither a song file nor a text tab");
}

void OpenStartFile(Program& p, const StartFile& file) {
  const ItemText item = NameItem(file.Name);
  p.SongNameItem() = item;
  p.LoadNameItem() = item;
  // With no contents the song stays as the Program has it, and SavedFlag 1 marks it as having no
  // unsaved changes, which is also what RescueWriter goes by.
  if (file.Contents)
    TakeOpenedFile(p, *file.Contents, file.Path);
  else
    p.Ed.SavedFlag = 1;
  p.Ed.RequestStaffClear();
  p.Ed.TechniqueMode = Technique::None;
  p.Ed.TechniqueRepeat = 0;
}

int ExportSong(const CommandLine& line, std::string* standardOutput, std::string* error) {
  StartFile file;
  if (int status = ReadStartFile(line.File, true, &file, error)) return status;

  HeadlessConsole con;
  con.Files.Dir = file.Dir;
  auto p = std::make_unique<Program>(con);
  // The preferences as the editor reads them at start-up.
  SetDefaults(*p);
  // Runs after SetDefaults, so without a settings file the defaults stand, and before
  // OpenStartFile, the order RunProgram keeps too.
  if (auto settings = con.Files.ReadFile(SettingsFileName, SettingsFileSize))
    ApplySettingsBytes(*p, *settings);
  OpenStartFile(*p, file);

  Tempo tempo;
  if (line.Tempo > 0) tempo.Bpm = line.Tempo;
  std::string bytes;
  std::string name;
  try {
    if (line.Format == ExportFormat::Tab) {
      bytes = BuildTabText(*p);
      name = TabFileName(p->SongName());
    } else {
      // The files F6 and F7 write, always titled with the song's name.
      const ExportKind kind =
          line.Format == ExportFormat::Midi ? ExportKind::Midi : ExportKind::MusicXml;
      const auto exported = ExportBytes(p->Song, tempo, kind, ExportStem(p->SongName()));
      bytes.assign(exported.begin(), exported.end());
      name = ExportFileName(p->SongName(), kind);
    }
  } catch (const std::bad_alloc&) {
    return Fault(error, 1, "not enough memory for the export");
  }
  // Leaves before any file is touched, so "-" is never a file name here; "./-" would be one.
  if (line.Output == "-") {
    if (standardOutput) *standardOutput = std::move(bytes);
    return 0;
  }
  // There are two places to write: without -o the song's folder, through con.Files; with -o the
  // folder of OUT, through here. For songs/A.FQS a plain export lands in songs, while "-o
  // /tmp/a.mid" goes to /tmp.
  FileSystem here;
  std::string target = name;
  if (!line.Output.empty() && !SplitPath(line.Output, here, target))
    return Fault(error, 1,
                 "cannot write " + Quoted(line.Output) +
                     ": its name has a character the program's file names cannot hold");
  FileSystem& files = line.Output.empty() ? con.Files : here;
  // A text tab named as its own TAB text (riff.tab), or an OUT that is FILE: the export
  // would replace what it was made from.
  if (files.SameFile(target, file.Path))
    return Fault(error, 1,
                 "cannot write " + Quoted(files.PathOf(target)) +
                     ": it is FILE itself (-o OUT writes elsewhere)");
  if (int e = files.WriteFileAtomic(target, bytes.data(), bytes.size()))
    return Fault(error, 1,
                 "cannot write " + Quoted(files.PathOf(target)) + ": " + std::strerror(e));
  return 0;
}

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, CommandLine* line,
                                     std::optional<StartFile>* file) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  std::string error;
  auto parsed = ParseCommandLine(args, &error);
  if (!parsed) {
    std::fprintf(stderr, "fretquill: %s\n%sTry 'fretquill --help' for more.\n", error.c_str(),
                 std::string(Synopsis).c_str());
    return 2;
  }
  *line = *parsed;
  std::string out;
  int status = 0;
  switch (line->Do) {
    case CommandLine::Action::Help:
      out = HelpText();
      break;
    case CommandLine::Action::Version:
      out = VersionText();
      break;
    case CommandLine::Action::Export:
      status = ExportSong(*line, &out, &error);
      break;
    case CommandLine::Action::Edit:
      if (!line->File.empty()) {
        StartFile f;
        status = ReadStartFile(line->File, false, &f, &error);
        if (status == 0) *file = std::move(f);
      }
      // Nothing, rather than 0, tells the caller to go on and run the editor; *file is filled only
      // when a FILE was named.
      if (status == 0) return std::nullopt;
      break;
  }
  if (status != 0) {
    std::fprintf(stderr, "fretquill: %s\n", error.c_str());
    return status;
  }
  // Output is buffered, so a full disk may show only at the flush, and both results count. After
  // an export to a file out is empty, and writing 0 bytes passes the test.
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "fretquill: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace fq
