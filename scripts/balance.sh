#!/usr/bin/env bash
# The balancing report for whoever designs the levels: every layout played by the
# bot at every skill over many seeds, headless, in parallel, as levels.csv,
# report.png (and .svg) and report.md. Sets up, builds the game optimised when
# needed, then plays (scripts/balance.py says what each file holds):
#
#   scripts/balance.sh [--seeds N] [--skills LIST] [--layouts LIST] [--jobs J] [--out DIR]
#
# Defaults: 20 seeds, skills 0,0.1,...,1, every layout, one job per core,
# build-release/balance/. `--shoeshop FILE` plays an executable already built
# (the tests' own) and builds nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" --balance

shoeshop=""
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --shoeshop)
      [ $# -ge 2 ] || { echo "balance: --shoeshop needs a file" >&2; exit 2; }
      shoeshop=$2
      shift 2
      ;;
    *)
      args+=("$1")
      shift
      ;;
  esac
done

if [ -z "$shoeshop" ]; then
  build="$root/build-release"
  # A build folder already there keeps its own settings (a developer's may build the tests too).
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSHOE_TESTS=OFF -DSHOE_BENCHMARKS=OFF >/dev/null
  fi
  if ! cmake --build "$build" -j "$(nproc)" --target shoeshop >"$build/build.log" 2>&1; then
    cat "$build/build.log" >&2
    exit 1
  fi
  shoeshop="$build/app/shoeshop"
fi
# Debian's own Python: its matplotlib is the one setup installed.
exec /usr/bin/python3 "$root/scripts/balance.py" --shoeshop "$shoeshop" "${args[@]}"
