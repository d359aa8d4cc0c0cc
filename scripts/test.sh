#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# every test. Warnings are errors here.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --balance # the balancing script's own test draws its report

build=build-check
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSHOE_SANITIZE=ON -DSHOE_WERROR=ON
cmake --build "$build" -j "$(nproc)"

# Tests never touch the developer's own data or settings.
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
export HOME="$sandbox" XDG_DATA_HOME="$sandbox/data" XDG_CACHE_HOME="$sandbox/cache" XDG_CONFIG_HOME="$sandbox/config"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
