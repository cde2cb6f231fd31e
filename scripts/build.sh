#!/usr/bin/env bash
# Configures and builds Kelmo into BUILD_DIR (default: build): everything, tests included, or only
# TARGET when it is set (TARGET=kelmo: the application alone). Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" ${TARGET:+--target "$TARGET"}
