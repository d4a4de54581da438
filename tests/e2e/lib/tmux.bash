# Helpers for the end-to-end journeys: the program in a private tmux server, 80 x 25.
# Source it, then: e2e_start BINARY; e2e_keys ...; e2e_wait_for TEXT; e2e_screen;
# e2e_wait_exit. The program's working directory is $E2E_DIR.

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

# Starts the program in the scratch directory; its exit status lands in $E2E_STATUS_FILE.
e2e_start() {
  local bin
  bin=$(realpath "$1")
  e2e_tmux new-session -d -x 80 -y 25 -c "$E2E_DIR" \
    "'$bin'; echo \$? > '$E2E_STATUS_FILE'; sleep 600"
  e2e_wait_for "File:"
}

e2e_screen() { e2e_tmux capture-pane -p; }

e2e_keys() { e2e_tmux send-keys "$@"; }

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

# True once process PID has ended: gone, or a zombie that no one has reaped yet.
e2e_gone() { ! [ -e "/proc/$1" ] || grep -qs '^State:.*Z' "/proc/$1/status"; }
