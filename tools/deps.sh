#!/usr/bin/env bash
# Installs the Debian packages FRETQUILL needs that are missing, with apt-get (as root, or
# through sudo). The one list of packages; the README's commands and .ci/run use it.
#   tools/deps.sh          what building the program needs, playback through FluidSynth
#                          and its General MIDI sound font included
#   tools/deps.sh test     that and what the tests need
#   tools/deps.sh ci       that and the benchmarks, the sanitizer and fuzzing tool chain
set -euo pipefail

build=(cmake ninja-build g++ pkg-config libfluidsynth-dev fluid-soundfont-gm)
# man-db, dpkg-dev and file for the install check; CUPS for the printing journey; the
# programs that read the MIDI and MusicXML files back; a PulseAudio server to play into.
test=(libgtest-dev libgmock-dev libvterm-dev tmux man-db dpkg-dev file cups cups-client
      python3-mido fluidsynth timidity libxml2-utils musescore3 pulseaudio)
ci=(libbenchmark-dev clang libclang-rt-14-dev clang-format clang-tidy)

case "${1:-build}" in
  build) wanted=("${build[@]}") ;;
  test) wanted=("${build[@]}" "${test[@]}") ;;
  ci) wanted=("${build[@]}" "${test[@]}" "${ci[@]}") ;;
  *) echo "usage: tools/deps.sh [build|test|ci]" >&2; exit 2 ;;
esac

if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  echo "tools/deps.sh: no apt here; make sure these (Debian names) are installed: ${wanted[*]}" >&2
  exit 0
fi

missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
else
  echo "tools/deps.sh: missing packages, and no root or sudo to install them: ${missing[*]}" >&2
  exit 1
fi
echo "tools/deps.sh: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
