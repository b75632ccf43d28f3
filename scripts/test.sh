#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: in the normal build, then
# each fuzz target for a while (NIMBREL_FUZZ_SECONDS, default 60; 0 skips),
# then the whole suite again in the sanitizer build that the fuzzers share.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=${NIMBREL_BUILD_DIR:-build}
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"

asan_dir=${NIMBREL_SANITIZE_BUILD_DIR:-build-asan}
seconds=${NIMBREL_FUZZ_SECONDS:-60}
if [ "$seconds" -gt 0 ]; then
  bash scripts/fuzz.sh "$seconds"
else
  FUZZ_BUILD_ONLY=1 bash scripts/fuzz.sh
fi
ctest --test-dir "$asan_dir" --output-on-failure -j "$(nproc)"
