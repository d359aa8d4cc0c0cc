#!/usr/bin/env bash
# Sets up, builds the game optimised, and plays it. With no arguments the game
# opens in a window (or says why it cannot: no display, no OpenGL 3.3). Arguments
# go to the game, for example: scripts/play.sh --autoplay (watch the bot play),
# scripts/play.sh --headless --seconds 130 (one first level, no window).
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
exec "$build/app/shoeshop" "$@"
