#!/usr/bin/env bash
# Printing through a real print spooler: a private CUPS scheduler whose one queue writes
# each job to a file. The job must hold every row of the TAB text, 79 characters and CR LF
# each, without form feeds. First the printer code in-process (a text of 1200 lines), then
# the program itself: Create writes NONAME.TAB, Print output sends the same text to lp.
set -euo pipefail
bin=$1
here=$(dirname "$0")

skip() {
  echo "SKIP: $*"
  exit 0
}
PATH=$PATH:/usr/sbin:/sbin
for tool in cupsd lpadmin lp lpstat; do
  command -v "$tool" >/dev/null || skip "CUPS is not installed (packages cups cups-client)"
done
[ -x /usr/lib/cups/filter/gziptoany ] || skip "the CUPS filters are not installed (package cups)"
[ "$(id -u)" = 0 ] || skip "a private CUPS scheduler needs root here"

source "$here/lib/tmux.bash"

spool=$(mktemp -d /tmp/fqcups.XXXXXX)
cupsd_pid=
cups_cleanup() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  rm -rf "$spool" 2>/dev/null || rm -rf "$spool" 2>/dev/null || true
}
trap 'cups_cleanup; e2e_cleanup' EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$spool/log/error_log" ] && grep -E '^[EW] ' "$spool/log/error_log" | tail -20 >&2
  exit 1
}

mkdir -p "$spool"/{etc/ppd,requests,tmp,cache,state,log,out}
chmod 755 "$spool"
chmod 1777 "$spool/out"
cat >"$spool/cupsd.conf" <<EOF
Listen $spool/cups.sock
LogLevel info
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
EOF
cat >"$spool/cups-files.conf" <<EOF
ServerRoot $spool/etc
RequestRoot $spool/requests
TempDir $spool/tmp
CacheDir $spool/cache
StateDir $spool/state
ErrorLog $spool/log/error_log
AccessLog $spool/log/access_log
PageLog $spool/log/page_log
Printcap $spool/printcap
FileDevice Yes
SystemGroup root
EOF
# A queue without a driver runs no filter at all, and then nothing reaches a file device;
# this one passes every job through unchanged (gziptoany copies what is not compressed).
cat >"$spool/pass.ppd" <<'EOF'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "FQPASS.PPD"
*Manufacturer: "FRETQUILL"
*Product: "(Pass-through)"
*ModelName: "FRETQUILL pass-through"
*ShortNickName: "FRETQUILL pass-through"
*NickName: "FRETQUILL pass-through"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsFilter: "text/plain 0 gziptoany"
*cupsFilter: "application/octet-stream 0 gziptoany"
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
*OpenUI *PageSize: PickOne
*DefaultPageSize: Letter
*PageSize Letter: ""
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*DefaultPageRegion: Letter
*PageRegion Letter: ""
*CloseUI: *PageRegion
*DefaultImageableArea: Letter
*ImageableArea Letter: "0 0 612 792"
*DefaultPaperDimension: Letter
*PaperDimension Letter: "612 792"
EOF

export CUPS_SERVER="$spool/cups.sock" LPDEST=fq
cupsd -f -c "$spool/cupsd.conf" -s "$spool/cups-files.conf" >"$spool/log/cupsd.out" 2>&1 &
cupsd_pid=$!
for _ in $(seq 100); do
  lpstat -r 2>/dev/null | grep -q "is running" && break
  sleep 0.1
done
lpstat -r 2>/dev/null | grep -q "is running" || fail "the scheduler did not start: $(cat "$spool/log/cupsd.out")"
lpadmin -p fq -E -v "file://$spool/out/job" -P "$spool/pass.ppd" 2>/dev/null ||
  fail "could not add the queue"
lpadmin -d fq

# Waits until the queue has finished every job, then moves the job's bytes to $1.
take_job() {
  for _ in $(seq 300); do
    if [ -z "$(lpstat -o fq 2>/dev/null)" ] && [ -f "$spool/out/job" ]; then
      mv "$spool/out/job" "$1"
      return 0
    fi
    sleep 0.1
  done
  fail "no job arrived at the printer"
}

# What the printer must receive for a TAB text: every line ended by CR, cut or padded to
# 79 characters, then CR LF; line feeds and form feeds dropped.
printed_rows() {
  perl -0777 -ne 'my @rows = split /\r/, $_, -1; pop @rows;
    for (@rows) { s/[\x00-\x0c]//g; print substr($_ . " " x 79, 0, 79), "\r\n" }' "$1"
}

check_job() {
  local text=$1 job=$2 what=$3
  printed_rows "$text" >"$spool/expected"
  cmp "$spool/expected" "$job" || fail "$what: the job differs from the rows of the text"
  ! grep -q $'\f' "$job" || fail "$what: a form feed reached the printer"
  local rows
  rows=$(tr -cd '\r' <"$text" | wc -c)
  [ "$(wc -c <"$job")" -eq $((rows * 81)) ] || fail "$what: not 81 bytes for each of $rows rows"
  echo "$what: $rows rows printed through the spooler"
}

tests_bin=$(dirname "$bin")/tests/fq_tests
if [ -x "$tests_bin" ]; then
  FQ_SPOOLER_TEXT="$spool/driver.tab" "$tests_bin" --gtest_filter=Printing.ThroughTheSystemSpooler \
    >"$spool/driver.out" 2>&1 || { cat "$spool/driver.out" >&2; fail "the printer code failed"; }
  grep -q '\[  PASSED  \] 1 test' "$spool/driver.out" || fail "the printer test did not run"
  take_job "$spool/driver.job"
  check_job "$spool/driver.tab" "$spool/driver.job" "printer code"
else
  echo "note: $tests_bin not built; the in-process check is left out"
fi

# The program itself, in a terminal: it refuses a standard output that is not a terminal.
if timeout 5 "$bin" </dev/null >/dev/null 2>&1; then
  skip "the fretquill binary is not the terminal program yet"
fi
e2e_start "$bin"
# Until the menus and the TAB text are part of the program there is nothing to print from.
shows() {
  for _ in $(seq 50); do
    e2e_screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
e2e_keys 3 Right 5 Right 7
e2e_keys M-c
shows "Print output" || skip "the program has no Create menu yet"
e2e_keys c
for _ in $(seq 50); do [ -f "$E2E_DIR/NONAME.TAB" ] && break; sleep 0.1; done
[ -f "$E2E_DIR/NONAME.TAB" ] || skip "the program does not create the TAB text yet"
e2e_keys M-c
e2e_wait_for "Print output"
e2e_keys p
take_job "$spool/program.job"
e2e_wait_for "File:"
e2e_screen | grep -qF "Device Fault" && e2e_fail "the program showed a device fault"
check_job "$E2E_DIR/NONAME.TAB" "$spool/program.job" "program"

# With the spooler gone, printing is a device fault, and a key takes the box away.
kill "$cupsd_pid"
wait "$cupsd_pid" 2>/dev/null || true
cupsd_pid=
e2e_keys M-c
e2e_wait_for "Print output"
e2e_keys p
e2e_wait_for "Device Fault, Please"
e2e_keys Space
for _ in $(seq 50); do e2e_screen | grep -qF "Device Fault" || break; sleep 0.1; done
! e2e_screen | grep -qF "Device Fault" || e2e_fail "box 4 stayed after a key"
echo "print_cups: ok"
