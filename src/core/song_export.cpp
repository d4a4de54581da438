/*
 * Names an exported song and builds its bytes, handing the song to the MIDI or MusicXML writer by
 * kind.
 */
#include "core/song_export.h"

#include "core/midi_file.h"
#include "core/musicxml.h"
#include "core/program.h"
#include "core/tab_text.h"

namespace fq {

std::string ExportStem(std::string_view songName) {
  std::string name = TabFileName(songName);
  // Drops the four characters of ".TAB"; a shorter name would make the unsigned size wrap.
  name.resize(name.size() - 4);
  return name;
}

std::string ExportFileName(std::string_view songName, ExportKind kind) {
  return ExportStem(songName) + (kind == ExportKind::Midi ? ".MID" : ".MUSICXML");
}

std::vector<std::uint8_t> ExportBytes(const Song& song, const Tempo& tempo, ExportKind kind,
                                      std::string_view title) {
  if (kind == ExportKind::Midi) return ExportMidi(song, tempo, std::string(title));
  const std::string text = ExportMusicXml(song, tempo, std::string(title));
  return {text.begin(), text.end()};
}

std::vector<std::uint8_t> ExportBytes(const Program& p, ExportKind kind) {
  // An untitled song gets an empty title, so its placeholder name stays out of the export.
  const std::string title = p.Ed.UntitledFlag == 1 ? std::string() : ExportStem(p.SongName());
  return ExportBytes(p.Song, p.Tempo, kind, title);
}

}  // namespace fq
