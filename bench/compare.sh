#!/bin/bash
# bench/compare.sh - NB3 against plain C++ loops doing the same work, on one core.
#
# Usage, from the project's root, after a Release build:
#     bash bench/compare.sh [BUILD_DIR] [--rounds N] [--cpu N] [--old OLD_BUILD_DIR] [--only REGEX]
#   BUILD_DIR  the build to measure, holding bin/NB3 and bin/Orrin (default: build)
#   --rounds N rounds of every workload (default 3); the ratios show their range over the rounds
#   --cpu N    the core every timed process is pinned to (default: the least busy one)
#   --old DIR  another build, timed on the MLP workloads too (NB3/old column)
#   --only RE  only the workloads whose name RE finds (e.g. '1024|map')
#
# Needs g++, python3 (standard library only) and taskset. Builds the loops of
# bench/compare/, each written for its network, with g++ -O2 (the project's
# flags, no -march), the 10-16-1 loop also with -march=native, in a scratch
# folder under /tmp that it removes at the end. Exit status 0 when it ran;
# otherwise a message says what failed.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
die() { echo "compare.sh: $*" >&2; exit 1; }
usage() { sed -n '4,10s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; }

BUILD=build
PASS=()
while [ $# -gt 0 ]; do
    case $1 in
        --rounds|--cpu|--only)
            [ $# -ge 2 ] || die "$1 needs a value"; PASS+=("$1" "$2"); shift 2 ;;
        --old)
            [ $# -ge 2 ] || die "--old needs a build folder"
            [ -x "$2/bin/NB3" ] || die "no $2/bin/NB3"
            PASS+=(--old "$(cd "$2" && pwd)/bin"); shift 2 ;;
        -h|--help) usage; exit 0 ;;
        -*) usage >&2; die "unknown option $1" ;;
        *) BUILD=$1; shift ;;
    esac
done
for tool in g++ python3 taskset; do
    command -v "$tool" >/dev/null || die "$tool is missing (needed: g++, python3, taskset)"
done
[ -d "$BUILD" ] || die "no build folder '$BUILD' (run from the project's root, or give BUILD_DIR)"
BUILD=$(cd "$BUILD" && pwd)
for prog in NB3 Orrin; do
    [ -x "$BUILD/bin/$prog" ] || die "no $BUILD/bin/$prog: build Nimbrel first, or give the right BUILD_DIR"
done

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/nimbrel-compare.XXXXXX")
trap 'cd /; rm -rf "$SCRATCH"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

echo "building the loops (g++ -O2) in $SCRATCH ..." >&2
python3 -B "$HERE/compare/compare.py" --bin "$BUILD/bin" --src "$HERE/compare" --scratch "$SCRATCH" \
    --label "$BUILD" ${PASS[@]+"${PASS[@]}"}
