#!/usr/bin/env bash
# The long crash run: builds the crash-consistency test into BUILD_DIR (default: build-faults)
# and kills its writer KILLS times (default 5000, first argument) at random moments, checking
# after each kill that the data file holds the old or the new document and nothing else.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-faults}
kills=${1:-5000}
cmake -S . -B "$build_dir" -G Ninja >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target storage_tst_crash_consistency
KELMO_CRASH_KILLS=$kills "$build_dir/tests/storage/storage_tst_crash_consistency"
