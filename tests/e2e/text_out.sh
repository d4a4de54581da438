#!/usr/bin/env bash
# Text typed beyond ASCII leaves the program as UTF-8: a lyric and a song name with
# accents, saved, made into the TAB file and printed, and a song file whose cells hold
# control bytes gives a TAB file without them.
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"
export LC_ALL=C.UTF-8
bin=$1

valid_utf8() { iconv -f UTF-8 -t UTF-8 "$1" > /dev/null 2>&1; }
# Bytes below 32 other than LF, FF and CR, or DEL.
has_controls() { LC_ALL=C grep -q "$(printf '[\001-\011\013\016-\037\177]')" "$1"; }

# A printer that keeps its job.
mkdir -p "$E2E_HOME/bin"
printf '#!/bin/sh\ncat > "%s/job"\n' "$E2E_HOME" > "$E2E_HOME/bin/lp"
chmod +x "$E2E_HOME/bin/lp"
export PATH="$E2E_HOME/bin:$PATH"

e2e_start "$bin"
e2e_keys Up Home
e2e_keys -l "Café über"
e2e_wait_for "   Café über"
e2e_keys M-f a
e2e_wait_for "Name: NONAME.FQS"
e2e_keys -l "café"
e2e_keys Enter
e2e_wait_for "File: CAFé.FQS"
[ -f "$E2E_DIR/CAFé.FQS" ] || e2e_fail "song name on disk: $(ls "$E2E_DIR")"
e2e_keys M-c
e2e_wait_for "Print output"
e2e_keys c
sleep 0.3
tab="$E2E_DIR/CAFé.TAB"
[ -f "$tab" ] || e2e_fail "no TAB file: $(ls "$E2E_DIR")"
valid_utf8 "$tab" || e2e_fail "the TAB file is not UTF-8"
has_controls "$tab" && e2e_fail "control bytes in the TAB file"
[ "$(head -n 1 "$tab" | tr -d '\r')" = "CAFé.TAB" ] || e2e_fail "TAB file's first line"
grep -q "^  Café über"$'\r'"\$" "$tab" || e2e_fail "lyric in the TAB file"
e2e_keys M-c
e2e_wait_for "Print output"
e2e_keys p
for _ in $(seq 50); do [ -s "$E2E_HOME/job" ] && break; sleep 0.1; done
valid_utf8 "$E2E_HOME/job" || e2e_fail "the printed rows are not UTF-8"
lyric=$(grep "^  Café über" "$E2E_HOME/job" | tr -d '\r')
[ "${#lyric}" = 79 ] || e2e_fail "printed lyric row is ${#lyric} characters"
e2e_keys M-x
e2e_wait_exit > /dev/null
e2e_tmux kill-server

# A crafted song file: Esc, CR, LF, FF and BEL in the cells of a blank line.
rm -f "$E2E_DIR"/* "$E2E_STATUS_FILE"
{
  printf '\x02\x05\x00\x00\x05\x01\x00\x01\x00'
  printf '\x1b\x0d\x0a\x0c\x07'
  printf -- '-----'
} > "$E2E_DIR/EVIL.FQS"
e2e_start "$bin"
e2e_keys M-f l
e2e_wait_for "Name:"
e2e_keys evil Enter
e2e_wait_for "File: EVIL.FQS"
e2e_keys M-c
e2e_wait_for "Print output"
e2e_keys c
sleep 0.3
[ -f "$E2E_DIR/EVIL.TAB" ] || e2e_fail "no EVIL.TAB"
has_controls "$E2E_DIR/EVIL.TAB" && e2e_fail "control bytes from the cells in EVIL.TAB"
grep -q "←♪◙♀•" "$E2E_DIR/EVIL.TAB" || e2e_fail "the cells' glyphs are not in EVIL.TAB"
e2e_keys M-x
e2e_wait_exit > /dev/null
echo "text_out: ok"
