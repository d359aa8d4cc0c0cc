#!/usr/bin/env bash
# Sets up, builds the game optimised, and plays it. Arguments go to the game,
# for example: scripts/play.sh --seconds 30
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSHOE_TESTS=OFF -DSHOE_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target shoeshop
if [ $# -eq 0 ]; then set -- --seconds 10; fi
exec "$build/app/shoeshop" "$@"
