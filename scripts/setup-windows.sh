#!/usr/bin/env bash
# Installs what the Windows cross build and its checks under Wine need on a Debian 12 machine:
# the mingw-w64 compilers (the posix-threads variants), mingw's zlib, Wine, dpkg-dev (for fetching
# the source packages of libjpeg-turbo and libpng) and Xvfb for the editor check. Safe to run
# again; quick when nothing is missing.
set -euo pipefail

packages=(
  cmake ninja-build ccache dpkg-dev
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libz-mingw-w64-dev
  wine wine64
  xvfb xauth
  juce-modules-source googletest
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-windows: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup-windows: everything is installed"
fi
