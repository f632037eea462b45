#!/usr/bin/env bash
# Builds the test suite with clang twice, once with AddressSanitizer + UndefinedBehaviorSanitizer
# (LeakSanitizer included) and once with ThreadSanitizer, runs the whole CTest suite in each, and
# runs the fuzzers (state restore, its text path alone, processing sessions) for a bounded time in
# the first. Any sanitizer report or fuzzer finding fails the run.
#
#   scripts/test-sanitizers.sh [asan] [tsan]      (both when no argument is given)
#
# Environment: TAMSEL_FUZZ_SECONDS (default 60) bounds each fuzzer; 0 skips them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
export CCACHE_BASEDIR=$root
jobs=$(nproc)
fuzz_seconds=${TAMSEL_FUZZ_SECONDS:-60}
variants=("$@")
[ ${#variants[@]} -gt 0 ] || variants=(asan tsan)

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

# Sanitizer runtimes live in the executables; the plug-in module that a test host loads takes them
# from there, so its link may leave the sanitizer symbols undefined (JUCE links modules with
# --no-undefined, which the trailing -z undefs overrides).
module_rule='<CMAKE_CXX_COMPILER> <CMAKE_SHARED_MODULE_CXX_FLAGS> <LANGUAGE_COMPILE_FLAGS> <LINK_FLAGS> <CMAKE_SHARED_MODULE_CREATE_CXX_FLAGS> -o <TARGET> <OBJECTS> <LINK_LIBRARIES> -Wl,-z,undefs'

# Suppression files hold JUCE-internal reports only, each with its reason.
suppress() { [ -f "$root/tests/sanitizers/$1" ] && echo ":suppressions=$root/tests/sanitizers/$1:print_suppressions=0" || true; }
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1$(suppress asan.supp)"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1$(suppress ubsan.supp)"
export LSAN_OPTIONS="print_suppressions=0$(suppress lsan.supp)"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1$(suppress tsan.supp)"

build_and_test() {
  local variant=$1 sanitizer flags
  case $variant in
    asan) sanitizer=address
          # Coverage instrumentation for the state fuzzer rides along in the same build.
          flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -fsanitize=fuzzer-no-link" ;;
    tsan) sanitizer=thread
          flags="-fsanitize=thread -fno-omit-frame-pointer" ;;
    *) echo "unknown variant: $variant (asan or tsan)" >&2; return 2 ;;
  esac
  local dir=$root/build-$variant
  local started=$SECONDS
  echo "== $variant: configure and build in $dir"
  CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja "${launcher[@]}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_CXX_CREATE_SHARED_MODULE="$module_rule" \
    -DTAMSEL_SANITIZER=$sanitizer \
    -DTAMSEL_LIBFUZZER=$([ "$variant" = asan ] && echo ON || echo OFF) \
    -DTAMSEL_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$dir" --parallel "$jobs"
  echo "== $variant: built in $((SECONDS - started)) s; running CTest"
  ctest --test-dir "$dir" --output-on-failure --parallel "$jobs"
  echo "== $variant: done in $((SECONDS - started)) s"
}

# Runs one libFuzzer target of the ASan build for the bounded time, from its seeds and the inputs
# kept in tests/fuzz/regressions/<inputs>, with tests/fuzz/<inputs>.dict where there is one, the
# given timeout per run and any further libFuzzer options; prints its executions. A crash input
# lands in build-asan/fuzz/.
#   fuzz <Name> <inputs> <seconds per run> [libFuzzer option]...
fuzz() {
  local name=$1 inputs=$2 run_timeout=$3 work=$root/build-asan/fuzz/$1
  shift 3
  rm -rf "$work" && mkdir -p "$work/seeds" "$work/corpus"
  "$root/build-asan/tests/fuzz/Tamsel${name}Seeds" "$work/seeds"
  local options=(-max_total_time="$fuzz_seconds" -max_len=8192 -timeout="$run_timeout" -print_final_stats=1 -artifact_prefix="$work/" "$@")
  [ -f "$root/tests/fuzz/$inputs.dict" ] && options+=(-dict="$root/tests/fuzz/$inputs.dict")
  if ! "$root/build-asan/tests/fuzz/Tamsel${name}Fuzzer" "${options[@]}" \
        "$work/corpus" "$work/seeds" "$root/tests/fuzz/regressions/$inputs" >"$work/log" 2>&1; then
    tail -n 60 "$work/log"
    echo "== $name fuzzer: FAILED (crash input in $work)" >&2
    return 1
  fi
  local runs rate
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log")
  echo "== $name fuzzer: $runs executions in ${fuzz_seconds} s, $rate exec/s, corpus $(ls "$work/corpus" | wc -l) inputs"
}

# The fuzzers side by side, one core each. The state fuzzers allow 2 s a run: a restore that takes
# longer is a finding. Their inputs range from quick saved states to damaged texts near the most
# work a restore takes on; mutating the quick ones more often gives several times the runs. Their
# inputs may grow past the 16 KiB that a restore takes, where the costliest texts lie.
fuzz_all() {
  echo "== fuzzers: ${fuzz_seconds} s each"
  local state_options=(-entropic_scale_per_exec_time=1 -max_len=20480)
  fuzz State state 2 "${state_options[@]}" & local state=$!
  fuzz StateText state 2 "${state_options[@]}" & local text=$!
  fuzz Process process 10 & local process=$!
  local failed=0
  wait $state || failed=1
  wait $text || failed=1
  wait $process || failed=1
  return $failed
}

# The fuzzers run while the next build compiles; whatever still runs when the script ends early is
# stopped with it.
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT
total_started=$SECONDS
fuzzers=
for variant in "${variants[@]}"; do
  build_and_test "$variant"
  if [ "$variant" = asan ] && [ "$fuzz_seconds" -gt 0 ]; then
    fuzz_all & fuzzers=$!
  fi
done
if [ -n "$fuzzers" ] && ! wait $fuzzers; then
  echo "== sanitizers: a fuzzer found a fault" >&2
  exit 1
fi
echo "== sanitizers: ${variants[*]} passed in $((SECONDS - total_started)) s"
