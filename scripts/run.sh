#!/usr/bin/env bash
# Installs what Kelmo needs, builds the application alone (the tests are built by
# scripts/test.sh) and starts it. Arguments go to the application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=build TARGET=kelmo bash scripts/build.sh
exec ./build/src/app/kelmo "$@"
