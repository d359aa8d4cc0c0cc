#!/usr/bin/env bash
# Sets up, builds with clang, AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs every test. Warnings are errors here.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests

# Built with clang, so that the same build makes the fuzz targets too (CI runs them
# from it: FUZZ_BUILD=build-check scripts/fuzz.sh). A folder made by another compiler
# is configured afresh.
build=build-check
compiler=clang++-14
if [ -f "$build/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*$compiler\$" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
# The code under test at -O1, as the sanitizers' own advice has it: the tests run in
# 40 % of the time they take unoptimised, and asserts stay on. The tests' own sources
# stay unoptimised (tests/CMakeLists.txt), which keeps most of the compile time down.
# LLVM's linker links the build's thirty-odd sanitized programs in a quarter of the time.
# A unity build: every target's sources are compiled up to eight in one unit, which
# reads the headers they share once (a file whose own helpers share names with
# another's is marked to compile alone, beside its target's list of sources).
# Debug information is line tables only: what the sanitizers' and libFuzzer's stack
# traces print (file, line, inlined calls), for a tenth less compiling; a debugger
# that is to show local variables wants a build of its own with -g.
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_EXE_LINKER_FLAGS="-fuse-ld=lld-14" -DCMAKE_UNITY_BUILD=ON \
  -DSHOE_SANITIZE=ON -DSHOE_WERROR=ON -DSHOE_FUZZ=ON
cmake --build "$build" -j "$(nproc)"

# Tests never touch the developer's own data or settings.
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
export HOME="$sandbox" XDG_DATA_HOME="$sandbox/data" XDG_CACHE_HOME="$sandbox/cache" XDG_CONFIG_HOME="$sandbox/config"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
