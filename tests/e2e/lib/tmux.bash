# Helpers for the end-to-end journeys: the program in a private tmux server, 80 x 25
# (E2E_COLS and E2E_ROWS set another size). Source it, then: e2e_start BINARY [ARGS...];
# e2e_keys ...; e2e_wait_for TEXT; e2e_screen; e2e_wait_exit. The program's working
# directory is $E2E_DIR.

E2E_SOCKET="fq-e2e-$$-$RANDOM"
E2E_HOME=$(mktemp -d)
E2E_DIR="$E2E_HOME/work"  # the program's working directory
mkdir -p "$E2E_DIR"
E2E_STATUS_FILE="$E2E_HOME/status"
# A rescue that finds no other place goes to $HOME: the scratch area, not the user's.
export HOME="$E2E_HOME"

E2E_CONF="$E2E_HOME/tmux.conf"
printf 'set -g status off\nset -s escape-time 0\nset -g default-terminal xterm-256color\n' > "$E2E_CONF"

e2e_tmux() { tmux -L "$E2E_SOCKET" -f "$E2E_CONF" "$@"; }

e2e_cleanup() {
  e2e_tmux kill-server 2>/dev/null || true
  rm -rf "$E2E_HOME" 2>/dev/null || true
}
trap e2e_cleanup EXIT

# Starts the program in the scratch directory with the arguments after BINARY (plain
# words: they pass through the pane's shell); its exit status lands in $E2E_STATUS_FILE.
e2e_start() {
  local bin args=""
  bin=$(realpath "$1")
  shift
  for arg in "$@"; do args+=" '$arg'"; done
  e2e_tmux new-session -d -x "${E2E_COLS:-80}" -y "${E2E_ROWS:-25}" -c "$E2E_DIR" \
    "'$bin'$args; echo \$? > '$E2E_STATUS_FILE'; sleep 600"
  e2e_wait_for "File:"
}

# Ends the tmux server before a second e2e_start, on a socket of its own: a new server on
# the old socket can meet the old one still shutting down, which then takes it along.
e2e_new_server() {
  e2e_tmux kill-server 2>/dev/null || true
  E2E_SOCKET="$E2E_SOCKET-n"
  rm -f "$E2E_STATUS_FILE"
}

e2e_screen() { e2e_tmux capture-pane -p; }

e2e_keys() { e2e_tmux send-keys "$@"; }

# The text of every row, and the colours of the staff's rows 5 to 10 (tmux keeps the text
# colour of a blank cell as it was written, which no one sees, so rows of blanks compare as
# text).
e2e_staff_snapshot() {
  e2e_screen
  e2e_tmux capture-pane -p -e -S 5 -E 10
}

# Waits up to 15 seconds for e2e_staff_snapshot to be $1 again; else fails with $2 and the
# difference.
e2e_wait_for_snapshot() {
  for _ in $(seq 150); do
    [ "$(e2e_staff_snapshot)" = "$1" ] && return 0
    sleep 0.1
  done
  diff <(echo "$1") <(e2e_staff_snapshot) >&2 || true
  e2e_fail "$2"
}

# Waits up to 10 seconds for TEXT to appear on the screen.
e2e_wait_for() {
  local text=$1
  for _ in $(seq 100); do
    if e2e_screen | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  echo "timed out waiting for: $text" >&2
  e2e_screen >&2
  return 1
}

# Waits until the program has ended and prints its exit status.
e2e_wait_exit() {
  for _ in $(seq 100); do
    if [ -s "$E2E_STATUS_FILE" ]; then cat "$E2E_STATUS_FILE"; return 0; fi
    sleep 0.1
  done
  echo "program did not end" >&2
  return 1
}

# Fails the test with a message and the screen.
e2e_fail() {
  echo "FAIL: $*" >&2
  e2e_screen >&2
  exit 1
}

# The program's process id (the child of the pane's shell).
e2e_pid() {
  local shell_pid
  shell_pid=$(e2e_tmux display -p '#{pane_pid}')
  pgrep -P "$shell_pid" | head -n 1
}

# A screen row, from 1.
e2e_row() { e2e_screen | sed -n "${1}p"; }

# True once process PID has ended: gone, a zombie that no one has reaped yet, or dead and
# being reaped (state X, seen for a moment between the two).
e2e_gone() { ! [ -e "/proc/$1" ] || grep -qs '^State:.*[ZX]' "/proc/$1/status"; }

# Waits up to 10 seconds for process PID to end; false when it still runs. Asks once per
# tenth of a second and stops at the first answer that it has ended.
e2e_wait_gone() {
  for _ in $(seq 100); do
    e2e_gone "$1" && return 0
    sleep 0.1
  done
  return 1
}
