#!/usr/bin/env bash
# Fails on any clang-format difference or clang-tidy finding in the tracked C++ sources.
# Usage: tools/check_style.sh BUILD_DIR   (a build folder with compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${sources[@]}"
mapfile -t units < <(git ls-files '*.cpp')
# clang-tidy counts the warnings it hid in system headers on stderr; only findings matter.
status=0
printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet \
  2> >(grep -v '^[0-9]* warnings\? generated\.$' >&2) || status=$?
[ "$status" -eq 0 ] || { echo "style: clang-tidy findings above" >&2; exit 1; }
echo "style: clean"
