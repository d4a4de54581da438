#!/usr/bin/env bash
# Every terminating and fatal signal, in turn, with unsaved changes: the song goes to a
# rescue file that loads back, an existing file of that name is left alone, the terminal
# is restored and the program ends by the signal.
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"
bin=$1

# Without core files from the signals that dump one.
e2e_start_no_core() {
  e2e_tmux new-session -d -x 80 -y 25 -c "$E2E_DIR" \
    "ulimit -c 0; '$(realpath "$1")'; echo \$? > '$E2E_STATUS_FILE'; sleep 600"
  e2e_wait_for "File:"
}

first=""
for signal in HUP TERM INT QUIT USR1 USR2 ALRM VTALRM XCPU ABRT SEGV BUS FPE ILL SYS; do
  rm -f "$E2E_DIR"/* "$E2E_DIR"/.fquill-* "$E2E_STATUS_FILE"
  echo "an older rescue" > "$E2E_DIR/NONAME.SAV"
  e2e_start_no_core "$bin"
  e2e_keys Down 5 7 C-b 9
  e2e_wait_for " e:5--7--|9"
  kill -"$signal" "$(e2e_pid)"
  status=$(e2e_wait_exit)
  want=$((128 + $(kill -l "$signal")))
  [ "$status" = "$want" ] || e2e_fail "SIG$signal: exit status $status, wanted $want"
  [ "$(e2e_tmux display -p '#{alternate_on}')" = 0 ] || e2e_fail "SIG$signal: still on the alternate screen"
  [ "$(cat "$E2E_DIR/NONAME.SAV")" = "an older rescue" ] || e2e_fail "SIG$signal: NONAME.SAV was overwritten"
  [ -f "$E2E_DIR/NONAME.S01" ] || e2e_fail "SIG$signal: no rescue file: $(ls -A "$E2E_DIR")"
  [ -z "$(ls -A "$E2E_DIR" | grep -v -e '^NONAME.SAV$' -e '^NONAME.S01$')" ] ||
    e2e_fail "SIG$signal: files left: $(ls -A "$E2E_DIR")"
  e2e_tmux kill-server

  if [ -z "$first" ]; then
    # The rescue file loads back to the same staff.
    first=$(mktemp)
    cp "$E2E_DIR/NONAME.S01" "$first"
    rm -f "$E2E_STATUS_FILE"
    e2e_start "$bin"
    e2e_keys M-f l
    e2e_wait_for "Name:"
    e2e_keys noname.s01 Enter
    e2e_wait_for "File: NONAME.S01"
    e2e_wait_for " e:5--7--|9"
    e2e_keys M-x
    e2e_wait_exit > /dev/null
    e2e_tmux kill-server
  else
    cmp -s "$first" "$E2E_DIR/NONAME.S01" || e2e_fail "SIG$signal: the rescue differs from SIGHUP's"
  fi
done
rm -f "$first"

# An unchanged song leaves no rescue file behind.
rm -f "$E2E_DIR"/* "$E2E_STATUS_FILE"
e2e_start "$bin"
kill -TERM "$(e2e_pid)"
e2e_wait_exit > /dev/null
[ -z "$(ls -A "$E2E_DIR")" ] || e2e_fail "files after an unchanged song: $(ls -A "$E2E_DIR")"
echo "rescue: ok"
