#!/usr/bin/env bash
# Set the line width to 100 in the Create menu, create the TAB file (systems of 97 columns),
# save the settings, and find the width again in the Create menu after a restart.
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"
# Columns are counted in characters, and the screen holds box-drawing characters.
export LC_ALL=C.UTF-8

row() { e2e_screen | sed -n "${1}p"; }

# TEXT of row N from column COL on.
at() {
  local line
  line=$(row "$1")
  echo "${line:$(($2 - 1)):$3}"
}

# Waits up to 10 seconds for screen row N to hold TEXT from column COL on.
wait_row() {
  local n=$1 col=$2 text=$3
  for _ in $(seq 100); do
    [ "$(at "$n" "$col" ${#text})" = "$text" ] && return 0
    sleep 0.1
  done
  e2e_fail "row $n, column $col: expected '$text', got '$(row "$n")'"
}

wait_file() {
  for _ in $(seq 100); do
    [ -s "$E2E_DIR/$1" ] && return 0
    sleep 0.1
  done
  e2e_fail "no file $1"
}

e2e_start "$1"

# A note at column 241 of the first string line makes the song 241 columns long.
e2e_keys Down
for _ in $(seq 12); do e2e_keys NPage; done
wait_row 20 50 " 241"
e2e_keys 5
wait_row 1 62 "*"

# Alt-C, L: the line width box over the Create menu; 100 and Enter reopen the menu with it.
e2e_keys M-c
wait_row 6 25 "Line Width:  78 "
e2e_keys l
wait_row 7 37 "Line Width:  78 "
e2e_keys 1 0 0
wait_row 7 37 "Line Width:  100"
e2e_keys Enter
wait_row 6 25 "Line Width:  100"
[ "$(at 7 25 16)" = "Page Length: 64 " ] || e2e_fail "the box stayed open"

# Create: NONAME.TAB, whose string lines run 2 + 97 + 1 characters until the last system.
e2e_keys c
wait_file NONAME.TAB
wait_row 6 25 "------"
tab=$(tr -d '\r\f' <"$E2E_DIR/NONAME.TAB")
e_lines=$(grep '^e:' <<<"$tab" | awk '{ print length($0) }' | tr '\n' ' ')
[ "$e_lines" = "100 100 50 " ] || e2e_fail "first string line lengths: $e_lines"
grep -qx "e:$(printf -- '-%.0s' {1..97})|" <<<"$tab" || e2e_fail "a system of 97 columns"
grep -qx "e:$(printf -- '-%.0s' {1..46})5|" <<<"$tab" || e2e_fail "the last system"

# Alt-O, Save Settings: fquill.cfg holds the width in its first byte.
e2e_keys M-o
wait_row 7 14 "Save Settings"
e2e_keys v
wait_row 6 14 "-----"
wait_file fquill.cfg
[ "$(od -An -tu1 -N1 "$E2E_DIR/fquill.cfg" | tr -d ' ')" = 100 ] || e2e_fail "settings byte 0"

# Leave: the song is changed, so the question comes first.
e2e_keys M-x
wait_row 4 23 "File not saved! Are you sure?"
e2e_keys y
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"

# Start again in the same directory: the Create menu shows 100.
e2e_new_server
e2e_start "$1"
e2e_keys M-c
wait_row 6 25 "Line Width:  100"
wait_row 1 24 "Create"
e2e_keys Escape
sleep 0.2
e2e_keys M-x
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status after the restart"
echo "menus_line_width: ok"
