#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer into BUILD_DIR
# (default: build-asan) and runs every CTest test there; any sanitizer report fails the run.
# Extra arguments go to ctest (e.g. -L storage); JOBS sets how many compile jobs and tests run at
# once (default: one per processor). The whole-application tests (label e2e) are left out: under
# the sanitizers the application does not show up on the accessibility bus within the driver's
# patience; they run in the ordinary test command.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_dir=${BUILD_DIR:-build-asan}
jobs=${JOBS:-$(nproc)}

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELMO_SANITIZE=ON >/dev/null
cmake --build "$build_dir" --parallel "$jobs"

# Any report stops the process with a non-zero status and a stack. Leaks are reported at exit;
# the suppressions cover only system libraries (see the file).
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:detect_leaks=1:\
strict_string_checks=1:check_initialization_order=1:strict_init_order=1:\
detect_invalid_pointer_pairs=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# The crash test's kills check the file system, not memory: fewer of them here.
export KELMO_CRASH_KILLS=${KELMO_CRASH_KILLS:-60}
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"

# The hostile calendar files (a million nested components) take minutes under the sanitizers:
# Qt Test's own five-minute watchdog would abort them before CTest's limit.
export QTEST_FUNCTION_TIMEOUT=900000

cd "$build_dir"
ctest --output-on-failure --parallel "$jobs" --timeout 900 -LE e2e "$@"
