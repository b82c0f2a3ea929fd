#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz, then runs each for FUZZ_SECONDS
# over a working copy of its seeds. Fails when a target finds something.
#
#   FUZZ_SECONDS=60        time per target
#   FUZZ_TARGETS="kle ..." only these targets (names without "fuzz_")
#   FUZZ_ARGS="-jobs=4 -workers=2"   further libFuzzer options
#   FUZZ_BUILD=build-fuzz  the build folder; JOBS=2 compile jobs
set -euo pipefail

cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${FUZZ_BUILD:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-60}
JOBS=${JOBS:-2}

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is missing (scripts/install-deps.sh installs it)" >&2
  exit 2
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNOLT_FUZZ=ON -DNOLT_TESTS=OFF -DNOLT_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target fuzz_targets

# The longest input worth trying, per target: a little above the largest
# real file of its kind, so that the fuzzer spends its time on content.
max_len() {
  case "$1" in
    keycode) echo 512 ;;
    report_descriptor) echo 1024 ;;
    macro | macro_text | sim_firmware) echo 4096 ;;
    replies | settings) echo 16384 ;;
    *) echo 8192 ;;
  esac
}

targets=${FUZZ_TARGETS:-$(ls tests/fuzz/fuzz_*.cpp | sed 's|.*/fuzz_||; s|\.cpp$||')}
failed=()
for name in $targets; do
  exe="$BUILD/fuzz_$name"
  if [ ! -x "$exe" ]; then
    echo "fuzz: no target \"$name\"" >&2
    exit 2
  fi
  corpus="$BUILD/corpus/$name"
  findings="$BUILD/findings/$name"
  mkdir -p "$corpus" "$findings" "$BUILD/logs"
  # The repository's seeds are copied in, never written to.
  cp -n tests/fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
  dict=()
  if [ -f "tests/fuzz/$name.dict" ]; then
    dict=(-dict="$ROOT/tests/fuzz/$name.dict")
  fi
  log="$BUILD/logs/$name.log"
  echo "== fuzz_$name for ${SECONDS_EACH}s (log: $log)"
  rc=0
  # shellcheck disable=SC2086
  nice -n "${FUZZ_NICE:-10}" "$exe" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -timeout=10 \
    -max_len="$(max_len "$name")" -print_final_stats=1 -artifact_prefix="$findings/" "${dict[@]}" \
    ${FUZZ_ARGS:-} "$corpus" >"$log" 2>&1 || rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | awk '{s += $2} END {print s + 0}')
  found=$(find "$findings" -type f | wc -l)
  echo "   $runs executions, $found findings in $findings"
  if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed+=("$name")
    grep -m 5 -E 'ERROR|runtime error|SUMMARY' "$log" || true
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: findings in ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: no findings"
