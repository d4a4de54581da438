#!/usr/bin/env bash
# Fails on any clang-format difference or clang-tidy finding in the tracked C++ sources.
# Usage: tools/check_style.sh BUILD_DIR   (a build folder with compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${sources[@]}"
mapfile -t units < <(git ls-files '*.cpp')
printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet
echo "style: clean"
