#!/usr/bin/env bash
# Type a riff, mark its first bar with Shift-Right, copy it, paste it after the song, then
# undo and redo: the staff, the cursor's column on row 20 and the "*" of row 1 are what they
# should be at each step, and the mark shows on every line while it lasts.
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"

e2e_start "$1"
row() { e2e_screen | sed -n "${1}p"; }
dashes() { printf -- '-%.0s' $(seq "$1"); }
# A staff row as the screen shows it: the label and cells, then dashes to column 79.
staff_row() { printf '%s%s' "$1" "$(dashes $((79 - ${#1})))"; }
# The column the status row shows, and row 7 (the B string) with its colours.
column() { row 20 | awk '{print $NF}'; }
b_colours() { e2e_tmux capture-pane -p -e -S 6 -E 6; }

riff="0--3--5--|7--5--|"
e2e_keys Down 0 3 5 C-b 7 5 C-b
e2e_wait_for " e:$riff-" || e2e_fail "riff"
unmarked=$(b_colours)

# Home, then nine Shift-Right: columns 1 to 10, "0--3--5--|", on every line.
e2e_keys Home
for _ in $(seq 9); do e2e_keys S-Right; done
for _ in $(seq 50); do [ "$(column)" = 10 ] && break; sleep 0.1; done
[ "$(column)" = 10 ] || e2e_fail "cursor after the mark: '$(row 20)'"
[ "$(b_colours)" != "$unmarked" ] || e2e_fail "no mark shown on the B string"

# Copy, go past the song's end and paste: the bar comes after the riff on every line; a
# move without Shift has ended the mark.
e2e_keys C-c End Right S-IC
pasted="$riff${riff:0:10}"
e2e_wait_for " e:$pasted-" || e2e_fail "paste: '$(row 6)'"
[ "$(row 7)" = "$(staff_row " B:---------|------|---------|")" ] || e2e_fail "B after paste: '$(row 7)'"
[ "$(column)" = 28 ] || e2e_fail "cursor after paste: '$(row 20)'"

# Undo takes the paste back with the cursor where it was; undo again takes back the bar.
e2e_keys C-z
e2e_wait_for " e:$riff-" || e2e_fail "undo paste: '$(row 6)'"
[ "$(column)" = 18 ] || e2e_fail "cursor after undo: '$(row 20)'"
[ "$(row 7)" = "$(staff_row " B:---------|------|")" ] || e2e_fail "B after undo: '$(row 7)'"
[ "$(b_colours)" = "$unmarked" ] || e2e_fail "colours after undo differ"

# Redo puts the paste back; undo everything gives the empty staff and clears the "*".
e2e_keys C-y
e2e_wait_for " e:$pasted-" || e2e_fail "redo: '$(row 6)'"
[ "$(column)" = 28 ] || e2e_fail "cursor after redo: '$(row 20)'"
[ "$(row 1 | cut -c62)" = "*" ] || e2e_fail "no * after redo: '$(row 1)'"
for _ in $(seq 12); do e2e_keys C-z; done
e2e_wait_for "$(staff_row " e:")" || e2e_fail "undo all: '$(row 6)'"
[ "$(row 1 | cut -c62)" = " " ] || e2e_fail "* after undoing everything: '$(row 1)'"

# Nothing to leave unsaved now: Alt-X ends at once.
e2e_keys M-x
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "undo_marks: ok"
