#pragma once

#include <string>

#include "core/song.h"
#include "core/timing.h"

namespace fq {

// The song as MusicXML 4.0 score-partwise: a part per instrument group with a TAB clef and
// its strings' tuning, measures from the bar lines, each note with its pitch, duration,
// string and fret and its techniques; text lines above the strings as words, below them
// as lyrics. Title names the work; none when empty.
std::string MusicXmlText(const Song& song, const Timing& timing, const std::string& title = {});

std::string ExportMusicXml(const Song& song, Tempo tempo = {}, const std::string& title = {});

}  // namespace fq
