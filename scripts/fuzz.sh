#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer) into
# BUILD_DIR (default: build-fuzz) and runs each of them at once for SECONDS (default 600)
# from the seed corpus in fuzz/corpus. New inputs go to BUILD_DIR/corpus, anything that fails
# to BUILD_DIR/artifacts; the exit status is non-zero when a target found a fault.
#
# Needs clang 16 or later (Debian 12: clang-16 libclang-rt-16-dev): libstdc++ 12 offers
# std::expected only to compilers that announce C++20 concepts in full.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
build_dir=${BUILD_DIR:-build-fuzz}

compiler=""
for candidate in clang++-19 clang++-18 clang++-17 clang++-16 clang++; do
    command -v "$candidate" >/dev/null || continue
    major=$("$candidate" -dumpversion | cut -d. -f1)
    if [ "$major" -ge 16 ]; then compiler=$candidate; break; fi
done
if [ -z "$compiler" ]; then
    echo "fuzz.sh: needs clang 16 or later (apt-get install clang-16 libclang-rt-16-dev)" >&2
    exit 2
fi

# libstdc++ 12 hides <expected> behind __cpp_concepts >= 202002, which clang up to 18 does not
# announce although it implements what <expected> needs (conditionally trivial members).
flags="-Wno-macro-redefined"
if [ "$("$compiler" -std=c++2b -dM -E -x c++ /dev/null | awk '/__cpp_concepts/ {print $3}')" \
     != "202002L" ]; then
    flags="$flags -D__cpp_concepts=202002L"
fi

CC=${compiler/clang++/clang} CXX=$compiler cmake -S . -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMO_BUILD_FUZZERS=ON -DKELMO_BUILD_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$flags" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target kelmo_fuzzers

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:print_stacktrace=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer || true)}

targets=(document_loader notification_file calendar_import)
pids=()
for target in "${targets[@]}"; do
    corpus="$build_dir/corpus/$target"
    artifacts="$build_dir/artifacts/$target/"
    mkdir -p "$corpus" "$artifacts"
    dictionary=fuzz/dict/json.dict
    [ -f "fuzz/dict/$target.dict" ] && dictionary="fuzz/dict/$target.dict"
    seeds=("fuzz/corpus/$target")
    # Inputs a target once failed on, where there are any.
    [ -d "fuzz/regressions/$target" ] && seeds+=("fuzz/regressions/$target")
    "$build_dir/fuzz/fuzz_$target" "$corpus" "${seeds[@]}" \
        -dict="$dictionary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts" \
        >"$build_dir/$target.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    if wait "${pids[$i]}"; then result="no fault"; else result="FAULT FOUND"; status=1; fi
    echo "== ${targets[$i]}: $result"
    grep -E '^(stat::|#[0-9]+ +DONE)' "$build_dir/${targets[$i]}.log" || true
    ls "$build_dir/artifacts/${targets[$i]}/" 2>/dev/null | sed 's/^/   artifact: /'
done
exit $status
