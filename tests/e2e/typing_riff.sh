#!/usr/bin/env bash
# Type a riff on the top string with several techniques and bar lines, a lyric on the blank
# line below the strings, check the staff rows, then leave with Alt-X and "Yes".
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"

e2e_start "$1"
row() { e2e_screen | sed -n "${1}p"; }
dashes() { printf -- '-%.0s' $(seq "$1"); }

# Line 4 (the e string) on row 6: plain notes, a bar, a slide and a vibrato, a bar, a bend
# and a harmonic on fret 12 (Shift-2), a bar.
e2e_keys Down 0 3 5 C-b C-s 5 7 C-v 7 C-b C-e 7 9 C-n @ C-b
e2e_wait_for " e:0--3--5--|5/7--7~--|7b(9)--!12!-|-" || e2e_fail "first bars"

# A slide chosen and closed at once with Esc, then fret 5 and fret 22 (Alt-2), a bar.
e2e_keys C-s
e2e_wait_for "Slide Up..." || e2e_fail "slide up not chosen"
e2e_keys Escape
sleep 0.3 # longer than the terminal's Esc timeout, so the Esc stands alone
e2e_keys 5 M-2 C-b
e2e_wait_for "!12!-|/5--22-|-" || e2e_fail "slide and Alt fret"

# The lyric on line 10 (row 12), from column 1.
e2e_keys Down Down Down Down Down Down Home
e2e_keys -l "oh yeah"
e2e_wait_for "   oh yeah" || e2e_fail "lyric"

riff="0--3--5--|5/7--7~--|7b(9)--!12!-|/5--22-|"
bars="---------|---------|------------|-------|"
[ "$(row 6)" = " e:$riff$(dashes 35)" ] || e2e_fail "e string: '$(row 6)'"
labels=(" B:" " G:" " D:" " A:" " E:")
for i in 0 1 2 3 4; do
  r=$((7 + i))
  [ "$(row $r)" = "${labels[$i]}$bars$(dashes 35)" ] || e2e_fail "row $r: '$(row $r)'"
done
for r in 3 4 5; do [ -z "$(row $r)" ] || e2e_fail "row $r not blank: '$(row $r)'"; done
[ "$(row 12)" = "   oh yeah" ] || e2e_fail "lyric row: '$(row 12)'"
[ "$(row 20 | cut -c1-13)" = "Normal Insert" ] || e2e_fail "status: '$(row 20)'"

# The song has changed, so Alt-X asks first.
e2e_keys M-x
e2e_wait_for "File not saved! Are you sure?" || e2e_fail "no question on Alt-X"
e2e_keys y
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "typing_riff: ok"
