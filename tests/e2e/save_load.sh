#!/usr/bin/env bash
# Type a few notes, Save As a name, quit, start again in the same directory and Load the
# song back: the staff returns and "File: " shows the name.
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"
export LC_ALL=C.UTF-8

row() { e2e_screen | sed -n "${1}p"; }

# Waits up to 10 seconds for screen row N to be exactly TEXT.
wait_row_is() {
  local n=$1 text=$2
  for _ in $(seq 100); do
    [ "$(row "$n")" = "$text" ] && return 0
    sleep 0.1
  done
  e2e_fail "row $n: expected '$text', got '$(row "$n")'"
}

e2e_start "$1"

# Frets 3, 5 and 7 on the e string (row 6), a bar line, then a word on the blank line 3.
e2e_keys Down 3 5 7 C-b
e2e_wait_for " e:3--5--7--|" || e2e_fail "notes"
e2e_keys Up Home
e2e_keys -l "riff"
e2e_wait_for "   riff" || e2e_fail "word"
strings=$(e2e_screen | sed -n 5,11p)
[ "$(row 1 | cut -c62)" = "*" ] || e2e_fail "the song should show as changed: '$(row 1)'"

# File > Save As, the name riff, Enter: the file RIFF.FQS and the name on row 1.
e2e_keys M-f
e2e_wait_for "Save As" || e2e_fail "File menu"
e2e_keys a
e2e_wait_for "Name: NONAME.FQS" || e2e_fail "Save File box"
e2e_keys -l "riff"
e2e_wait_for "Name: riff" || e2e_fail "typed name"
e2e_keys Enter
e2e_wait_for "File: RIFF.FQS" || e2e_fail "name after saving"
[ -s "$E2E_DIR/RIFF.FQS" ] || e2e_fail "no RIFF.FQS"
[ "$(row 1 | cut -c62)" = " " ] || e2e_fail "still marked changed: '$(row 1)'"

# Saved, so Alt-X leaves at once.
e2e_keys M-x
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"

# Start again: an empty staff, then File > Load riff.
e2e_new_server
e2e_start "$1"
e2e_wait_for "File: NONAME.FQS" || e2e_fail "fresh start"
[ "$(row 6)" = " e:$(printf -- '-%.0s' {1..76})" ] || e2e_fail "fresh staff: '$(row 6)'"
e2e_keys M-f
e2e_wait_for "Save As" || e2e_fail "File menu after restart"
e2e_keys l
e2e_wait_for "Name: NONAME.FQS" || e2e_fail "Load File box"
e2e_keys -l "riff"
e2e_wait_for "Name: riff" || e2e_fail "typed name to load"
e2e_keys Enter
e2e_wait_for "File: RIFF.FQS" || e2e_fail "name after loading"
wait_row_is 5 "   riff"
[ "$(e2e_screen | sed -n 5,11p)" = "$strings" ] || e2e_fail "staff after loading"
[ "$(row 1 | cut -c62)" = " " ] || e2e_fail "a loaded song is unchanged: '$(row 1)'"

e2e_keys M-x
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status after loading"
echo "save_load: ok"
