#!/usr/bin/env bash
# Suspended by job control and continued with fg from the shell in the same terminal: the
# shell gets its terminal back meanwhile, then the editor screen comes back whole and the
# terminal is in the program's modes again, so control keys reach the editor.
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"
bin=$(realpath "$1")

e2e_tmux new-session -d -x 80 -y 25 -c "$E2E_DIR" \
  "env PS1='fq-shell\$ ' HISTFILE=/dev/null bash --norc --noprofile -i"
e2e_wait_for 'fq-shell$'
e2e_keys "'$bin'" Enter
e2e_wait_for "File: NONAME.FQS"
e2e_keys Down 4 Space
e2e_wait_for " e:4---"
pid=$(e2e_pid)
[ -n "$pid" ] || e2e_fail "no program process"

for round in 1 2; do
  kill -TSTP "$pid"
  e2e_wait_for "Stopped"
  [ "$(e2e_tmux display -p '#{alternate_on}')" = 0 ] || e2e_fail "round $round: stopped on the alternate screen"
  # The shell's own modes: what is typed now echoes at its prompt.
  e2e_keys "echo shell-was-here"
  e2e_wait_for "fq-shell$ echo shell-was-here"
  e2e_keys C-u
  if [ "$round" = 2 ]; then
    # Going on in the background, it leaves the terminal to the shell.
    e2e_keys bg Enter
    e2e_wait_for "fq-shell$ bg"
    sleep 0.5
    [ "$(e2e_tmux display -p '#{alternate_on}')" = 0 ] || e2e_fail "in the background on the alternate screen"
    e2e_screen | grep -qF "File:" && e2e_fail "drawn over the shell from the background"
    e2e_keys "echo still-the-shell" Enter
    e2e_wait_for "still-the-shell"
  fi
  e2e_keys fg Enter
  e2e_wait_for "File: NONAME.FQS"
  [ "$(e2e_tmux display -p '#{alternate_on}')" = 1 ] || e2e_fail "round $round: not on the alternate screen"
  screen=$(e2e_screen)
  grep -qF "fq-shell" <<<"$screen" && e2e_fail "round $round: the shell's lines stay on the editor screen"
  grep -qF " e:4---" <<<"$screen" || e2e_fail "round $round: staff not redrawn"
  [ "$(e2e_row 22)" = "^=Ctrl ^V Vibrato   ^S Slide Up  ^G Slide Down  ^N Harmonic  ^O Semi-Harmonic" ] ||
    e2e_fail "round $round: help lines not redrawn"
  [ "$(e2e_row 1 | cut -c1-30)" = "    File    Options    Create " ] || e2e_fail "round $round: menu bar not redrawn"
done

# Raw mode again: Ctrl-V, Ctrl-S and Ctrl-O are technique keys, not the terminal's.
e2e_keys 5 C-v 7 C-s 9 C-o 3
e2e_wait_for " e:4---5--7~--9/'3'"
# Ctrl-C and Ctrl-Z are keys too, not signals.
e2e_keys C-c C-z
sleep 0.3
kill -0 "$pid" 2>/dev/null || e2e_fail "Ctrl-C or Ctrl-Z ended the program"
grep -q '^State:.*T' "/proc/$pid/status" && e2e_fail "Ctrl-Z stopped the program"
e2e_keys M-x
e2e_wait_for "File not saved! Are you sure?"
e2e_keys y
e2e_wait_for 'fq-shell$'
echo "suspend: ok"
