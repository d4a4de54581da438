#!/usr/bin/env bash
# A terminal made smaller than 80 x 24 shows the notice; made large again, the editor is
# back whole, with what was typed before and what was typed meanwhile. 80 x 24 is enough.
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"

e2e_start "$1"
e2e_keys Down 3 5 Space
e2e_wait_for " e:3--5"
e2e_tmux resize-window -x 60 -y 20
e2e_wait_for "80 x 24"
e2e_wait_for "60 x 20"
# Keys typed while the notice shows are held, and handled once the editor is back.
e2e_keys 9 9 9
sleep 0.3
e2e_screen | grep -qF "9--9" && e2e_fail "keys handled while the notice shows"
# One row short of the screen: enough, since row 25 is never written.
e2e_tmux resize-window -x 80 -y 24
e2e_wait_for "File: NONAME.FQS"
e2e_wait_for " e:3--5---9--9--9---"
screen=$(e2e_screen)
grep -qF "needs a terminal" <<<"$screen" && e2e_fail "notice at 80 x 24"
[ "$(e2e_row 24)" = "Fast Numbers Mode: ^F Toggle    ^E Bend   ^U Release Bend   ^W Wammy Bar Bend" ] ||
  e2e_fail "last help line not on row 24"
[ "$(e2e_row 1 | cut -c5-8)" = "File" ] || e2e_fail "screen scrolled at 80 x 24"
e2e_tmux resize-window -x 80 -y 25
sleep 0.3
e2e_wait_for "File: NONAME.FQS"
grep -qF "^=Ctrl ^V Vibrato" <<<"$(e2e_screen)" || e2e_fail "help lines lost"
# Larger than needed: the editor stays in the top-left corner.
e2e_tmux resize-window -x 100 -y 30
sleep 0.3
e2e_wait_for "File: NONAME.FQS"
[ "$(e2e_row 1 | cut -c63-80)" = "File: NONAME.FQS" ] || e2e_fail "menu bar moved"
e2e_keys 7
e2e_wait_for " e:3--5---9--9--9--7"
e2e_keys M-x
e2e_wait_for "File not saved! Are you sure?"
e2e_keys y
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "resize: ok"
