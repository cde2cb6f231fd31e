#!/usr/bin/env bash
# Writes PNGs, light and dark, into OUT (default: screenshots): the real main window (1160 x 800
# content) with data, a read-only start with its alert, a toast, the tasks section, the import
# preview, the file menu (also while an export is under way), the 农历 months and a lunar
# birthday in the day agenda (also at the window's minimum size), the delete confirmation of a
# long title, the file dialogs of import and export, the question before quitting with a change
# that could not be written and the alert naming a recovery copy; the calendar and list sections
# alone, filled and empty; the editor with its pop-ups; the settings view.
# NAME_PREFIX keeps only the pictures whose names start with it (e.g. editor- or section-tasks).
# Usage: BUILD_DIR=build bash scripts/screenshots.sh [OUT [NAME_PREFIX...]]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
out=${1:-screenshots}
shift || true
cmake -S . -B "$build_dir" -G Ninja -DKELMO_BUILD_TESTS=ON >/dev/null
cmake --build "$build_dir" --target kelmo_screenshots
QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 "$build_dir/tests/app/kelmo_screenshots" "$out" "$@" 2>/dev/null
