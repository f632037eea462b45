#!/usr/bin/env bash
# The Windows checks: cross-builds the Windows bundle and the host-level checks, runs them under
# Wine (the editor checks on an Xvfb display), then renders the same input with the same settings
# through the Linux and the Windows bundle and compares the two. Exits non-zero on any failure.
#   TAMSEL_WIN_BUILD_DIR  the cross build (default build-win), with the Wine prefix inside it
#   TAMSEL_BUILD_DIR      the Linux build whose bundle and renderer the comparison uses (default
#                         build); its two targets are built there if they are not yet
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
win_dir=${TAMSEL_WIN_BUILD_DIR:-build-win}
linux_dir=${TAMSEL_BUILD_DIR:-build}
case $win_dir in /*) ;; *) win_dir=$root/$win_dir ;; esac
case $linux_dir in /*) ;; *) linux_dir=$root/$linux_dir ;; esac
tolerance=1e-4
started=$SECONDS
passed=0
failed=0

phase() { echo "test-windows: $* ($((SECONDS - started)) s)"; }

# --- Builds ----------------------------------------------------------------------------------
"$root/scripts/build-windows.sh" --with-checks
phase "cross build done"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
[ -e "$linux_dir/build.ninja" ] || cmake -S "$root" -B "$linux_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
cmake --build "$linux_dir" --parallel "$(nproc)" --target Tamsel_VST3 tamsel-render
phase "Linux bundle and renderer ready"

win_bundle=$win_dir/Tamsel_artefacts/Release/VST3/Tamsel.vst3
linux_bundle=$linux_dir/Tamsel_artefacts/Release/VST3/Tamsel.vst3
checks_dir=$win_dir/tests/windows

# Wine sees the Linux file system as drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# --- Wine and a display ----------------------------------------------------------------------
export WINEARCH=win64 WINEPREFIX=$win_dir/wineprefix WINEDEBUG=-all
# No Mono or Gecko installers, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

xvfb_pid=
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -f "$win_dir/xvfb-display"
}
trap cleanup EXIT

editor_filter=
if command -v Xvfb >/dev/null; then
  rm -f "$win_dir/xvfb-display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$win_dir/xvfb-display" 2>"$win_dir/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$win_dir/xvfb-display" ] && break
    sleep 0.1
  done
  [ -s "$win_dir/xvfb-display" ] || { cat "$win_dir/xvfb.log" >&2; echo "test-windows: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$(head -n 1 "$win_dir/xvfb-display")
elif [ -z "${DISPLAY:-}" ]; then
  echo "test-windows: no Xvfb and no display: the editor checks are skipped"
  editor_filter=--gtest_filter=-EditorViewWin32.*
fi

# One Wine server and one set of Wine's own background processes for the whole run, started with
# their output detached: they outlive each program, and must not hold this script's output open.
[ -e "$WINEPREFIX/system.reg" ] || { rm -rf "$WINEPREFIX" && mkdir -p "$WINEPREFIX"; }
wineserver -p >/dev/null 2>&1 </dev/null
wineboot -i >/dev/null 2>&1 </dev/null
phase "Wine ready on display ${DISPLAY:-none}"

# --- Host-level checks under Wine ------------------------------------------------------------
# The editor painted in-process, which the editor checks compare the host's picture with.
(cd "$checks_dir" && rm -f editor-defaults.ppm &&
  timeout 120 wine ./TamselEditorSnapshot.exe editor-defaults.ppm >editor-snapshot.log 2>&1) ||
  { cat "$checks_dir/editor-snapshot.log"; echo "test-windows: the editor could not be painted in-process"; }
export TAMSEL_EDITOR_REFERENCE=$(windows_path "$checks_dir/editor-defaults.ppm")

log=$checks_dir/host-tests.log
host_status=0
(cd "$checks_dir/host" && TAMSEL_VST3_BUNDLE=$(windows_path "$win_bundle") \
  timeout 900 wine ./TamselHostTests.exe $editor_filter >"$log" 2>&1) || host_status=$?
cat "$log"
tests_passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log" | tail -n 1)
tests_failed=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:.*/\1/p' "$log" | tail -n 1)
passed=$((passed + ${tests_passed:-0}))
failed=$((failed + ${tests_failed:-0}))
if [ "$host_status" -ne 0 ] && [ "${tests_failed:-0}" -eq 0 ]; then
  echo "test-windows: the host-level checks ended with status $host_status"
  failed=$((failed + 1))
fi
phase "host-level checks done"

# --- The same renders through both bundles ---------------------------------------------------
compare_dir=$checks_dir/comparison
rm -rf "$compare_dir"
mkdir -p "$compare_dir"
comparison=$checks_dir/TamselRenderComparison.exe

compare_renders() { # name, channels, seconds, then tamsel-render options
  local name=$1 channels=$2 seconds=$3
  shift 3
  (
    cd "$compare_dir"
    timeout 120 wine "$comparison" input "$name-input.wav" "$seconds" "$channels" &&
      timeout 300 "$linux_dir/tools/render/tamsel-render" --plugin "$linux_bundle" --input "$name-input.wav" \
        --output "$name-linux.wav" "$@" >"$name-linux.log" &&
      timeout 300 wine "$checks_dir/render/tamsel-render.exe" --plugin "$(windows_path "$win_bundle")" \
        --input "$name-input.wav" --output "$name-windows.wav" "$@" >"$name-windows.log" &&
      echo -n "test-windows: $name: " &&
      timeout 120 wine "$comparison" compare "$name-linux.wav" "$name-windows.wav" "$tolerance"
  ) && passed=$((passed + 1)) || { echo "test-windows: $name: the renders differ or did not run"; failed=$((failed + 1)); }
}

compare_renders stereo-synced 2 6 --tempo 132 --transport play:2.5,stop:0.5 \
  --set angle=30 --set speedBpm=1/4 --set vol=70 --set pitch=80 --set verb=60 \
  --set input=3 --set mix=80 --set output=-2
compare_renders mono-free 1 4 --block-size 300 \
  --set angle=200 --set speedSync=Off --set speedFree=700 --set vol=100 --set pitch=100 \
  --set verb=100 --set input=-6 --set mix=100 --set output=6
phase "comparison done"

echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
