#!/usr/bin/env bash
# Runs a test program on the X platform: in the display DISPLAY names, or else
# in a virtual one (Xvfb, on a free display number) started here and stopped
# when the program ends.
#   with-display.sh PROGRAM [ARGS...]
set -uo pipefail
export QT_QPA_PLATFORM=xcb
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
if ! command -v Xvfb >/dev/null; then
  echo "No DISPLAY is set and Xvfb is not installed (scripts/setup.sh installs it)." >&2
  exit 1
fi

work=$(mktemp -d)
xvfb=
stop() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  rm -rf "$work"
}
trap stop EXIT

# Xvfb writes the display number it chose to the fifo once it accepts clients.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
number=
read -r -t 30 number <"$work/display" || true
if [ -z "$number" ]; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"
"$@"
