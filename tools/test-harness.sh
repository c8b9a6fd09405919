#!/usr/bin/env bash
# The test harness's own test: every shared function of tools/checks.sh
# that decides what passed, on known input and known failures. A harness
# that miscounts turns every other stage green, so it runs among the first
# checks of the test command; and run_stages, its one ctest call, on
# stand-in stages. Also the hand-run tools/check-fresh-root.sh, which
# deletes folders: only its own. A few seconds; needs bash, coreutils and
# cmake.
#
# Each function runs in a subshell with counters of its own; what it
# printed, its counters and its status are compared with what they must be.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A file with the given lines.
lines() {
  local file=$work/$1
  shift
  printf '%s\n' "$@" >"$file"
  echo "$file"
}
# split_lines NAME TEXT: the same, the lines given as one TEXT separated by
# ";", as the case tables write them.
split_lines() {
  local parts
  IFS=';' read -ra parts <<<"$2"
  lines "$1" "${parts[@]}"
}

# --- pass, fail, check -------------------------------------------------------------
got=$(
  passed=2 failed=1
  pass "one"
  fail "two"
  check "same" x x
  check "differs" x y
  echo "counters $passed $failed"
)
check "pass, fail and check: their lines, the difference shown, the counters" "ok    one
FAIL  two
ok    same
FAIL  differs:
      1c1
      < x
      ---
      > y
counters 4 3" "$got"

# --- add_summary -----------------------------------------------------------------------
# NAME|counters before|log lines (separated by ;)|counters after and status
summary_cases=(
  "x|0 0|x: 281 passed, 0 failed|281 0 0"
  "x|0 0|ok    a;FAIL  b;x: 280 passed, 1 failed|280 1 0"
  "x|5 2|x: 3 passed, 4 failed|8 6 0"
  "x|0 0|x: 1 passed, 1 failed;x: 7 passed, 0 failed|7 0 0"
  "arm|0 0|arm64: 5 passed, 0 failed;arm: 9 passed, 1 failed;armhf: 4 passed, 1 failed|9 1 0"
  "front-end match|1 0|front-end match: 10 passed, 0 failed|11 0 0"
  "x|0 0|xx: 5 passed, 0 failed|0 1 1"
  "x|0 0|y: 9 passed, 0 failed|0 1 1"
  "x|0 0|x: 3 passed, 0 failed (most of them)|0 1 1"
  "x|3 0||3 1 1"
  "ctest|0 0|95% tests passed, 2 tests failed out of 40|38 2 0"
  "ctest|1 1|100% tests passed, 0 tests failed out of 1|2 1 0"
  "ctest|0 0|x: 3 passed, 0 failed|0 1 1"
)
for c in "${summary_cases[@]}"; do
  IFS='|' read -r name before text want <<<"$c"
  log=$(split_lines summary.log "$text")
  got=$(
    read -r passed failed <<<"$before"
    add_summary "$log" "$name" >/dev/null
    rc=$?
    echo "$passed $failed $rc"
  )
  check "add_summary $name from {$text}, counters $before before: counters and status" "$want" "$got"
done
# The message for a stage that printed no summary.
got=$(add_summary "$(lines empty.log "")" "web")
check "add_summary: a stage without its line is named" "FAIL  web ended without its summary line" "$got"

# --- logged_check: a program's counts and its status --------------------------------
# what|the program's shell text|counters after
logged_cases=(
  "a clean run|echo 'x: 3 passed, 0 failed'|3 0"
  "its failures counted once, with a failing status|echo 'x: 2 passed, 1 failed'; exit 1|2 1"
  "a failing status its counts do not show|echo 'x: 3 passed, 0 failed'; exit 3|3 1"
  "a run cut by timeout after its summary|echo 'x: 3 passed, 0 failed'; exit 124|3 1"
  "no summary, status 0|echo 'ok    y'|0 1"
)
for c in "${logged_cases[@]}"; do
  IFS='|' read -r what program want <<<"$c"
  got=$(
    passed=0 failed=0
    logged_check x "$work/logged.log" sh -c "$program" >/dev/null
    echo "$passed $failed"
  )
  check "logged_check on $what: the counters" "$want" "$got"
done
check "logged_check: the program's output kept in its log" "ok    y" "$(cat "$work/logged.log")"

# --- finish ------------------------------------------------------------------------------
for c in "3 0|0" "3 2|1" "0 0|0"; do
  IFS='|' read -r counts want_rc <<<"$c"
  out=$(
    read -r passed failed <<<"$counts"
    finish "some stage"
  )
  rc=$?
  check "finish with counters $counts: its summary line, status $want_rc" \
    "some stage: ${counts% *} passed, ${counts#* } failed|$want_rc" "$(echo "$out" | tail -1)|$rc"
