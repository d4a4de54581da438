#!/usr/bin/env bash
# The command line without the editor: --help and --version on standard output with status
# 0, a wrong option with the usage on standard error and status 2, export faults.
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"
bin=$(realpath "$1")
out="$E2E_HOME/out"
err="$E2E_HOME/err"
cd "$E2E_DIR"

# Runs the program with the arguments, stdin from /dev/null; sets $status.
run() {
  status=0
  "$bin" "$@" </dev/null >"$out" 2>"$err" || status=$?
}
fail() { echo "FAIL: $*" >&2; echo "stdout:" >&2; cat "$out" >&2; echo "stderr:" >&2; cat "$err" >&2; exit 1; }

run --help
[ "$status" = 0 ] || fail "--help status $status"
[ ! -s "$err" ] || fail "--help wrote to standard error"
head -n 1 "$out" | grep -q '^Usage: fretquill ' || fail "--help usage line"
for text in "--export=FORMAT" "--no-mouse" "In the editor" "In the help (F1)" "Shift-Ins" "Alt-X"; do
  grep -qF -- "$text" "$out" || fail "--help lacks '$text'"
done
[ "$(awk 'length > 79' "$out")" = "" ] || fail "--help has lines over 79 columns"

run --version
[ "$status" = 0 ] || fail "--version status $status"
[ "$(cat "$out")" = "fretquill 1.0" ] || fail "--version text"

for bad in --bogus -x "--tempo=fast" "--export=wav SONG.FQS" "A.FQS B.FQS" "-o x.tab A.FQS"; do
  # shellcheck disable=SC2086
  run $bad
  [ "$status" = 2 ] || fail "'$bad' status $status"
  [ ! -s "$out" ] || fail "'$bad' wrote to standard output"
  [ "$(head -n 1 "$err" | cut -c1-11)" = "fretquill: " ] || fail "'$bad' fault line"
  grep -q '^Usage: fretquill ' "$err" || fail "'$bad' gives no usage"
done

# A FILE that does not read: one line, status 2; a file that is not a song: status 1.
mkdir FOLDER.FQS
echo "hello" > NOTES.TXT
for case in "2 --export=tab GONE.FQS" "2 --export=tab FOLDER.FQS" "2 FOLDER.FQS" \
            "1 --export=tab NOTES.TXT" "1 NOTES.TXT" "1 --export=midi NOTES.TXT"; do
  want=${case%% *}
  # shellcheck disable=SC2086
  run ${case#* }
  [ "$status" = "$want" ] || fail "'${case#* }' status $status, not $want"
  [ "$(wc -l <"$err")" = 1 ] || fail "'${case#* }' says more than one line"
done

echo "command_line: ok"
