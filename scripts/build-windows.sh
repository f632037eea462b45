#!/usr/bin/env bash
# Cross-builds the Windows x64 VST3 bundle with Debian's mingw-w64:
#   <build dir>/Tamsel_artefacts/Release/VST3/Tamsel.vst3/Contents/x86_64-win/Tamsel.vst3
# The build dir is build-win unless TAMSEL_WIN_BUILD_DIR names another. Debian's JUCE takes
# libpng and libjpeg from the system, and Debian ships no mingw builds of them, so the first run
# builds both statically from Debian's own source packages into <build dir>/deps/prefix, which
# later runs reuse. With --with-checks it also builds GoogleTest for mingw (into the same prefix)
# and the host-level checks that scripts/test-windows.sh runs under Wine.
set -euo pipefail

with_checks=OFF
targets=(Tamsel_VST3)
for argument in "$@"; do
  case $argument in
    --with-checks) with_checks=ON; targets+=(TamselHostTests tamsel-render TamselRenderComparison TamselEditorSnapshot) ;;
    *) echo "usage: $0 [--with-checks]" >&2; exit 2 ;;
  esac
done

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TAMSEL_WIN_BUILD_DIR:-build-win}
case $build_dir in /*) ;; *) build_dir=$root/$build_dir ;; esac
toolchain=$root/cmake/mingw-w64-x86_64.cmake
deps_dir=$build_dir/deps
prefix=$deps_dir/prefix
jobs=$(nproc)

"$root/scripts/setup.sh"

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
fi

# A private apt set-up whose only lists are the source indexes of the machine's own Debian
# archives, so that `apt-get source` works without touching /etc/apt or the system's lists.
private_apt() {
  local apt_dir=$deps_dir/apt codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  rm -f "$apt_dir/sources.list.d/"*

  # deb822 files: every enabled stanza for this release's suites, as deb-src.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    awk -v codename="$codename" '
      BEGIN { RS = ""; FS = "\n" }
      {
        out = ""; has_deb = 0; this_release = 0; enabled = 1
        for (i = 1; i <= NF; i++) {
          line = $i
          if (line ~ /^#/) continue
          if (line ~ /^Types:/) {
            if (line ~ /[ \t]deb([ \t]|$)/) has_deb = 1
            line = "Types: deb-src"
          }
          if (line ~ /^Suites:/ && index(line, codename) > 0) this_release = 1
          if (line ~ /^Enabled:[ \t]*[Nn]o/) enabled = 0
          out = out line "\n"
        }
        if (has_deb && this_release && enabled) print out
      }' "$f" >>"$apt_dir/sources.list.d/derived.sources"
  done
  # One-line files: every "deb" line for this release's suites, as "deb-src".
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    awk -v codename="$codename" '
      /^[ \t]*deb[ \t]/ && index($0, codename) > 0 { sub(/deb/, "deb-src"); print }
    ' "$f" >>"$apt_dir/sources.list.d/derived.list"
  done

  cat >"$apt_dir/apt.conf" <<EOF
Dir::Etc::sourcelist "$apt_dir/none.list";
Dir::Etc::sourceparts "$apt_dir/sources.list.d";
Dir::State::lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
APT::Sandbox::User "root";
Acquire::Languages "none";
EOF
  apt_args=(-c "$apt_dir/apt.conf" -q)
  apt-get "${apt_args[@]}" update >"$deps_dir/apt-update.log" 2>&1 ||
    { cat "$deps_dir/apt-update.log" >&2; return 1; }
}

fetch_source() { # package -> prints the unpacked source folder
  # Newest version first; a mirror may lack the files of one version (the newest security
  # update, say) while still serving an older one.
  local pkg=$1 dir version log
  log=$deps_dir/source-$pkg.log
  : >"$log"
  for version in $(apt-cache "${apt_args[@]}" showsrc "$pkg" | sed -n 's/^Version: //p' | sort -V -r -u); do
    if (cd "$deps_dir/src" && apt-get "${apt_args[@]}" source --only-source "$pkg=$version") >>"$log" 2>&1; then
      dir=$(find "$deps_dir/src" -mindepth 1 -maxdepth 1 -type d -name "$pkg-*" | head -n 1)
      if [ -n "$dir" ]; then
        echo "$pkg $version" >>"$deps_dir/versions"
        echo "$dir"
        return
      fi
    fi
  done
  cat "$log" >&2
  echo "build-windows: could not fetch the source of $pkg" >&2
  return 1
}

cross_cmake() { # source dir, build dir, extra arguments
  local src=$1 bld=$2
  shift 2
  cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" "${launcher[@]}" "$@" >"$bld.log" 2>&1 &&
    cmake --build "$bld" --parallel "$jobs" >>"$bld.log" 2>&1 &&
    cmake --install "$bld" >>"$bld.log" 2>&1 ||
    { tail -n 40 "$bld.log" >&2; return 1; }
}

build_deps() {
  local stamp=$prefix/.complete
  if [ -e "$stamp" ]; then
    echo "build-windows: using the libraries in $prefix ($(cat "$stamp"))"
    return
  fi
  echo "build-windows: building libjpeg-turbo and libpng for mingw into $prefix"
  rm -rf "$deps_dir/src" "$deps_dir/obj" "$deps_dir/versions" "$prefix"
  mkdir -p "$deps_dir/src" "$deps_dir/obj" "$prefix/include"
  private_apt

  local jpeg_src png_src
  jpeg_src=$(fetch_source libjpeg-turbo)
  cross_cmake "$jpeg_src" "$deps_dir/obj/libjpeg-turbo" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
  # JUCE reads the library's internal header too (it defines JPEG_INTERNALS). It includes the
  # headers inside a namespace and, under mingw, names that namespace's `boolean`, which jconfig.h
  # would skip once windows.h (rpcndr.h) has declared a global one: make the typedef unconditional.
  cp "$jpeg_src/jpegint.h" "$prefix/include/"
  awk '
    /^#ifndef __RPCNDR_H__/ { held = $0; next }
    held != "" && /typedef unsigned char boolean;/ { print; dropping_endif = 1; held = ""; next }
    held != "" { print held; held = "" }
    dropping_endif && /^#endif/ { dropping_endif = 0; next }
    { print }
  ' "$prefix/include/jconfig.h" >"$prefix/include/jconfig.h.new"
  mv "$prefix/include/jconfig.h.new" "$prefix/include/jconfig.h"

  png_src=$(fetch_source libpng1.6)
  cross_cmake "$png_src" "$deps_dir/obj/libpng" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_USE_STATIC_LIBS=ON

  paste -sd ' ' "$deps_dir/versions" >"$stamp"
}

# GoogleTest for the checks, from the source that Debian's googletest package installs.
build_googletest() {
  local stamp=$prefix/.googletest
  [ -e "$stamp" ] && return
  echo "build-windows: building GoogleTest for mingw into $prefix"
  mkdir -p "$deps_dir/obj"
  cross_cmake /usr/src/googletest "$deps_dir/obj/googletest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  touch "$stamp"
}

build_deps
[ "$with_checks" = OFF ] || build_googletest

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DTAMSEL_BUILD_TESTS=OFF -DTAMSEL_BUILD_WINDOWS_CHECKS="$with_checks" "${launcher[@]}"
cmake --build "$build_dir" --parallel "$jobs" --target "${targets[@]}"

# The bundle must be a 64-bit Windows DLL with the three VST3 entry points that needs nothing
# beyond Windows' own libraries.
dll=$build_dir/Tamsel_artefacts/Release/VST3/Tamsel.vst3/Contents/x86_64-win/Tamsel.vst3
headers=$(x86_64-w64-mingw32-objdump -p "$dll")
grep -q 'Magic.*20b' <<<"$headers" || { echo "build-windows: $dll is not PE32+" >&2; exit 1; }
for symbol in GetPluginFactory InitDll ExitDll; do
  grep -Eq "\]\s+$symbol$" <<<"$headers" || { echo "build-windows: $dll does not export $symbol" >&2; exit 1; }
done
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|comctl32|imm32|shlwapi|version|winmm|wininet|ws2_32|wsock32|rpcrt4|dxgi|d2d1|dwrite|opengl32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'
foreign=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | grep -Ev "$system_dlls" || true)
[ -z "$foreign" ] || { echo "build-windows: $dll needs non-system DLLs: $foreign" >&2; exit 1; }
echo "build-windows: built $dll"