done

# --- skip_stage, skip_part and the CI rule -------------------------------------------
# CI's value|skip_stage's last line and status|skip_part's counters
skip_cases=(
  "true|x: 0 passed, 1 failed 1|0 1"
  "|x: 0 passed, 0 failed 77|0 0"
  "false|x: 0 passed, 0 failed 77|0 0"
)
for c in "${skip_cases[@]}"; do
  IFS='|' read -r ci want_stage want_part <<<"$c"
  out=$(
    if [ -n "$ci" ]; then export CI=$ci; else unset CI; fi
    skip_stage x "no tools"
  )
  rc=$?
  check "skip_stage under CI='$ci': the summary line and status" "$want_stage" "$(echo "$out" | tail -1) $rc"
  got=$(
    if [ -n "$ci" ]; then export CI=$ci; else unset CI; fi
    passed=0 failed=0
    skip_part "a part" "no tools" >/dev/null
    echo "$passed $failed"
  )
  check "skip_part under CI='$ci': the counters" "$want_part" "$got"
done

# --- check_bench ----------------------------------------------------------------------------
positions=$(grep '^position ' "$bench_expected")
crlf_bench=$(printf '%s\n' "$positions" "$BENCH_NODES nodes 2000000 nps" | sed 's/$/\r/')
# what|the bench text|counters after
bench_cases=(
  "the known bench|$positions
$BENCH_NODES nodes 2000000 nps|2 0"
  "the known bench with CR LF line ends|$crlf_bench|2 0"
  "a total one node more|$positions
$((BENCH_NODES + 1)) nodes 2000000 nps|1 1"
  "no total|$positions|1 1"
  "one position's count changed|$(echo "$positions" | sed '3s/ [0-9]* nodes/ 1 nodes/')
$BENCH_NODES nodes 2000000 nps|1 1"
  "one position missing|$(echo "$positions" | sed '$d')
$BENCH_NODES nodes 2000000 nps|1 1"
  "nothing||0 2"
)
for c in "${bench_cases[@]}"; do
  what=${c%%|*}
  rest=${c#*|}
  text=${rest%|*}
  want=${rest##*|}
  got=$(
    passed=0 failed=0
    check_bench bench "$text" >/dev/null
    echo "$passed $failed"
  )
  check "check_bench on $what: passes and failures" "$want" "$got"
done
check "check_bench: the known count is bench.expected's total" "$BENCH_NODES nodes" "$(tail -1 "$bench_expected")"

# --- run_stages: a stage's exit status is the run's --------------------------------------
# A tiny CTest project of stand-in stages, defined as cmake/stages.cmake
# defines the real ones: one that counts no failure but ends with status 3,
# run beside a slower one that passes; one that passes; one that skips; one
# that leaves a folder in its temporary folder, which must not stay behind;
# a setup that fails by its status alone, whose stage must not count as run;
# two that share a file and a clocked one of them, which must take turns.
if command -v cmake >/dev/null 2>&1 && command -v ctest >/dev/null 2>&1; then
  stages=$work/stages
  mkdir -p "$stages"
  cat >"$stages/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.16)
project(stand_ins NONE)
enable_testing()
set(OSTREL_STAGE_FUNCTION_ONLY ON)
include("$root/cmake/stages.cmake")
ostrel_stage(bad-exit LABELS b TIMEOUT 60 COMMAND sh -c "echo 'bad: 2 passed, 0 failed'; exit 3")
ostrel_stage(slow LABELS a TIMEOUT 60 COMMAND sh -c "sleep 1; echo 'slow: 1 passed, 0 failed'")
ostrel_stage(good LABELS a TIMEOUT 60 COMMAND sh -c "echo 'good: 1 passed, 0 failed'")
ostrel_stage(skipped LABELS a TIMEOUT 60 COMMAND sh -c "echo 'skipped: 0 passed, 0 failed'; exit 77")
ostrel_stage(litter LABELS a TIMEOUT 60 COMMAND sh -c "mkdir \$TMPDIR/litter && echo 'litter: 1 passed, 0 failed'")
ostrel_stage(setup LABELS c TIMEOUT 60 FIXTURES_SETUP built COMMAND sh -c "echo 'setup: 1 passed, 0 failed'; exit 2")
ostrel_stage(needs-setup LABELS c TIMEOUT 60 FIXTURES_REQUIRED built COMMAND sh -c "echo 'needs-setup: 1 passed, 0 failed'")
ostrel_stage(shares LABELS l TIMEOUT 60 LOCKS file COMMAND sh -c "mkdir $work/held && sleep 1 && rmdir $work/held")
ostrel_stage(shares-clocked LABELS l TIMEOUT 60 CLOCKED LOCKS file
  COMMAND sh -c "mkdir $work/held && sleep 1 && rmdir $work/held")
EOF
  cmake -S "$stages" -B "$stages/build" >"$work/stages.log" 2>&1 || cat "$work/stages.log"
  # what|ctest's arguments|the status, the summary, the stages that did not pass, what
  # was left in the temporary folder
  while IFS='|' read -r what args want; do
    got=$(
      # shellcheck disable=SC2030 # for run_stages in this subshell only
      jobs=2
      mkdir -p "$work/tmp"
      # shellcheck disable=SC2086 # the arguments are words
      out=$(TMPDIR=$work/tmp run_stages "$stages/build" $args 2>&1)
      echo "$?|$(echo "$out" | grep -E '^[0-9]+% tests passed')|$(echo "$out" |
        sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (\(.*\))$/\1 \2/p' | sort | tr '\n' ' ')|$(ls -A "$work/tmp")"
    )
    check "run_stages, $what" "$want" "$got"
  done <<EOF
all stages, one failing by its status alone beside another|-j 2|8|67% tests passed, 3 tests failed out of 9|bad-exit Failed needs-setup Not Run setup Failed skipped Skipped |
the label of the passing stages|-L a|0|100% tests passed, 0 tests failed out of 4|skipped Skipped |
a setup failing by its status alone: its stage not run, the run failed|-L c|8|0% tests passed, 2 tests failed out of 2|needs-setup Not Run setup Failed |
two stages that share a file, one of them clocked, with room for both at once|-L l -j 2|0|100% tests passed, 0 tests failed out of 2||
EOF
else
  skip_part "run_stages" "cmake is not installed"
fi

# --- fuzz_verdict: one fuzz target's result ------------------------------------------------
done_line=$'#2097152\tDONE   cov: 1843 ft: 9123 corp: 812/52Kb lim: 4096 exec/s: 34952 rss: 410Mb'
# what|status|log lines (;)|result and counters after
fuzz_cases=(
  "a clean run|0|INFO: Seed: 1;$done_line;Done 2097152 runs in 60 second(s)|ok 1 0"
  "a crash|1|INFO: Seed: 1;==4242== ERROR: libFuzzer: deadly signal;SUMMARY: libFuzzer: deadly signal|FAILED (exit 1) 0 1"
  "a broken check|1|check failed: the move does not parse back;==4242== ERROR: libFuzzer: deadly signal|FAILED (exit 1) 0 1"
  "a leak found after the end|1|$done_line;==4242==ERROR: LeakSanitizer: detected memory leaks|FAILED (exit 1) 0 1"
  "a run killed after its end|137|$done_line|FAILED (exit 137) 0 1"
  "a report with status 0|0|$done_line;==4242==ERROR: AddressSanitizer: heap-buffer-overflow|FAILED (exit 0) 0 1"
  "a hang ended by timeout|124|INFO: Seed: 1;#1024\tpulse  cov: 10|FAILED (exit 124) 0 1"
  "no end at all|0|INFO: Seed: 1|FAILED (exit 0) 0 1"
  "a target that never started|127|timeout: failed to run command|FAILED (exit 127) 0 1"
)
for c in "${fuzz_cases[@]}"; do
  IFS='|' read -r what rc text want <<<"$c"
  log=$(split_lines fuzz.log "$text")
  got=$(
    passed=0 failed=0
    fuzz_verdict "$log" "$rc"
    echo "$result $passed $failed"
  )
  check "fuzz_verdict on $what: the result and the counters" "$want" "$got"
done

# --- Packages, captures, progress -------------------------------------------------------------
check "stage_packages fuzz build: the packages of both" "clang libclang-rt-dev
make util-linux" "$(stage_packages fuzz build)"
check "stage_packages on no such stage: says so" "stage_packages: no stage nothing" \
  "$(stage_packages nothing 2>&1)"
if command -v dpkg-query >/dev/null 2>&1; then
  package_present bash && pass "package_present: bash is installed" || fail "package_present: bash not found"
  package_present no-such-package-ostrel && fail "package_present: a package that does not exist" ||
    pass "package_present: a package that does not exist is not there"
fi
check "capped 1000 on an endless talker: 1000 bytes, and the talker ends" "1000" \
  "$(timeout 10 yes | capped 1000 | wc -c)"
# check_explain: an engine that never stops talking is cut at the cap and
# fails at once instead of filling the memory; what an emulator says about
# itself on the error stream (wine does, at exit, now and then) is not the
# engine's output; other text on the output is.
printf '#!/bin/sh\ncat >/dev/null\necho "the same text"\n' >"$work/quiet-engine"
printf '#!/bin/sh\n"%s"\necho "wine client error:104: sendmsg" >&2\n' "$work/quiet-engine" >"$work/wine-noise"
printf '#!/bin/sh\n"%s"\necho "a stray line"\n' "$work/quiet-engine" >"$work/stray-line"
chmod +x "$work/quiet-engine" "$work/wine-noise" "$work/stray-line"
while IFS='|' read -r what want engine; do
  got=$(
    passed=0 failed=0
    # shellcheck disable=SC2086 # the engine's command is words
    check_explain "$what" "$work/quiet-engine" $engine >/dev/null
    echo "$passed $failed"
  )
  check "check_explain, $what" "$want" "$got"
done <<EOF
an engine that talks without end: one failure, and it ends|0 1|yes an-endless-line
the same text: one pass|1 0|$work/quiet-engine
the same text and wine's own line on the error stream: one pass|1 0|$work/wine-noise
the same text and a stray line on the output: one failure|0 1|$work/stray-line
EOF
check "capped: a short text passes whole" "short text" "$(echo "short text" | capped)"
sleep 0.2 &
quick=$!
sleep 3 &
slow=$!
wait_ticking 2 "$quick"
check "wait_ticking: a process that ends in time" 0 "$?"
wait_ticking 1 "$quick" "$slow"
check "wait_ticking: one of two still running" 1 "$?"
kill "$slow" 2>/dev/null
wait "$slow" 2>/dev/null
(exit 3) &
wait_progress "a stand-in" "$!"
check "wait_progress: the process's exit status" 3 "$?"
got=$(with_progress "a stand-in" sh -c 'sleep 0.1; echo done')
check "with_progress: a quick command runs without a progress line" "done" "$got"
out=$(apt_progress "$(lines apt.log "Get:1 http://deb.debian.org bookworm InRelease" \
  "0 upgraded, 12 newly installed, 0 to remove and 0 not upgraded." "Get:7 http://x y z" \
  "Unpacking a (1) ..." "Unpacking b (1) ..." "Setting up a (1) ...")")
check "apt_progress: archives, unpacked and set up, of the total" \
  "7 archives fetched, 2 of 12 packages unpacked, 1 set up" "$out"

# --- tools/check-fresh-root.sh: it removes only what it made ---------------------------
# A stand-in debootstrap that writes into the root and fails, as a broken
# mirror does half way; and Debian's own against a mirror no one answers.
fresh_root() {
  OSTREL_FRESH_CACHE=$work/cache OSTREL_FRESH_MIRROR=$1 PATH=$2 timeout 120 bash "$root/tools/check-fresh-root.sh" --no-tests "$3" \
    >"$work/fresh.out" 2>&1
}
if [ "$(id -u)" != 0 ]; then
  skip_part "tools/check-fresh-root.sh's folder checks" "they run as root only, as the script does"
else
  mkdir -p "$work/stub" "$work/fresh"
  # Its target is the last but one argument, after the options and the suite.
  printf '#!/bin/sh\nshift $(($# - 2))\nmkdir -p "$1/etc" && echo partial >"$1/etc/os-release"\nexit 1\n' >"$work/stub/debootstrap"
  chmod +x "$work/stub/debootstrap"
  stub_path=$work/stub:$PATH
  echo "an old file" >"$work/fresh/keep.txt"
  fresh_root http://127.0.0.1:9/debian "$stub_path" "$work/fresh"
  check "check-fresh-root.sh on a folder that holds a file: refused, the file left" \
    "1|an old file|keep.txt" "$?|$(cat "$work/fresh/keep.txt")|$(ls -A "$work/fresh" | tr '\n' ' ' | sed 's/ $//')"
  rm -f "$work/fresh/keep.txt"
  fresh_root http://127.0.0.1:9/debian "$stub_path" "$work/fresh"
  check "check-fresh-root.sh on an empty folder, debootstrap failing: the folder there and empty" \
    "1|yes|" "$?|$([ -d "$work/fresh" ] && echo yes)|$(ls -A "$work/fresh")"
  fresh_root http://127.0.0.1:9/debian "$stub_path" "$work/new root"
  check "check-fresh-root.sh on a new folder, debootstrap failing: the folder removed" \
    "1|no" "$?|$([ -e "$work/new root" ] && echo yes || echo no)"
  if command -v debootstrap >/dev/null 2>&1; then
    t=$(now)
    fresh_root http://127.0.0.1:9/debian "$PATH" "$work/fresh"
    check "check-fresh-root.sh, Debian's debootstrap, a mirror no one answers: fails, the empty folder left" \
      "1|yes|" "$?|$([ -d "$work/fresh" ] && echo yes)|$(ls -A "$work/fresh")"
    echo "   (debootstrap gave up after $(since "$t"))"
  else
    echo "   (debootstrap is not installed: its own failure is not tried, the stand-in's is)"
  fi
  rm -f "$work"/*.debootstrap.log
fi

finish harness
