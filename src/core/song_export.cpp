#include "core/song_export.h"

#include "core/midi_file.h"
#include "core/musicxml.h"
#include "core/program.h"
#include "core/tab_text.h"

namespace fq {
namespace {

// The TAB file's name without ".TAB".
std::string Stem(std::string_view songName) {
  std::string name = TabFileName(songName);
  name.resize(name.size() - 4);
  return name;
}

}  // namespace

std::string ExportFileName(std::string_view songName, ExportKind kind) {
  return Stem(songName) + (kind == ExportKind::Midi ? ".MID" : ".MUSICXML");
}

std::vector<std::uint8_t> ExportBytes(const Program& p, ExportKind kind) {
  const std::string title = p.Ed.UntitledFlag == 1 ? std::string() : Stem(p.SongName());
  if (kind == ExportKind::Midi) return ExportMidi(p.Song, p.Tempo, title);
  const std::string text = ExportMusicXml(p.Song, p.Tempo, title);
  return {text.begin(), text.end()};
}

}  // namespace fq
