#!/usr/bin/env bash
# F1 shows the keys in a window over the editor; PgDn and End scroll it; Esc gives back
# the screen exactly, characters and colours.
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"
export LC_ALL=C.UTF-8
row() { e2e_screen | sed -n "${1}p"; }

# The screen as it looks: every cell's character and background, and the text colour of
# the cells that are not blank (which text colour a blank keeps is the renderer's choice,
# and so is sending light grey on black as the terminal's own colours).
visible() {
  e2e_tmux capture-pane -p -e | python3 -c '
import re, sys
for line in sys.stdin.read().split("\n"):
    fg, bg = "37", "40"
    cells = []
    for m in re.finditer(r"\x1b\[([0-9;]*)m|(.)", line):
        if m.group(2) is not None:
            c = m.group(2)
            cells.append("%s/%s/%s" % (c, "" if c == " " else fg, bg))
            continue
        ps = [int(p) if p else 0 for p in m.group(1).split(";")]
        i = 0
        while i < len(ps):
            p = ps[i]
            if p == 0:
                fg, bg = "37", "40"
            elif 30 <= p <= 37 or 90 <= p <= 97:
                fg = str(p)
            elif p == 39:
                fg = "37"
            elif 40 <= p <= 47 or 100 <= p <= 107:
                bg = str(p)
            elif p == 49:
                bg = "40"
            elif p in (38, 48) and i + 1 < len(ps):
                n = 3 if ps[i + 1] == 5 else 5
                if p == 38:
                    fg = ":".join(map(str, ps[i:i + n]))
                else:
                    bg = ":".join(map(str, ps[i:i + n]))
                i += n - 1
            i += 1
    print(" ".join(cells))
'
}

e2e_start "$1"
e2e_keys Down 5 7 C-v 9
e2e_wait_for " e:5--7--" || e2e_fail "notes"
sleep 0.3
before=$(visible)

e2e_keys F1
e2e_wait_for " Keys " || e2e_fail "no help window"
[[ "$(row 3)" == "  │ In the editor  "* ]] || e2e_fail "first row: '$(row 3)'"
row 23 | grep -qF "Esc closes" || e2e_fail "hint row: '$(row 23)'"
row 4 | grep -qF "arrows" || e2e_fail "first key: '$(row 4)'"
# Black on light grey, the section title red.
colours=$(e2e_tmux capture-pane -p -e | sed -n 3p)
grep -qF '47m' <<<"$colours" || e2e_fail "help background: $colours"
grep -qF '31' <<<"$colours" || e2e_fail "red section title: $colours"

e2e_keys PageDown
e2e_wait_for " 21-40 of " || e2e_fail "PgDn"
e2e_keys End
e2e_wait_for "close the help" || e2e_fail "End shows the last key"

e2e_keys Escape
for _ in $(seq 50); do
  [ "$(visible)" = "$before" ] && break
  sleep 0.1
done
[ "$(visible)" = "$before" ] || {
  diff <(echo "$before" | tr ' ' '\n') <(visible | tr ' ' '\n') >&2 || true
  e2e_fail "the screen after Esc is not the screen before F1"
}

e2e_keys M-x
e2e_wait_for "File not saved" || e2e_fail "the unsaved question"
e2e_keys y
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "exit status $status"
echo "help_f1: ok"
