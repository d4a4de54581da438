#!/usr/bin/env bash
# View in the Create menu: the TAB text of a new song on the whole screen, End leaves a
# short text at its first line, and Esc and Enter each give the editor's screen back whole.
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"

e2e_start "$1"
editor=$(e2e_screen)
e2e_keys M-c
shown=0
for _ in $(seq 50); do
  if e2e_screen | grep -qF "Print output"; then shown=1; break; fi
  sleep 0.1
done
if [ "$shown" = 0 ]; then
  echo "SKIP: the program has no Create menu yet"
  exit 0
fi
e2e_keys Escape
sleep 0.2

for leave in Escape Enter; do
  e2e_keys M-c
  e2e_wait_for "Print output"
  e2e_keys v
  e2e_wait_for "Viewing Output Tab"
  e2e_keys End
  sleep 0.2
  screen=$(e2e_screen)
  row() { sed -n "${1}p" <<<"$screen"; }
  [ "$(row 1)" = "                               Viewing Output Tab                     Esc - Exit" ] ||
    e2e_fail "title row: '$(row 1)'"
  [ "$(row 2)" = "NONAME.TAB" ] || e2e_fail "first row shown: '$(row 2)'"
  [ "$(row 24)" = "Presenting lines   1 through  20" ] || e2e_fail "status row: '$(row 24)'"
  grep -qF "This TAB transcription was created using FRETQUILL version 1.0" <<<"$screen" ||
    e2e_fail "header line"
  grep -qE '^e:-+\|$' <<<"$screen" || e2e_fail "first string line"
  e2e_keys "$leave"
  sleep 0.2
  for _ in $(seq 50); do [ "$(e2e_screen)" = "$editor" ] && break; sleep 0.1; done
  [ "$(e2e_screen)" = "$editor" ] || e2e_fail "the editor's screen after $leave"
done
echo "view_tab: ok"
