#!/usr/bin/env bash
# The program under the limits of the real system: a print spooler that hangs, a file-size
# limit, an address-space limit, a song saved into a folder that is not there and a
# working directory that takes no file. Nothing crashes and nothing is lost.
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"
bin=$(realpath "$1")

# A song of 16 lines of 3000 columns, 48 KB on disk: 16 lines, length 3000, 16 tunings
# (E), cursor and view at column 1, then the cells.
{
  printf '\x10\xb8\x0b'
  for _ in $(seq 16); do printf '\x16'; done
  printf '\x01\x00\x01\x00'
  head -c 48000 /dev/zero | tr '\0' '-'
} > "$E2E_HOME/BIG.FQS"

start_with() {  # start_with SHELL-PREFIX: the program started after the prefix
  rm -f "$E2E_STATUS_FILE"
  e2e_tmux new-session -d -x 80 -y 25 -c "$E2E_DIR" \
    "$1 '$bin'; echo \$? > '$E2E_STATUS_FILE'; sleep 600"
  e2e_wait_for "File:"
}
load() {
  e2e_keys M-f l
  e2e_wait_for "Name:"
  e2e_keys "$1" Enter
}
clean() { rm -rf "${E2E_DIR:?}"/* "$E2E_DIR"/.fquill-*; }

# A spooler that neither reads nor ends: a termination still ends the wait at once, with a
# rescue, and takes the spooler with it.
mkdir -p "$E2E_HOME/bin"
printf '#!/bin/sh\necho $$ > "%s/lp.pid"\nexec sleep 1001\n' "$E2E_HOME" > "$E2E_HOME/bin/lp"
chmod +x "$E2E_HOME/bin/lp"
clean
start_with "PATH='$E2E_HOME/bin':\$PATH;"
e2e_keys Down 5 7
e2e_wait_for " e:5--7"
e2e_keys M-c
e2e_wait_for "Print output"
e2e_keys p
e2e_wait_for "Printing TAB..."
for _ in $(seq 100); do [ -s "$E2E_HOME/lp.pid" ] && break; sleep 0.05; done
pid=$(e2e_pid)
kill -TERM "$pid"
status=$(e2e_wait_exit)
[ "$status" = 143 ] || e2e_fail "print wait: exit status $status"
[ -f "$E2E_DIR/NONAME.SAV" ] || e2e_fail "print wait: no rescue: $(ls -A "$E2E_DIR")"
lp_pid=$(cat "$E2E_HOME/lp.pid")
for _ in $(seq 50); do e2e_gone "$lp_pid" && break; sleep 0.1; done
e2e_gone "$lp_pid" || e2e_fail "lp still runs"
e2e_tmux kill-server

# A file-size limit below the song: Save fails with the message, the old file stays whole,
# the program goes on.
clean
cp "$E2E_HOME/BIG.FQS" "$E2E_DIR/BIG.FQS"
start_with "ulimit -f 8;"
load big
e2e_wait_for "File: BIG.FQS"
e2e_keys Down 3
e2e_wait_for "*File: BIG.FQS"
e2e_keys M-f s
e2e_wait_for "Name: BIG.FQS"
e2e_keys Enter
e2e_wait_for "File exist. Overwrite?"
e2e_keys y
e2e_wait_for "File not found"
e2e_keys Enter
sleep 0.2
cmp -s "$E2E_HOME/BIG.FQS" "$E2E_DIR/BIG.FQS" || e2e_fail "file-size limit: the old file changed"
[ "$(ls -A "$E2E_DIR")" = BIG.FQS ] || e2e_fail "file-size limit: files left: $(ls -A "$E2E_DIR")"
e2e_keys M-x
e2e_wait_for "File not saved! Are you sure?"
e2e_keys y
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "file-size limit: exit status $status"
e2e_tmux kill-server

# An address-space limit on the running program that leaves less than the viewer needs.
clean
start_with ""
pid=$(e2e_pid)
size_kb=$(awk '/^VmSize:/ { print $2 }' "/proc/$pid/status")
prlimit --pid "$pid" --as=$(((size_kb + 64) * 1024)):
e2e_keys M-c
e2e_wait_for "Print output"
e2e_keys v
e2e_wait_for "Not enough memory to"
e2e_keys Escape
prlimit --pid "$pid" --as=unlimited:
e2e_keys M-x
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "address-space limit: exit status $status"
e2e_tmux kill-server

# Save As into a folder that is not there: the message, then on a hang-up the rescue goes
# to the working directory and loads back.
clean
start_with ""
e2e_keys Down 9
e2e_wait_for " e:9"
e2e_keys M-f a
e2e_wait_for "Name: NONAME.FQS"
e2e_keys BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
e2e_keys -l "sub/song"
e2e_keys Enter
e2e_wait_for "File not found"
e2e_keys Enter
kill -HUP "$(e2e_pid)"
e2e_wait_exit > /dev/null
[ -f "$E2E_DIR/SONG.SAV" ] || e2e_fail "missing folder: no rescue: $(ls -A "$E2E_DIR")"
e2e_tmux kill-server
start_with ""
load song.sav
e2e_wait_for "File: SONG.SAV"
e2e_wait_for " e:9"
e2e_keys M-x
e2e_wait_exit > /dev/null
e2e_tmux kill-server

# A working directory that takes no file (a read-only disk): the rescue goes to $HOME.
if [ "$(id -u)" = 0 ] && mkdir -p "$E2E_HOME/ro" && mount -t tmpfs -o ro,size=64k tmpfs "$E2E_HOME/ro" 2>/dev/null; then
  trap 'umount -l "$E2E_HOME/ro" 2>/dev/null || true; e2e_cleanup' EXIT
  rm -f "$E2E_HOME/NONAME.SAV" "$E2E_STATUS_FILE"
  e2e_tmux new-session -d -x 80 -y 25 -c "$E2E_HOME/ro" \
    "'$bin'; echo \$? > '$E2E_STATUS_FILE'; sleep 600"
  e2e_wait_for "File:"
  e2e_keys Down 6
  e2e_wait_for " e:6"
  kill -TERM "$(e2e_pid)"
  e2e_wait_exit > /dev/null
  [ -f "$E2E_HOME/NONAME.SAV" ] || e2e_fail "read-only working directory: no rescue in \$HOME"
  e2e_tmux kill-server
  umount -l "$E2E_HOME/ro"
else
  echo "(no read-only disk here: that case is left out)"
fi
echo "limits: ok"
