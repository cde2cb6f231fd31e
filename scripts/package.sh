#!/usr/bin/env bash
# Builds the Debian package of Kelmo (a Release build, without the tests) and prints its path.
#   BUILD_DIR  the build tree to use (default: build-release)
#   OUT_DIR    where the .deb goes (default: out)
# Needs dpkg-dev (dpkg-shlibdeps works out the library dependencies); install-deps.sh has it.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-release}
out_dir=${OUT_DIR:-out}

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELMO_BUILD_TESTS=OFF \
  -DKELMO_BUILD_BENCHMARKS=OFF "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" >&2

mkdir -p "$out_dir"
out_dir=$(cd "$out_dir" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb="$out_dir/kelmo_${version}_${arch}.deb"
rm -f "$deb"
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$out_dir" >&2
# CPack leaves its staging tree beside the package.
rm -rf "$out_dir/_CPack_Packages"
test -f "$deb" || { echo "cpack did not produce $deb" >&2; exit 1; }
echo "$deb"
