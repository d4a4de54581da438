#!/usr/bin/env bash
# The terminal closed under the program, as a user closing the window does: with unsaved
# changes a whole rescue file is there every time, and it loads back to the same staff.
# Odd rounds close the tmux session; even rounds send what closing many terminals sends,
# SIGHUP, SIGCONT and a second SIGHUP right after, before the session goes too.
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"
bin=$1

want=""
for round in $(seq 20); do
  rm -f "$E2E_DIR"/* "$E2E_DIR"/.fquill-* "$E2E_STATUS_FILE"
  e2e_start "$bin"
  e2e_keys Down 5 7 C-b 9 Down 3
  e2e_wait_for " B:------|---3"
  pid=$(e2e_pid)
  if [ $((round % 2)) = 0 ]; then
    kill -HUP "$pid"; kill -CONT "$pid" 2>/dev/null || true; kill -HUP "$pid" 2>/dev/null || true
  fi
  e2e_tmux kill-session
  for _ in $(seq 100); do e2e_gone "$pid" && break; sleep 0.1; done
  e2e_gone "$pid" || e2e_fail "round $round: the program outlived its terminal"
  [ -f "$E2E_DIR/NONAME.SAV" ] || e2e_fail "round $round: no rescue: $(ls -A "$E2E_DIR")"
  [ "$(ls -A "$E2E_DIR")" = NONAME.SAV ] || e2e_fail "round $round: files left: $(ls -A "$E2E_DIR")"
  if [ -z "$want" ]; then
    want=$(mktemp)
    cp "$E2E_DIR/NONAME.SAV" "$want"
    # The rescue loads back to the same staff.
    e2e_start "$bin"
    e2e_keys M-f l
    e2e_wait_for "Name:"
    e2e_keys noname.sav Enter
    e2e_wait_for "File: NONAME.SAV"
    e2e_wait_for " e:5--7--|9"
    e2e_wait_for " B:------|---3"
    e2e_keys M-x
    e2e_wait_exit > /dev/null
    e2e_tmux kill-server
  else
    cmp -s "$want" "$E2E_DIR/NONAME.SAV" || e2e_fail "round $round: the rescue differs"
  fi
done
rm -f "$want"
echo "hangup: ok"
