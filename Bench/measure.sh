#!/usr/bin/env bash
# The start, turn, memory, idle and first seconds' CPU measurements of the real executable beside
# the SDL2 floor, in a real window (a virtual X display where there is none, tall enough for a
# 1920-point window).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${DISPLAY:-}" ]; then
  python3 Bench/measure.py build/default "$@"
else
  xvfb-run -a -s "-screen 0 1200x2000x24" python3 Bench/measure.py build/default "$@"
fi
