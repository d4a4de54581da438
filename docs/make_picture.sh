#!/usr/bin/env bash
# Makes docs/song.png: a short FRETQUILL song exported as MusicXML and drawn by MuseScore 3
# (Debian musescore3) without a display. Run from anywhere after a build in ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target fq_core
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -Ibuild/layers/fq_core -Ibuild/layers/fq_console docs/picture_song.cpp \
  build/libfq_core.a build/libfq_console.a -o "$work/picture_song"
"$work/picture_song" > "$work/song.musicxml"
xmllint --noout "$work/song.musicxml"
# -T trims the page to the music with a margin of 10 pixels; -r sets the resolution.
HOME="$work" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=offscreen \
  mscore3 -T 10 -r 110 -o "$work/song.png" "$work/song.musicxml"
cp "$work"/song*.png docs/song.png
echo "docs/song.png written"
