#!/usr/bin/env bash
# Writes PNGs of the real main window (1160 x 800 content; light and dark; with data, a
# read-only start with its alert, a toast, the tasks section) into OUT (default: screenshots).
# Usage: BUILD_DIR=build bash scripts/screenshots.sh [OUT]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
out=${1:-screenshots}
cmake -S . -B "$build_dir" -G Ninja -DKELMO_BUILD_TESTS=ON >/dev/null
cmake --build "$build_dir" --target kelmo_screenshots
QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 "$build_dir/tests/app/kelmo_screenshots" "$out" 2>/dev/null
