#!/usr/bin/env bash
# Start without a settings file: the editor of a new song; move; leave with Alt-X.
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"

e2e_start "$1"
screen=$(e2e_screen)
row() { sed -n "${1}p" <<<"$screen"; }

[ "$(row 1)" = "    File    Options    Create                                 File: NONAME.FQS" ] ||
  e2e_fail "menu bar: '$(row 1)'"
[ "$(row 2)" = "   V" ] || e2e_fail "column marker"
[ "$(row 6)" = " e:$(printf -- '-%.0s' {1..76})" ] || e2e_fail "first string"
[ "$(row 11)" = " E:$(printf -- '-%.0s' {1..76})" ] || e2e_fail "last string"
[ -z "$(row 12)" ] || e2e_fail "line 10 is blank"
[ "$(row 20)" = "Normal Insert                          FastNum      1" ] || e2e_fail "status row"
[ "$(row 21)" = "▓$(printf '░%.0s' {1..78})" ] || e2e_fail "position bar"
[ "$(row 22)" = "^=Ctrl ^V Vibrato   ^S Slide Up  ^G Slide Down  ^N Harmonic  ^O Semi-Harmonic" ] ||
  e2e_fail "help line"

# Colours: the cursor cell white on green, the cursor line on red, the bar's hot letters red.
colours=$(e2e_tmux capture-pane -p -e | sed -n 5p)
grep -qF $'\e[97;42m' <<<"$colours" || grep -qF $'\e[42m' <<<"$colours" || e2e_fail "cursor cell colour"
grep -qF '41m' <<<"$colours" || e2e_fail "cursor line colour"

# Down twice and PgDn: the cursor on line 5 at column 21.
e2e_keys Down Down PageDown
e2e_wait_for "  21"
screen=$(e2e_screen)
[ "$(row 2)" = "                       V" ] || e2e_fail "marker after PgDn: '$(row 2)'"

e2e_keys M-x
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"
screen=$(e2e_screen)
grep -qF "FRETQUILL Version 1.0" <<<"$screen" || e2e_fail "exit text"
grep -qF "Please report bugs, your comments are welcome," <<<"$screen" || e2e_fail "exit text"
echo "startup: ok"
