#!/usr/bin/env bash
# Fuzzes every reader of outside data (fuzz/): builds the libFuzzer targets with
# clang 14, AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz, then runs
# each for SECONDS (default 60) on its working corpus, which starts from the seeds
# in fuzz/corpus/<target>/ and the game's real content and grows from run to run.
# As many targets run at once as there are cores (FUZZ_JOBS sets how many); while
# the process FUZZ_BESIDE names runs, it keeps a core, and one fewer do (CI's monkey).
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     targets: save_record save_file scene
#                                             template preferences analytics_settings
#                                             input_record
#
# Prints executions per second per target. Exits non-zero when any target finds a
# crash, a leak, a timeout or runs out of memory, naming the input it kept under
# build-fuzz/findings/<target>/; replay one with `build-fuzz/fuzz/fuzz_<target> FILE`
# (SHOE_FUZZ_LOG=1 shows the engine log). The tree itself is never written.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
[ $# -gt 0 ] && shift
if ! [[ "$seconds" =~ ^[1-9][0-9]{0,5}$ ]]; then
  echo "fuzz: SECONDS must be a whole number from 1 to 999999, not '$seconds'" >&2
  exit 2
fi

all_targets=(save_record save_file scene template preferences analytics_settings input_record)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
for target in "${targets[@]}"; do
  if ! [[ " ${all_targets[*]} " == *" $target "* ]]; then
    echo "fuzz: no target '$target' (targets: ${all_targets[*]})" >&2
    exit 2
  fi
done

scripts/setup.sh
# libFuzzer and the sanitizer runtimes come with clang's runtime package.
fuzz_packages=(clang-14 libclang-rt-14-dev)
missing=()
for package in "${fuzz_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "fuzz: installing ${missing[*]}"
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# FUZZ_BUILD names a build folder already configured with clang and -DSHOE_FUZZ=ON (the
# sanitizer build scripts/test.sh makes): the targets are built there, beside the
# tests, and nothing is compiled twice. Otherwise build-fuzz, optimised for speed.
build=${FUZZ_BUILD:-build-fuzz}
if [ -n "${FUZZ_BUILD:-}" ]; then
  if ! grep -q '^SHOE_FUZZ:BOOL=ON$' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "fuzz: FUZZ_BUILD=$build is not a build configured with -DSHOE_FUZZ=ON" >&2
    exit 2
  fi
else
  # Optimised for speed, but with asserts on: an assert that hostile data can reach is a fault too.
  cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DSHOE_FUZZ=ON -DSHOE_TESTS=OFF -DSHOE_BENCHMARKS=OFF >/dev/null
fi
# Only the fuzz targets and what they link: not the game's executable or its window.
cmake --build "$build" -j "${FUZZ_JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"

# Dictionaries: JSON tokens for the JSON readers, with every quoted name the real
# content uses for the scene and template readers.
dicts="$build/dict"
mkdir -p "$dicts"
cat fuzz/dict/json.dict fuzz/dict/scene.dict >"$dicts/scene.dict"
grep -rhoE '"[A-Za-z_][A-Za-z0-9_ #/.-]{0,40}"' content/scenes content/templates | sort -u >>"$dicts/scene.dict"
cat fuzz/dict/json.dict fuzz/dict/preferences.dict >"$dicts/preferences.dict"
cat fuzz/dict/json.dict fuzz/dict/analytics_settings.dict >"$dicts/analytics_settings.dict"
cp fuzz/dict/save.dict "$dicts/save.dict"
cp fuzz/dict/input_record.dict "$dicts/input_record.dict"

# target: longest input (bytes), dictionary, seed folders beyond fuzz/corpus/<target>.
# A level template is about 13 KB and the game scene 26 KB: room to grow both. A save
# file is refused past 1 KB: room to cross that.
declare -A max_len=([save_record]=512 [save_file]=2048 [scene]=32768 [template]=16384
  [preferences]=4096 [analytics_settings]=4096 [input_record]=8192)
declare -A dict=([save_record]=save [save_file]=save [scene]=scene [template]=scene
  [preferences]=preferences [analytics_settings]=analytics_settings [input_record]=input_record)
declare -A seeds=([scene]=content/scenes [template]=content/templates [analytics_settings]=content/settings)

# The targets' scratch files go to memory when it can hold them: the save and
# preference writes flush to disk, and on a disk that would be most of each run.
scratch_root="$build/tmp"
mkdir -p "$scratch_root"
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_root=/dev/shm
scratch_root=$(mktemp -d "$scratch_root/shoeshop-fuzz.XXXXXX")
trap 'rm -rf "$scratch_root"' EXIT

export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1

# One target for SECONDS; its summary line goes to logs/<target>.summary, and the
# file logs/<target>.failed marks a finding.
fuzz_one() {
  local target=$1
  local corpus="$build/corpus/$target" findings="$build/findings/$target" scratch="$scratch_root/$target"
  local log="$build/logs/$target.log"
  mkdir -p "$corpus" "$findings" "$scratch"
  cp fuzz/corpus/"$target"/* "$corpus"/
  if [ -n "${seeds[$target]:-}" ]; then cp "${seeds[$target]}"/*.json "$corpus"/; fi

  local status=0 started ended runs rate result kind artifact
  started=$(date +%s.%N)
  TMPDIR="$scratch" "$build/fuzz/fuzz_$target" "$corpus" -max_total_time="$seconds" \
    -max_len="${max_len[$target]}" -dict="$dicts/${dict[$target]}.dict" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1 || status=$?
  ended=$(date +%s.%N)
  rm -rf "$scratch"

  # libFuzzer's own average reads 0 when a crash stops it early: count from the clock then.
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  if [ -n "$runs" ] && [ "${rate:-0}" -eq 0 ]; then
    rate=$(awk -v runs="$runs" -v from="$started" -v to="$ended" 'BEGIN { printf "%d", runs / (to - from) }')
  fi
  if [ "$status" -eq 0 ]; then
    result="clean"
  else
    touch "$build/logs/$target.failed"
    kind=$(grep -m 1 -oE '(fuzz: broken promise: .*|runtime error: .*|terminate called .*|SUMMARY: .*)' "$log" || echo "exit status $status")
    artifact=$(sed -n 's/.*Test unit written to //p' "$log" | tail -n 1)
    result="FOUND $kind; input: ${artifact:-none kept}; log: $log"
    tail -n 40 "$log" >&2
  fi
  printf '%-20s %10s runs %8s exec/s   %s\n' "$target" "${runs:-?}" "${rate:-?}" "$result" >"$build/logs/$target.summary"
}

# Each fuzzer is one process on one core: as many run at once as there are cores,
# each still for its full SECONDS, and one fewer while the process beside them runs.
jobs=${FUZZ_JOBS:-$(nproc)}
beside=${FUZZ_BESIDE:-}
beside_runs() { [ -n "$beside" ] && kill -0 "$beside" 2>/dev/null; }
slots() {
  if [ "$jobs" -gt 1 ] && beside_runs; then echo $((jobs - 1)); else echo "$jobs"; fi
}
mkdir -p "$build/logs"
for target in "${targets[@]}"; do rm -f "$build/logs/$target.summary" "$build/logs/$target.failed"; done
for target in "${targets[@]}"; do
  # The process beside is no child of this shell to wait for: its end is looked for.
  while [ "$(jobs -rp | wc -l)" -ge "$(slots)" ]; do
    if beside_runs; then sleep 1; else wait -n || true; fi
  done
  echo "fuzz: $target for ${seconds} s"
  fuzz_one "$target" &
done
wait

failed=0
summary=()
for target in "${targets[@]}"; do
  [ -f "$build/logs/$target.failed" ] && failed=1
  if [ -f "$build/logs/$target.summary" ]; then
    summary+=("$(cat "$build/logs/$target.summary")")
  else
    failed=1
    summary+=("$(printf '%-20s stopped before its summary; log: %s' "$target" "$build/logs/$target.log")")
  fi
done

echo "fuzz: ${seconds} s per target"
printf '%s\n' "${summary[@]}"
exit "$failed"
