#!/usr/bin/env bash
# Sets everything up, builds, and runs the NB3 console on the sample script.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cd examples
../build/bin/NB3 < demo.commands
