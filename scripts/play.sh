#!/usr/bin/env bash
# Sets up, builds the game optimised, and plays it. Arguments go to the game,
# for example: scripts/play.sh --seconds 30 (the default plays one first level
# to its end: 130 s of game time, which headless takes well under a second)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSHOE_TESTS=OFF -DSHOE_BENCHMARKS=OFF >/dev/null
# Build quietly: the game's own log is what the player reads. On failure, show why.
if ! cmake --build "$build" -j "$(nproc)" --target shoeshop >"$build/build.log" 2>&1; then
  cat "$build/build.log" >&2
  exit 1
fi
if [ $# -eq 0 ]; then set -- --headless --seconds 130; fi
exec "$build/app/shoeshop" "$@"
