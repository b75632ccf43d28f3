#!/usr/bin/env bash
# Installs what the build needs (Debian, as root) where it is missing, then
# configures and builds everything into build/ (or $NIMBREL_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

# clang and its runtimes build the sanitizer and fuzzing build (scripts/fuzz.sh).
# Xvfb, Qt's X platform plugin and a font run the windows' tests in a virtual display,
# where libxcb1-dev lets a test press a window's close box as a window manager does;
# pkgconf lets the install test link a C program to the installed engine library.
packages=(g++ cmake ninja-build pkgconf libgtest-dev libbenchmark-dev clang-14 libclang-rt-14-dev qt6-base-dev
  qt6-qpa-plugins xvfb fonts-dejavu-core libxcb1-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi

build_dir=${NIMBREL_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release ${NIMBREL_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
