#!/usr/bin/env bash
# Text tabs come in where songs do: File > Load of a .txt tab shows its staff, unsaved and
# named with .FQS; `fretquill riff.txt` opens it the same; a bracketed paste of a riff
# lands at the cursor, and Ctrl-Z takes it back.
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"
export LC_ALL=C.UTF-8

row() { e2e_screen | sed -n "${1}p"; }
rest() { printf -- '-%.0s' $(seq "$1"); }

cat > "$E2E_DIR/riff.txt" <<'TAB'
Intro riff (as found on the web)

   Am        G
e|-----0-----3---|
B|---1---1-----0-|
G|-2-------0-----|
D|---------------|
A|-0-------------|
E|---------3-----|
   Hey there
TAB
e_row=" e:-----0-----3---|$(rest 60)"

# File > Load riff.txt: the staff of the tab, its chord and lyric lines, `*`, RIFF.FQS.
e2e_start "$1"
e2e_keys M-f
e2e_wait_for "Save As" || e2e_fail "File menu"
e2e_keys l
e2e_wait_for "Name: NONAME.FQS" || e2e_fail "Load File box"
e2e_keys -l "riff.txt"
e2e_keys Enter
e2e_wait_for "File: RIFF.FQS" || e2e_fail "name after loading the tab"
[ "$(row 4)" = "$e_row" ] || e2e_fail "e string: '$(row 4)'"
[ "$(row 3)" = "    Am        G" ] || e2e_fail "chord line: '$(row 3)'"
[ "$(row 10)" = "    Hey there" ] || e2e_fail "lyric line: '$(row 10)'"
[ "$(row 1 | cut -c62)" = "*" ] || e2e_fail "an imported tab is not saved: '$(row 1)'"

# Leaving asks, since the import is not saved; Yes.
e2e_keys M-x
e2e_wait_for "File not saved! Are you sure?" || e2e_fail "unsaved question"
e2e_keys y
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"
[ ! -e "$E2E_DIR/RIFF.FQS" ] || e2e_fail "nothing is written unless saved"

# fretquill riff.txt: the same staff straight away.
e2e_new_server
e2e_start "$1" riff.txt
e2e_wait_for "File: RIFF.FQS" || e2e_fail "name from the command line"
[ "$(row 4)" = "$e_row" ] || e2e_fail "e string from the command line: '$(row 4)'"

# A bracketed paste of a two-note riff with the cursor on the B string at column 5.
e2e_keys Down Down Right Right Right Right
e2e_wait_for "Normal Insert                          FastNum      5" || e2e_fail "cursor at 5"
e2e_tmux set-buffer "$(printf 'e|-5-7-|\nB|-----|\nG|-----|\nD|-----|\nA|-----|\nE|-3---|\n')"
e2e_tmux paste-buffer -p
e2e_wait_for " e:-----5-7-|-0-----3---|" || e2e_fail "pasted riff on the e string"
[ "$(row 9 | cut -c1-25)" = " E:-----3---|-----3-----|" ] || e2e_fail "low E: '$(row 9)'"
[ "$(row 3)" = "    Am              G" ] || e2e_fail "chords moved: '$(row 3)'"
e2e_wait_for "FastNum     11" || e2e_fail "cursor after the pasted columns"

# One Ctrl-Z takes the whole paste back, the cursor with it.
e2e_keys C-z
e2e_wait_for "$e_row" || e2e_fail "undo of the paste"
[ "$(row 3)" = "    Am        G" ] || e2e_fail "chords after undo: '$(row 3)'"
e2e_wait_for "FastNum      5" || e2e_fail "cursor back at 5"

# A paste that is no tab is typed as keys: on the lyric line.
e2e_keys Down Down Down Down Down Home
e2e_tmux set-buffer "la la"
e2e_tmux paste-buffer -p
e2e_wait_for "   la lathere" || e2e_fail "typed paste"

e2e_keys M-x
e2e_wait_for "File not saved! Are you sure?" || e2e_fail "unsaved question at the end"
e2e_keys y
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status at the end"
echo "tab_import: ok"
