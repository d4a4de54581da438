#!/usr/bin/env bash
# A hang-up or a termination with unsaved changes writes the song to a rescue file that
# loads back; an existing file of that name is left alone and the terminal is restored.
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"
bin=$1

for signal in HUP TERM; do
  rm -f "$E2E_DIR"/* "$E2E_STATUS_FILE"
  echo "an older rescue" > "$E2E_DIR/NONAME.SAV"
  e2e_start "$bin"
  e2e_keys Down 5 7 C-b 9
  e2e_wait_for " e:5--7--|9"
  kill -"$signal" "$(e2e_pid)"
  status=$(e2e_wait_exit)
  case $signal in HUP) want=129 ;; TERM) want=143 ;; esac
  [ "$status" = "$want" ] || e2e_fail "SIG$signal: exit status $status, wanted $want"
  [ "$(e2e_tmux display -p '#{alternate_on}')" = 0 ] || e2e_fail "SIG$signal: still on the alternate screen"
  [ "$(cat "$E2E_DIR/NONAME.SAV")" = "an older rescue" ] || e2e_fail "SIG$signal: NONAME.SAV was overwritten"
  [ -f "$E2E_DIR/NONAME-1.SAV" ] || e2e_fail "SIG$signal: no rescue file: $(ls "$E2E_DIR")"
  e2e_tmux kill-server

  # The rescue file loads back to the same staff.
  rm -f "$E2E_STATUS_FILE"
  e2e_start "$bin"
  e2e_keys M-f l
  e2e_wait_for "Name:"
  e2e_keys noname-1.sav Enter
  e2e_wait_for "File: NONAME-1.SAV"
  e2e_wait_for " e:5--7--|9"
  e2e_keys M-x
  e2e_wait_exit > /dev/null
  e2e_tmux kill-server
done

# An unchanged song leaves no rescue file behind.
rm -f "$E2E_DIR"/* "$E2E_STATUS_FILE"
e2e_start "$bin"
kill -TERM "$(e2e_pid)"
e2e_wait_exit > /dev/null
[ -z "$(ls "$E2E_DIR")" ] || e2e_fail "files after an unchanged song: $(ls "$E2E_DIR")"
echo "rescue: ok"
