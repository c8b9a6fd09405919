#!/usr/bin/env bash
# Builds the libFuzzer targets in tests/fuzz with clang (-DOSTREL_FUZZ=ON,
# build-fuzz/) and runs each for a bounded time, the three side by side:
#   session  the command loop, line by line through the engine's dispatch;
#   fen      the FEN reader on its own;
#   move     the move reader, on positions picked by the input's first byte.
# Seeds: tests/fuzz/corpus/<target>, every FEN of tests/data for the fen
# target; new inputs are kept in build-fuzz/corpus/<target> between runs.
# Any crash, leak, sanitizer report, broken check or timeout fails the run;
# the input is left in build-fuzz/artifacts/, to be kept in
# tests/fuzz/regressions/<target>/ once the fault is mended (the ordinary
# test programs replay that folder on every run).
# As root it installs clang and the libFuzzer runtime when they are
# missing; without them it skips (a failure under CI=true).
#
# Environment: OSTREL_FUZZ_SECONDS (default 60) per target,
# OSTREL_FUZZ_BUILD (default build-fuzz), OSTREL_JOBS the parallelism of
# the build.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/checks.sh"
build=${OSTREL_FUZZ_BUILD:-$root/build-fuzz}
seconds=${OSTREL_FUZZ_SECONDS:-60}
targets=(session fen move)
# shellcheck disable=SC2054 # one option, its sanitizers apart by commas
fuzz_flags=(-fsanitize=fuzzer,address,undefined)

# clang++ that can link a libFuzzer program with both sanitizers.
can_fuzz() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local dir
  dir=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$dir/probe.cpp"
  clang++ "${fuzz_flags[@]}" "$dir/probe.cpp" -o "$dir/probe" >/dev/null 2>&1
  local ok=$?
  rm -rf "$dir"
  return $ok
}

need_stage fuzz || skip_stage fuzzing "clang or libclang-rt-dev cannot be installed here"
can_fuzz || skip_stage fuzzing "clang++ cannot link a program with -fsanitize=fuzzer,address,undefined"

echo "== building the fuzz targets with $(clang++ --version | head -1) in $build"
if ! { CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_FUZZ=ON \
  -DOSTREL_TESTS=OFF >"$build.configure.log" 2>&1 &&
  : >"$build.build.log" &&
  with_progress "building the fuzz targets" logged "$build.build.log" \
    cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"; }; then
  cat "$build.configure.log" "$build.build.log" 2>/dev/null | tail -30
  fail "the fuzz targets' build"
  finish fuzzing
fi
rm -f "$build.configure.log" "$build.build.log"

# The test data's FENs as seeds of the fen target, one file each.
suite_seeds=$build/seeds/fen
rm -rf "$suite_seeds"
mkdir -p "$suite_seeds"
n=0
for epd in "$root"/tests/data/*.epd; do
  while IFS= read -r line; do
    n=$((n + 1))
    printf '%s' "${line%% ;*}" >"$suite_seeds/suite_$n"
  done <"$epd"
done

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/artifacts" "$build/logs"
echo "== fuzzing ${targets[*]} for $seconds s each, side by side"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  seeds=("$root/tests/fuzz/corpus/$t")
  [ "$t" = fen ] && seeds+=("$suite_seeds")
  # A hang that the per-input timeout misses still ends the run.
  timeout $((seconds + 120)) "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 \
    -max_len=4096 -rss_limit_mb=2048 -print_final_stats=1 -dict="$root/tests/fuzz/uci.dict" \
    -artifact_prefix="$build/artifacts/$t-" "$build/corpus/$t" "${seeds[@]}" >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done

# The statuses stay for "wait" below.
t=$(now)
while ! wait_ticking 20 "${pids[@]}"; do
  echo "   ... fuzzing, $(since "$t") of about $seconds s"
done
results=()
printf '%-8s %11s %8s %11s %7s %11s %8s  %s\n' target executions "exec/s" "edges" features corpus slowest result
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  log=$build/logs/$t.log
  wait "${pids[$i]}"
  rc=$?
  stat_of() { grep -E "^stat::$1:" "$log" | awk '{print $2}' | tail -1; }
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1)
  cov=$(echo "$done_line" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
  ft=$(echo "$done_line" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
  corp=$(echo "$done_line" | sed -n 's/.* corp: \([0-9]*\/[0-9a-zA-Z]*\).*/\1/p')
  edges=$(sed -n 's/^INFO: Loaded 1 modules *(\([0-9]*\) inline 8-bit counters.*/\1/p' "$log" | head -1)
  fuzz_verdict "$log" "$rc"
  results[$i]=$result
  printf '%-8s %11s %8s %11s %7s %11s %8s  %s\n' "$t" "$(stat_of number_of_executed_units)" \
    "$(stat_of average_exec_per_sec)" "${cov:--}/${edges:--}" "${ft:--}" "${corp:--}" \
    "$(stat_of slowest_unit_time_sec) s" "$result"
done

for i in "${!targets[@]}"; do
  t=${targets[$i]}
  log=$build/logs/$t.log
  if [ "${results[$i]}" != ok ]; then
    echo
    echo "--- $t: the report in $log"
    # From the first line of the report on, without the shadow-memory map.
    awk '/ERROR: |check failed|ALARM|deadly signal|fuzz target exited/ { on = 1 }
      /^Shadow bytes around/ { on = 0 } on && n < 40 { print; n++ }' "$log"
    grep -E 'Test unit written|^MS: ' "$log" | tail -2
    ls "$build/artifacts/$t-"* 2>/dev/null | sed 's/^/    kept input: /'
    echo "    once mended, copy the input to tests/fuzz/regressions/$t/ (see its README)"
  fi
done

finish fuzzing
