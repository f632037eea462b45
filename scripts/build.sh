#!/usr/bin/env bash
# Sets up a fresh machine, builds the plug-in and shows it at work.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
build_dir=${TAMSEL_BUILD_DIR:-build}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}"
cmake --build "$build_dir" --parallel "$(nproc)"
bundle="$build_dir/Tamsel_artefacts/Release/VST3/Tamsel.vst3"
echo
echo "Built the VST3 bundle: $bundle"
echo "Install it for your DAW with:  mkdir -p ~/.vst3 && cp -r \"$bundle\" ~/.vst3/"

# Show it working: ten seconds of pink noise rendered through the freshly built bundle (loaded
# as a host loads it), passing by once a bar at 120 bpm, with a plot of its level envelopes.
demo_dir="$build_dir/demo"
mkdir -p "$demo_dir"
echo
"$build_dir/tools/render/tamsel-render" --output "$demo_dir/tamsel-demo.wav" --plugin "$bundle" \
  --signal pink --seconds 10 --tempo 120 --set "speedBpm=1 BAR" --set angle=20 --set vol=80
echo
echo "Demo rendered through the bundle: $demo_dir/tamsel-demo.wav"
echo "Its level plot (left, right, cycle starts): $demo_dir/tamsel-demo.png"
