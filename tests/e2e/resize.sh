#!/usr/bin/env bash
# A terminal made smaller than 80 x 25 shows the notice; made large again, the editor is
# back whole, with what was typed before.
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"

e2e_start "$1"
e2e_keys Down 3 5 Space
e2e_wait_for " e:3--5"
e2e_tmux resize-window -x 60 -y 20
e2e_wait_for "80 x 25"
e2e_wait_for "60 x 20"
# Keys typed while the notice shows are not taken.
e2e_keys 9 9 9
sleep 0.3
e2e_tmux resize-window -x 80 -y 25
e2e_wait_for "File: NONAME.FQS"
screen=$(e2e_screen)
grep -qF " e:3--5---" <<<"$screen" || e2e_fail "staff lost after the resize"
grep -qF "999" <<<"$screen" && e2e_fail "keys typed while too small were taken"
grep -qF "^=Ctrl ^V Vibrato" <<<"$screen" || e2e_fail "help lines lost"
# Larger than needed: the editor stays in the top-left corner.
e2e_tmux resize-window -x 100 -y 30
sleep 0.3
e2e_wait_for "File: NONAME.FQS"
[ "$(e2e_row 1 | cut -c63-80)" = "File: NONAME.FQS" ] || e2e_fail "menu bar moved"
e2e_keys 7
e2e_wait_for " e:3--5---7"
e2e_keys M-x
e2e_wait_for "File not saved! Are you sure?"
e2e_keys y
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "resize: ok"
