#!/usr/bin/env bash
# F1 shows the keys in a window over the editor; the arrows and PgDn scroll it; Esc gives
# back the screen exactly, characters and colours.
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"
export LC_ALL=C.UTF-8
row() { e2e_screen | sed -n "${1}p"; }

e2e_start "$1"
e2e_keys Down 5 7 C-v 9
e2e_wait_for " e:5--7--" || e2e_fail "notes"
sleep 0.3
before=$(e2e_tmux capture-pane -p -e)

e2e_keys F1
e2e_wait_for " Keys " || e2e_fail "no help window"
[[ "$(row 3)" == "  │ In the editor  "* ]] || e2e_fail "first row: '$(row 3)'"
row 23 | grep -qF "Esc closes" || e2e_fail "hint row: '$(row 23)'"
row 4 | grep -qF "arrows" || e2e_fail "first key: '$(row 4)'"
# Black on light grey, the section title red.
colours=$(e2e_tmux capture-pane -p -e | sed -n 3p)
grep -qF '47m' <<<"$colours" || e2e_fail "help background: $colours"
grep -qF '31' <<<"$colours" || e2e_fail "red section title: $colours"

e2e_keys PageDown
e2e_wait_for " 21-40 of " || e2e_fail "PgDn"
e2e_keys End
e2e_wait_for "close the help" || e2e_fail "End shows the last key"

e2e_keys Escape
for _ in $(seq 50); do
  [ "$(e2e_tmux capture-pane -p -e)" = "$before" ] && break
  sleep 0.1
done
[ "$(e2e_tmux capture-pane -p -e)" = "$before" ] || {
  diff <(echo "$before") <(e2e_tmux capture-pane -p -e) >&2 || true
  e2e_fail "the screen after Esc is not the screen before F1"
}

e2e_keys M-x
e2e_wait_for "File not saved" || e2e_fail "the unsaved question"
e2e_keys y
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "help_f1: ok"
