#!/usr/bin/env bash
# Builds the sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer,
# clang, with the libFuzzer targets of fuzz/) and runs every fuzz target for
# the given seconds (default 60). Targets run side by side, FUZZ_JOBS at a time
# (default: half the cores, at least two). Each target's corpus grows in
# <build>/fuzz-corpus/<target>, seeded from fuzz/corpus/ and the test files;
# what a target finds goes to <build>/fuzz-findings/<target>/ and fails the run.
#
#   bash scripts/fuzz.sh 600             # ten minutes per target
#   bash scripts/fuzz.sh 60 datafile     # one target
#   FUZZ_BUILD_ONLY=1 bash scripts/fuzz.sh   # build, do not fuzz
#   FUZZ_NO_BUILD=1 bash scripts/fuzz.sh 60  # fuzz what is built
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=${1:-60}
shift || true
build_dir=${NIMBREL_SANITIZE_BUILD_DIR:-build-asan}

if [ -z "${FUZZ_NO_BUILD:-}" ]; then
  NIMBREL_BUILD_DIR=$build_dir \
    NIMBREL_CMAKE_ARGS="-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DNIMBREL_SANITIZE=ON -DNIMBREL_FUZZ=ON -DNIMBREL_BENCH=OFF" \
    bash scripts/setup.sh
fi
[ -n "${FUZZ_BUILD_ONLY:-}" ] && exit 0

# Seeds besides fuzz/corpus/<target>: the test files each reader reads.
seeds_of() {
  case $1 in
    datafile) echo tests/data/datafile ;;
    rulefile | labelfile) echo tests/data/rules ;;
    networkfile) echo tests/data/netfile ;;
    tagfile) echo tests/data ;;
    interpreter) echo examples ;;
  esac
}
dict_of() {
  case $1 in
    datafile | rulefile | labelfile | networkfile | tagfile) echo fuzz/dict/tagfile.dict ;;
    olddata | oldlabel | flatfile) echo fuzz/dict/oldfiles.dict ;;
    interpreter) echo fuzz/dict/interpreter.dict ;;
    paramfile) echo fuzz/dict/paramfile.dict ;;
  esac
}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for bin in "$build_dir"/fuzz/*_fuzz; do
    name=$(basename "$bin")
    targets+=("${name%_fuzz}")
  done
fi

# A target is one process on one core: half the cores, but two even on two.
jobs=${FUZZ_JOBS:-$(( $(nproc) / 2 ))}
[ "$jobs" -ge 2 ] || jobs=2
logs=$build_dir/fuzz-logs
mkdir -p "$logs"

run_target() {
  local name=$1
  local bin=$root/$build_dir/fuzz/${name}_fuzz
  local corpus=$root/$build_dir/fuzz-corpus/$name
  local findings=$root/$build_dir/fuzz-findings/$name
  mkdir -p "$corpus" "$findings"
  local inputs=("$corpus")
  [ -d "fuzz/corpus/$name" ] && inputs+=("$root/fuzz/corpus/$name")
  local extra
  extra=$(seeds_of "$name")
  [ -n "$extra" ] && [ -d "$extra" ] && inputs+=("$root/$extra")
  local dict
  dict=$(dict_of "$name")
  local opts=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=6144 -max_len=16384
              -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$findings/")
  # Data sets may take up to 4 GiB by design: only larger single allocations are findings.
  opts+=(-malloc_limit_mb=4608)
  [ -n "$dict" ] && opts+=(-dict="$root/$dict")
  UBSAN_OPTIONS=print_stacktrace=1 "$bin" "${opts[@]}" "${inputs[@]}" >"$logs/$name.log" 2>&1
}

status=0
declare -A pids=()
for name in "${targets[@]}"; do
  if [ ! -x "$build_dir/fuzz/${name}_fuzz" ]; then
    echo "fuzz: no target $name" >&2
    status=1
    continue
  fi
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "fuzz: $name for $seconds s"
  run_target "$name" &
  pids[$name]=$!
done
for name in "${!pids[@]}"; do
  if wait "${pids[$name]}"; then
    echo "fuzz: $name ran clean ($(grep -o 'stat::number_of_executed_units: [0-9]*' "$logs/$name.log" | awk '{print $2}') inputs)"
  else
    status=1
    echo "fuzz: $name FOUND A FAULT; see $logs/$name.log and $build_dir/fuzz-findings/$name/" >&2
    grep -E 'ERROR|SUMMARY|runtime error|deadly signal|Test unit written' "$logs/$name.log" | head -5 >&2 || true
  fi
done
exit $status
