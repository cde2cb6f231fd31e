#!/usr/bin/env bash
# Builds the layers whose code runs on more than one thread (storage and state) and their tests
# with ThreadSanitizer into BUILD_DIR (default: build-tsan) and runs those tests; any report fails
# the run. Only those tests are built: the ui and app layers run on the UI thread alone.
# Extra arguments go to ctest; JOBS sets how many compile jobs and tests run at once (default:
# one per processor).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_dir=${BUILD_DIR:-build-tsan}
jobs=${JOBS:-$(nproc)}

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELMO_SANITIZE_THREAD=ON \
    -DKELMO_BUILD_BENCHMARKS=OFF -DKELMO_BUILD_FUZZERS=OFF >/dev/null
cmake --build "$build_dir" --parallel "$jobs" --target kelmo_tests_storage kelmo_tests_state

# Qt itself is not built with the checker: what it does inside its own libraries is not seen,
# and the suppressions name the few places where that makes a report without a fault (see the
# file). Every report ends the test with a stack and a failing status; not by abort(), whose
# signal the test library answers by forking a debugger, which deadlocks under the checker.
export TSAN_OPTIONS="halt_on_error=1:abort_on_error=0:exitcode=66:second_deadlock_stack=1:\
ignore_noninstrumented_modules=1:suppressions=$root/tests/sanitizers/tsan.supp:print_suppressions=0"
export QTEST_DISABLE_STACK_DUMP=1
# The crash test's kills check the file system, not threads: fewer of them here.
export KELMO_CRASH_KILLS=${KELMO_CRASH_KILLS:-60}

cd "$build_dir"
ctest --output-on-failure --parallel "$jobs" --timeout 900 -L 'storage|state' "$@"
