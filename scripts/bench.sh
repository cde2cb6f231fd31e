#!/usr/bin/env bash
# Builds the benchmarks (Release) into BUILD_DIR (default: build-bench) and runs each of them.
# Extra arguments go to every benchmark, e.g. --benchmark_filter=Load.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-bench}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELMO_BUILD_BENCHMARKS=ON \
    -DKELMO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target kelmo_benchmarks
status=0
for benchmark in "$build_dir"/bench/bench_*; do
    [[ -f "$benchmark" && -x "$benchmark" ]] || continue
    echo "== $(basename "$benchmark")"
    "$benchmark" "$@" || status=1
done
exit $status
