#!/usr/bin/env bash
# Playback through a real sound server: a private PulseAudio with a null sink, which takes
# audio at the pace a sound card would. F5 shows the tempo and a marker that moves, Up
# changes the tempo, Esc stops and brings the editor back exactly; the marked columns play
# and end by themselves; a hang-up while it plays ends the program with its rescue file.
# Skipped where PulseAudio is not installed.
set -euo pipefail
source "$(dirname "$0")/lib/tmux.bash"

if ! command -v pulseaudio >/dev/null; then
  echo "playback_sound: skipped, no pulseaudio"
  exit 0
fi
bin=$(realpath "$1")
runtime="$E2E_HOME/run"
mkdir -p "$runtime" "$E2E_HOME/home"
printf 'load-module module-null-sink sink_name=fq_null\nload-module module-native-protocol-unix\nset-default-sink fq_null\n' \
  > "$E2E_HOME/default.pa"
XDG_RUNTIME_DIR="$runtime" HOME="$E2E_HOME/home" pulseaudio -n -F "$E2E_HOME/default.pa" \
  --daemonize=no --exit-idle-time=-1 --disable-shm=yes --log-target=stderr 2> "$E2E_HOME/pa.log" &
pa_pid=$!
stop_pulse() {
  kill "$pa_pid" 2>/dev/null || true
  wait "$pa_pid" 2>/dev/null || true
  e2e_cleanup
}
trap stop_pulse EXIT
for _ in $(seq 100); do [ -S "$runtime/pulse/native" ] && break; sleep 0.1; done
[ -S "$runtime/pulse/native" ] || { cat "$E2E_HOME/pa.log" >&2; e2e_fail "PulseAudio did not start"; }

start() {
  rm -f "$E2E_STATUS_FILE"
  e2e_tmux new-session -d -x 80 -y 25 -c "$E2E_DIR" \
    "XDG_RUNTIME_DIR='$runtime' HOME='$E2E_HOME/home' '$bin'; echo \$? > '$E2E_STATUS_FILE'; sleep 600"
  e2e_wait_for "File:"
}
marker_column() { e2e_row 2 | sed 's/▼.*//' | wc -m; }

start
# Forty notes on the top string: 120 columns, twenty seconds at 120 beats a minute.
e2e_keys Down
for _ in $(seq 10); do e2e_keys 0 3 5 7; done
e2e_keys Home
e2e_wait_for "Normal Insert                          FastNum      1" || e2e_fail "cursor home"
sleep 0.3
before=$(e2e_staff_snapshot)

e2e_keys F5
e2e_wait_for "Playing at 120 BPM    Up/Down: tempo    any other key: stop" || e2e_fail "no playback"
for _ in $(seq 100); do [ "$(marker_column)" -gt 8 ] && break; sleep 0.1; done
[ "$(marker_column)" -gt 8 ] || e2e_fail "the marker does not move"
e2e_keys Up
e2e_wait_for "Playing at 125 BPM" || e2e_fail "Up did not change the tempo"
e2e_keys Escape
e2e_wait_for_snapshot "$before" "the editor is not as before after Esc"
e2e_screen | grep -qF "Playing at" && e2e_fail "row 19 stayed"

# Two notes marked: they play, the sound dies away, and the screen comes back by itself.
e2e_keys S-Right S-Right S-Right S-Right S-Right
e2e_wait_for "FastNum      6" || e2e_fail "mark"
sleep 0.3
marked=$(e2e_staff_snapshot)
e2e_keys F5
e2e_wait_for "Playing at 125 BPM" || e2e_fail "the mark does not play"
e2e_wait_for_snapshot "$marked" "the editor is not as before once the mark has played"

# A hang-up while the song plays.
e2e_keys Right F5
e2e_wait_for "Playing at 125 BPM" || e2e_fail "no playback before the hang-up"
kill -HUP "$(e2e_pid)"
status=$(e2e_wait_exit)
[ "$status" = 129 ] || e2e_fail "exit status $status after SIGHUP"
[ -f "$E2E_DIR/NONAME.SAV" ] || e2e_fail "no rescue file: $(ls "$E2E_DIR")"
echo "playback_sound: ok"
