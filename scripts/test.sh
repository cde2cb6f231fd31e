#!/usr/bin/env bash
# Installs what Kelmo needs, builds it and runs every test: the whole suite (unit, widget,
# notification, fault, install and whole-application tests) in build/, then the same suite built
# with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/.
# KELMO_SKIP_SANITIZERS=1 leaves out the second run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
status=0
(cd build && ctest --output-on-failure --parallel "$(nproc)" --timeout 900) || status=1
if [ "${KELMO_SKIP_SANITIZERS:-0}" != 1 ]; then
  bash scripts/test-sanitizers.sh || status=1
fi
exit $status
