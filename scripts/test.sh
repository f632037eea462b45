#!/usr/bin/env bash
# The whole test suite: configure, build and run every test through CTest, then the same suite
# under AddressSanitizer + UndefinedBehaviorSanitizer and under ThreadSanitizer (with bounded
# fuzzer runs), then the Windows cross build and its checks under Wine.
#   TAMSEL_QUICK=1 runs the first stage only.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR=$(pwd)
build_dir=${TAMSEL_BUILD_DIR:-build}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

stage() { echo; echo "==== $1 ($(date +%T))"; }

stage "build and test"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
cmake --build "$build_dir" --parallel "$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)"

[ "${TAMSEL_QUICK:-0}" = 1 ] && exit 0

stage "sanitizers and fuzzers"
./scripts/test-sanitizers.sh

stage "Windows cross build under Wine"
TAMSEL_BUILD_DIR=$build_dir ./scripts/test-windows.sh

