#!/usr/bin/env bash
# Installs the build into a scratch prefix, moves the tree elsewhere (so nothing
# can come from the source or build folders), then uses it as a user would: the
# console on the sample, a C program and a CMake project against the engine
# library, and Quillon finding its engine library (and refusing to start without).
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/staged" > "$scratch/install.log"
mv "$scratch/staged" "$scratch/prefix"
p=$scratch/prefix

for f in bin/NB3 bin/Brask bin/Dovel bin/Gallix bin/Hestle bin/Jorvel bin/Lumbra bin/Mirrel bin/Nattle bin/Orrin \
         lib/libNB3.so.1 lib/libNB3.so include/NB3.h lib/pkgconfig/nb3.pc lib/cmake/NB3/NB3Config.cmake \
         share/nimbrel/examples/demo.commands; do
  [ -e "$p/$f" ] || fail "$f is not installed"
done
unexpected=$(find "$p" \( -name '*_tests' -o -name '*_bench' -o -name '*_fuzz' -o -name '*.a' \) -print)
[ -z "$unexpected" ] || fail "installed but not meant to be: $unexpected"

# The console on the sample session, from a copy of the installed examples.
cp -r "$p/share/nimbrel/examples" "$scratch/work"
(cd "$scratch/work" && "$p/bin/NB3" < demo.commands > "$scratch/demo.out" 2>&1) || fail "NB3 on the sample"
grep -q "Result:  outputs" "$scratch/demo.out" || fail "NB3 on the sample gave no recall: $(tail -5 "$scratch/demo.out")"

# A C program, compiled and linked with one pkg-config line.
cat > "$scratch/caller.c" <<'C'
#include <NB3.h>
#include <stdio.h>
#include <string.h>
int main(void) {
    if (_nbSendCommand("create Data alias d inputs 2 outputs 1 rows 3 labels off") != 0) return 1;
    if (_nbSendCommand("query structureof d") <= 0) return 2;
    const char* result = _nbGetResultString();
    if (!result || !strstr(result, "inputs 2")) return 3;
    if (_nbSendCommand("query structureof nothere") >= 0 || !_nbGetErrorString()) return 4;
    puts(result);
    return 0;
}
C
flags=$(PKG_CONFIG_PATH="$p/lib/pkgconfig" pkg-config --cflags --libs nb3)
cc -std=c11 -Wall -Werror "$scratch/caller.c" $flags -Wl,-rpath,"$p/lib" -o "$scratch/caller" || fail "C program against the installed header and library"
"$scratch/caller" > "$scratch/caller.out" || fail "C program through the installed library (status $?)"

# A CMake project, with find_package and the imported target.
mkdir -p "$scratch/cmakeuser"
cp "$scratch/caller.c" "$scratch/cmakeuser/caller.c"
cat > "$scratch/cmakeuser/CMakeLists.txt" <<'CM'
cmake_minimum_required(VERSION 3.20)
project(NB3User C)
find_package(NB3 1 REQUIRED)
add_executable(caller caller.c)
target_link_libraries(caller PRIVATE NB3::NB3)
CM
cmake -S "$scratch/cmakeuser" -B "$scratch/cmakeuser/build" -DCMAKE_PREFIX_PATH="$p" > "$scratch/cmake.log" 2>&1 \
  || fail "find_package(NB3): $(tail -5 "$scratch/cmake.log")"
cmake --build "$scratch/cmakeuser/build" > "$scratch/cmake.log" 2>&1 || fail "CMake project against NB3::NB3"
"$scratch/cmakeuser/build/caller" > /dev/null || fail "CMake-built program through the installed library"

# Quillon binds the installed library: still running after a few seconds means it started.
if [ -x "$p/bin/Quillon" ]; then
  status=0
  QT_QPA_PLATFORM=offscreen timeout 4 "$p/bin/Quillon" 2> "$scratch/quillon.err" || status=$?
  [ "$status" -eq 124 ] || fail "installed Quillon ended with status $status: $(cat "$scratch/quillon.err")"
  mkdir "$scratch/aside"
  mv "$p"/lib/libNB3.so* "$scratch/aside/"
  status=0
  QT_QPA_PLATFORM=offscreen timeout 20 "$p/bin/Quillon" 2> "$scratch/quillon.err" || status=$?
  [ "$status" -eq 1 ] && grep -q "engine library libNB3.so was not found" "$scratch/quillon.err" \
    || fail "Quillon without its engine library: status $status, $(cat "$scratch/quillon.err")"
fi
echo "install test passed"
