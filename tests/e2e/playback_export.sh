#!/usr/bin/env bash
# F5 on a machine without a sound device: a box says why, the key that closes it is taken
# and the editor is exactly as before (with its colours). Where a device does play, Esc
# must bring the same screen back. Then F6 and F7 write the song beside it as MIDI and
# MusicXML, each saying so in a box.
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"

e2e_start "$1"

e2e_keys Down 0 3 5 C-b 7
e2e_wait_for " e:0--3--5--|7--" || e2e_fail "riff"
sleep 0.3
before=$(e2e_staff_snapshot)

e2e_keys F5
for _ in $(seq 100); do
  screen=$(e2e_screen)
  if grep -qF "Cannot play song:" <<<"$screen" || grep -qF "Playing at" <<<"$screen"; then break; fi
  sleep 0.1
done
if grep -qF "Cannot play song:" <<<"$screen"; then
  reason=$(e2e_row 7 | sed 's/^[^│]*│ *//; s/ *│.*$//')
  case "$reason" in
    "no sound device" | "no sound font" | "playback not built" | "no FluidSynth") ;;
    *) e2e_fail "reason '$reason'" ;;
  esac
  e2e_row 5 | grep -qF "│         Error!       │" || e2e_fail "box frame"
  # The key that closes the box would otherwise be a fret after the 7.
  e2e_keys 9
  e2e_wait_for_snapshot "$before" "the editor changed after the box"
  echo "playback_export: F5 says '$reason'"
elif grep -qF "Playing at 120 BPM" <<<"$screen"; then
  e2e_keys Up
  e2e_wait_for "Playing at 125 BPM" || e2e_fail "tempo"
  e2e_keys Escape
  e2e_wait_for_snapshot "$before" "the editor changed after playback"
  echo "playback_export: F5 played"
else
  e2e_fail "F5 showed neither a box nor playback"
fi

# The editor takes keys as ever.
e2e_keys 2
e2e_wait_for " e:0--3--5--|7--2--" || e2e_fail "typing after F5"

e2e_keys F6
e2e_wait_for "Song written as" || e2e_fail "no box after F6"
e2e_wait_for "NONAME.MID" || e2e_fail "F6 box without the name"
e2e_keys Escape
e2e_keys F7
e2e_wait_for "NONAME.MUSICXML" || e2e_fail "no box after F7"
e2e_keys Escape
sleep 0.3
e2e_screen | grep -qF "Song written as" && e2e_fail "box still open"
[ "$(head -c 4 "$E2E_DIR/NONAME.MID")" = "MThd" ] || e2e_fail "NONAME.MID is not a MIDI file"
if command -v xmllint >/dev/null; then
  xmllint --noout "$E2E_DIR/NONAME.MUSICXML" || e2e_fail "NONAME.MUSICXML is not well-formed"
fi
grep -qF "<fret>7</fret>" "$E2E_DIR/NONAME.MUSICXML" || e2e_fail "the riff is not in the MusicXML"

e2e_keys M-x
e2e_wait_for "File not saved! Are you sure?" || e2e_fail "no question on Alt-X"
e2e_keys y
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"

# FluidSynth is loaded on the first F5: a machine where its library does not load (here a
# file of that name that is no library, found first) starts all the same, and F5 says why.
if ldd "$(realpath "$1")" | grep -q fluidsynth; then
  e2e_fail "the program links FluidSynth at start-up"
fi
if ! grep -aq 'libfluidsynth\.so' "$(realpath "$1")"; then
  echo "playback_export: ok (built without FluidSynth)"
  exit 0
fi
nolib="$E2E_HOME/nolib"
mkdir -p "$nolib"
: > "$nolib/libfluidsynth.so.3"
e2e_new_server
e2e_tmux new-session -d -x 80 -y 25 -c "$E2E_DIR" \
  "LD_LIBRARY_PATH='$nolib' '$(realpath "$1")'; echo \$? > '$E2E_STATUS_FILE'; sleep 600"
e2e_wait_for "File:" || e2e_fail "no start without the library"
e2e_keys Down 5
e2e_wait_for " e:5--" || e2e_fail "typing without the library"
sleep 0.3
before=$(e2e_staff_snapshot)
e2e_keys F5
e2e_wait_for "no FluidSynth" || e2e_fail "F5 without the library"
e2e_keys 9
e2e_wait_for_snapshot "$before" "the editor changed after the box"
e2e_keys M-x
e2e_wait_for "File not saved! Are you sure?" || e2e_fail "no question on Alt-X"
e2e_keys y
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status without the library: $status"
echo "playback_export: ok"
