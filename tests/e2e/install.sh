#!/usr/bin/env bash
# cmake --install into a DESTDIR puts the program and its manual page under the prefix; the
# page reads with man and groff has nothing to warn about; cpack makes a Debian package of
# the same files.
set -euo pipefail
bin=$(realpath "$1")
build=$(dirname "$bin")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr/local >"$scratch/install.log" ||
  { cat "$scratch/install.log" >&2; fail "cmake --install"; }
root="$scratch/root/usr/local"
[ -x "$root/bin/fretquill" ] || fail "no bin/fretquill"
[ "$("$root/bin/fretquill" --version)" = "fretquill 1.0" ] || fail "the installed program"
page="$root/share/man/man1/fretquill.1"
[ -s "$page" ] || fail "no share/man/man1/fretquill.1"

# The page: no roff warnings, and every section and key there.
warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1) || true
[ -z "$warnings" ] || fail "groff warns: $warnings"
text=$(MANWIDTH=80 man -l "$page" 2>&1 | col -b)
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES "EXIT STATUS"; do
  grep -q "^$heading" <<<"$text" || fail "no $heading section"
done
for text_of in "--export=FORMAT" "--no-mouse" "--tempo=BPM" "fquill.cfg" "In the editor" \
               "In the help (F1)" "Ctrl-Ins or Ctrl-C" "Alt-X" "wheel"; do
  grep -qF -- "$text_of" <<<"$text" || fail "the page lacks '$text_of'"
done

# The Debian package: its control data and its files.
(cd "$build" && cpack -G DEB -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB"; }
deb=$(ls "$scratch"/pkg/fretquill_*.deb)
info=$(dpkg-deb --info "$deb")
for field in "Package: fretquill" "Version: 1.0" "Depends: " "Section: sound" "Description: "; do
  grep -qF "$field" <<<"$info" || fail "the package lacks '$field': $info"
done
contents=$(dpkg-deb --contents "$deb")
for file in ./usr/bin/fretquill ./usr/share/man/man1/fretquill.1 ./usr/share/doc/fretquill/README.md; do
  grep -qF " $file" <<<"$contents" || fail "the package lacks $file: $contents"
done
echo "install: ok"
