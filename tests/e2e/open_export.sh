#!/usr/bin/env bash
# fretquill SONG.FQS opens a song under its name (an empty one when it does not exist yet);
# --export=tab writes exactly the bytes Create > Create writes for the same song and
# settings, to a file and to standard output; --export=midi and musicxml write their files.
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"
export LC_ALL=C.UTF-8
bin=$(realpath "$1")
row() { e2e_screen | sed -n "${1}p"; }
dashes() { printf -- '-%.0s' $(seq "$1"); }

# A name that does not exist: an empty song under that name.
e2e_start "$bin" SONG.FQS
[ "$(row 1)" = "    File    Options    Create                                 File: SONG.FQS" ] ||
  e2e_fail "row 1: '$(row 1)'"
[ ! -e "$E2E_DIR/SONG.FQS" ] || e2e_fail "a file was made before saving"

# A riff of a few systems, a line width of 40 and no bar at the end, saved as settings.
e2e_keys Down
for _ in 1 2 3 4 5 6; do e2e_keys 3 5 7 C-b 5 7 C-b; done
e2e_keys Home
e2e_wait_for " e:3--5--7--|5--7--|3--5--7--|" || e2e_fail "notes"
e2e_keys M-c
e2e_wait_for "Line Width" || e2e_fail "Create menu"
e2e_keys l
e2e_wait_for "Line Width:  78" || e2e_fail "Line Width box"
e2e_keys -l "40"
e2e_keys Enter
e2e_wait_for "Line Width:  40" || e2e_fail "line width 40"
# Enter in the box goes back to the Create menu.
e2e_keys e
e2e_wait_for "End with Bar Off" || e2e_fail "End with Bar off"
e2e_keys Escape
sleep 0.3
e2e_keys M-o
e2e_wait_for "Save Settings" || e2e_fail "Options menu"
e2e_keys v
for _ in $(seq 50); do [ -s "$E2E_DIR/fquill.cfg" ] && break; sleep 0.1; done
[ -s "$E2E_DIR/fquill.cfg" ] || e2e_fail "no fquill.cfg"

# File > Save: the box offers the song's name.
e2e_keys M-f
e2e_wait_for "Save As" || e2e_fail "File menu"
e2e_keys s
e2e_wait_for "Name: SONG.FQS" || e2e_fail "Save box with the name"
e2e_keys Enter
for _ in $(seq 50); do [ -s "$E2E_DIR/SONG.FQS" ] && break; sleep 0.1; done
[ -s "$E2E_DIR/SONG.FQS" ] || e2e_fail "no SONG.FQS"

# Create > Create, then leave.
e2e_keys M-c
e2e_wait_for "Line Width" || e2e_fail "Create menu again"
e2e_keys c
for _ in $(seq 50); do [ -s "$E2E_DIR/SONG.TAB" ] && break; sleep 0.1; done
[ -s "$E2E_DIR/SONG.TAB" ] || e2e_fail "no SONG.TAB"
sleep 0.3
e2e_keys M-x
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"
e2e_new_server

# The export: the same bytes, to a file, to standard output, and under Create's name.
cd "$E2E_DIR"
mv SONG.TAB CREATED.TAB
"$bin" --export=tab -o out.tab SONG.FQS </dev/null || e2e_fail "export status $?"
cmp CREATED.TAB out.tab || e2e_fail "the exported TAB differs from Create's"
"$bin" --export=tab -o - SONG.FQS </dev/null | cmp CREATED.TAB - ||
  e2e_fail "the TAB on standard output differs"
"$bin" --export=tab SONG.FQS </dev/null
cmp CREATED.TAB SONG.TAB || e2e_fail "the TAB beside the song differs"
grep -q '^e:3--5--7--|5--7--|' CREATED.TAB || e2e_fail "the TAB lacks the riff"
# Staff lines end in CR LF: 40 characters and the CR.
wide=$(grep -E '^ ?[A-Ga-g][#b]?:' CREATED.TAB | awk 'length > 41')
[ -z "$wide" ] || e2e_fail "staff lines wider than 40: $wide"

# MIDI and MusicXML beside the song, and to standard output.
"$bin" --export=midi SONG.FQS </dev/null
[ "$(head -c 4 SONG.MID)" = MThd ] || e2e_fail "SONG.MID is not a MIDI file"
"$bin" --export=midi --tempo=90 -o - SONG.FQS </dev/null >slow.mid
[ "$(head -c 4 slow.mid)" = MThd ] && ! cmp -s SONG.MID slow.mid ||
  e2e_fail "the MIDI file at 90 beats per minute"
"$bin" --export=musicxml SONG.FQS </dev/null
grep -q '<score-partwise' SONG.MUSICXML || e2e_fail "SONG.MUSICXML is not MusicXML"
if command -v xmllint >/dev/null; then
  xmllint --noout SONG.MUSICXML || e2e_fail "SONG.MUSICXML is not well-formed"
fi

# Opening the saved song: its name on row 1 and the riff on the staff.
cd - >/dev/null
e2e_start "$bin" song.fqs
[ "$(row 1)" = "    File    Options    Create                                 File: SONG.FQS" ] ||
  e2e_fail "row 1 of the saved song: '$(row 1)'"
e2e_wait_for " e:3--5--7--|5--7--|3--5--7--|" || e2e_fail "the riff on the staff"
e2e_keys M-x
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status after opening"
echo "open_export: ok"
