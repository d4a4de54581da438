#!/usr/bin/env bash
# The mouse, as the terminal reports it (SGR mode 1006): a click on "File" opens the File
# menu, a click outside closes it, a click on a staff cell puts the cursor there, the
# wheel moves the view. With --no-mouse the terminal keeps the mouse.
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"
export LC_ALL=C.UTF-8
bin=$1
row() { e2e_screen | sed -n "${1}p"; }

# Sends the bytes of an SGR mouse report as the terminal would: button, column, row, and
# M for a press or m for a release.
report() {
  local bytes hex
  bytes=$(printf '\033[<%d;%d;%d%s' "$1" "$2" "$3" "$4")
  hex=$(printf '%s' "$bytes" | od -An -tx1 | tr -s ' \n' ' ')
  # shellcheck disable=SC2086
  e2e_keys -H $hex
}
click() {
  report 0 "$1" "$2" M
  report 0 "$1" "$2" m
}
flag() { e2e_tmux display -p "#{$1}"; }

e2e_start "$bin"
for _ in $(seq 50); do [ "$(flag mouse_sgr_flag)" = 1 ] && break; sleep 0.1; done
[ "$(flag mouse_sgr_flag)" = 1 ] || e2e_fail "SGR mouse reports are not on"
[ "$(flag mouse_standard_flag)" = 1 ] || e2e_fail "mouse clicks are not reported"

click 6 1
e2e_wait_for "│ Save As │" || e2e_fail "a click on File does not open the File menu"
click 60 15
for _ in $(seq 50); do row 3 | grep -qF "Save As" || break; sleep 0.1; done
! row 6 | grep -qF "Save As" || e2e_fail "a click outside does not close the menu"

# Row 8 is line 6, the G string; column 30 is staff column 27.
click 30 8
e2e_wait_for "FastNum     27" || e2e_fail "the cursor column after a click"
[ "$(row 2 | cut -c30)" = V ] || e2e_fail "the marker: '$(row 2)'"
e2e_keys 4
e2e_wait_for " G:$(printf -- '-%.0s' {1..26})4" || e2e_fail "a fret at the clicked cell"

# The wheel: three columns at a time, the cursor kept in view.
report 65 40 10 M
report 65 40 10 M
e2e_wait_for " G:$(printf -- '-%.0s' {1..20})4" || e2e_fail "the view after the wheel"

e2e_keys M-x
e2e_wait_for "File not saved" || e2e_fail "the unsaved question"
click 23 5
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status after a click on Yes"
[ "$(flag mouse_sgr_flag)" = 0 ] || e2e_fail "the mouse is still reported after the exit"

# --no-mouse: no reports asked for, and a click does nothing.
e2e_new_server
e2e_start "$bin" --no-mouse
sleep 0.3
[ "$(flag mouse_sgr_flag)" = 0 ] || e2e_fail "--no-mouse still asks for mouse reports"
e2e_keys M-x
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status with --no-mouse"
echo "mouse: ok"
