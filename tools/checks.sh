# shellcheck shell=bash
# Shared by the test stages in tools/ and by tools/test-all.sh (sourced, not
# run):
#   pass, fail, check       the counters behind a stage's summary line;
#   now, since              a clock for the timings shown;
#   jobs                    the parallelism for builds and tests: OSTREL_JOBS,
#                           by default the number of cores;
#   need_packages           installs missing Debian packages, or says how;
#   stage_packages          the packages each stage needs, in one place,
#   need_stage              and need_packages on them;
#   skip_stage, skip_part   a stage, or a part of one, that cannot run: under
#                           CI=true that is a failure, so green means all ran;
#   add_summary             adds a sub-test's summary line to the counters;
#   logged_check            a sub-test's program run, its summary and status;
#   run_stages              ctest over a build's tests and stages;
#   fuzz_verdict            one fuzz target's result from its log;
#   finish                  prints the summary line and ends the stage;
#   capped, output_of       an engine's output, cut at a size, apart from
#                           what its emulator says on the error stream;
#   web_packages, js_style_check  the page's npm packages; its JavaScript
#                           formatted (prettier) and linted (eslint);
#   BENCH_NODES, check_bench  the search's known fingerprint.
# Each stage ends with the line "<name>: N passed, M failed" and passes or
# fails by its exit status, as a CTest test (cmake/stages.cmake).
checks_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
passed=0
failed=0
pass() {
  passed=$((passed + 1))
  echo "ok    $*"
}
fail() {
  failed=$((failed + 1))
  echo "FAIL  $*"
}
# check "what" "expected" "got": passes when the two texts are the same,
# otherwise shows how they differ.
check() {
  if [ "$2" = "$3" ]; then
    pass "$1"
  else
    fail "$1:"
    diff <(echo "$2") <(echo "$3") | sed 's/^/      /'
  fi
}

now() { date +%s.%N; }
# The time since a reading of now, in seconds with one decimal.
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f s", b - a }'; }
t_stage=$(now)

# shellcheck disable=SC2034 # for the scripts that source this one
jobs=${OSTREL_JOBS:-$(nproc 2>/dev/null || echo 2)}

# --- Packages -------------------------------------------------------------------
# stage_packages NAME...: the Debian packages the named stages need.
stage_packages() {
  local name
  for name in "$@"; do
    case $name in
      core) echo cmake make g++ libgtest-dev clang-format git ;;
      lint) echo clang-format shellcheck nodejs npm ;;
      build) echo make util-linux ;;
      windows) stage_packages win32 win64 ;;
      win32) echo g++-mingw-w64-i686 wine wine32:i386 xboard polyglot xvfb phalanx ;;
      win64) echo g++-mingw-w64-x86-64 wine wine64 ;;
      web) echo emscripten nodejs npm chromium clang libclang-rt-dev node-cjs-module-lexer node-undici node-busboy parallel ;;
      install) echo lintian man-db groff-base dpkg-dev file ;;
      frontend) echo xboard polyglot xvfb ;;
      fuzz) echo clang libclang-rt-dev ;;
      arm) echo qemu-user g++-aarch64-linux-gnu g++-arm-linux-gnueabihf cmake make file googletest dpkg-dev lintian \
        libstdc++6:arm64 libstdc++6:armhf ;;
      *) echo "stage_packages: no stage $name" >&2 ;;
    esac
  done
}

# package_present PKG[:ARCH]: installed, or provided by an installed package
# (NodeSource's nodejs provides npm, and Debian's npm would conflict with it).
package_present() {
  local status
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null)
  [ "${status:0:2}" = ii ] && return 0
  case $1 in *:*) return 1 ;; esac
  dpkg-query -W -f='${db:Status-Abbrev}|${Provides}\n' 2>/dev/null | awk -F'|' -v p="$1" '
    $1 ~ /^ii/ { n = split($2, a, /, */); for (i = 1; i <= n; i++) { sub(/ .*/, "", a[i]); if (a[i] == p) found = 1 } }
    END { exit !found }'
}

# need_packages PKG...: installs the Debian packages that are missing. As
# root: "apt-get update" once per run (OSTREL_APT_UPDATED=1 says it was
# done), then one "apt-get install". Otherwise it prints one command line
# that does it all, each architecture and package named once, to be run
# with sudo or as root (sh -c, so every step runs as root), and returns 1.
need_packages() {
  local missing=() foreign=() p arch
  command -v dpkg-query >/dev/null 2>&1 || {
    echo "needs the Debian packages $* (no dpkg here to check for them)"
    return 1
  }
  for p in "$@"; do
    case " ${missing[*]} " in *" $p "*) continue ;; esac
    package_present "$p" && continue
    missing+=("$p")
    case $p in *:*) ;; *) continue ;; esac
    arch=${p#*:}
    case " ${foreign[*]} " in *" $arch "*) continue ;; esac
    [ "$arch" = "$(dpkg --print-architecture)" ] || dpkg --print-foreign-architectures | grep -qx "$arch" ||
      foreign+=("$arch")
  done
  [ "${#missing[@]}" = 0 ] && return 0
  local line=
  for arch in "${foreign[@]}"; do line+="dpkg --add-architecture $arch && "; done
  line+="apt-get update && apt-get install -y ${missing[*]}"
  if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null 2>&1; then
    echo "missing Debian packages: ${missing[*]}"
    echo "install them with this line (as root, the same without \"sudo\"), then run again:"
    echo "  sudo sh -c '$line'"
    return 1
  fi
  local t log
  t=$(now)
  log=$(mktemp /tmp/ostrel-apt.XXXXXX)
  echo "== installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  for arch in "${foreign[@]}"; do
    dpkg --add-architecture "$arch"
    OSTREL_APT_UPDATED=
  done
  # Other work on the machine may hold the package lock for a while.
  local apt=(apt-get -y -q -o DPkg::Lock::Timeout=600)
  if { [ "${OSTREL_APT_UPDATED:-}" = 1 ] || apt_with_progress "$log" update "${apt[@]}" update; } &&
    apt_with_progress "$log" install "${apt[@]}" install "${missing[@]}"; then
    export OSTREL_APT_UPDATED=1
    rm -f "$log"
    # The downloaded archives (over a gigabyte for the whole test command).
    apt-get clean
    echo "   installed in $(since "$t")"
  else
    tail -5 "$log"
    echo "   the installation failed (all of it in $log); by hand: $line"
    return 1
  fi
  for p in "${missing[@]}"; do
    package_present "$p" || {
      echo "   $p is still not installed"
      return 1
    }
  done
}

# apt_with_progress LOG WHAT COMMAND...: runs COMMAND with its output added
# to LOG and, while it runs, a line every 20 s on how far it is: an
# installation of a thousand packages takes minutes.
apt_with_progress() {
  local log=$1 what=$2 pid t
  shift 2
  t=$(now)
  "$@" >>"$log" 2>&1 &
  pid=$!
  while ! wait_ticking 20 "$pid"; do
    echo "   apt-get $what, $(since "$t"): $(apt_progress "$log")"
  done
  wait "$pid"
}
# apt_progress LOG: how far apt-get's log has come.
apt_progress() {
  awk '
    /^Get:[0-9]+ / { sub(/^Get:/, "", $1); if ($1 + 0 > got) got = $1 + 0 }
    /^Hit:[0-9]+ / { hit++ }
    / newly installed, / { total = $3 }
    /^Setting up / { set++ }
    /^Unpacking / { unpacked++ }
    /waiting for|Waiting for/ { lock = 1 }
    END {
      if (total) printf "%d archives fetched, %d of %d packages unpacked, %d set up", got, unpacked, total, set
      else if (got || hit) printf "%d package lists read", got + hit
      else if (lock) printf "waiting for the package lock"
      else printf "starting"
    }' "$1"
}

# --- Progress ----------------------------------------------------------------------
# wait_ticking SECONDS PID...: returns 0 as soon as none of the processes
# runs, 1 when they still run SECONDS later. Leaves their exit status for
# "wait".
wait_ticking() {
  local i pid end=$(($1 * 10))
  shift
  for ((i = 0; i <= end; i++)); do
    for pid in "$@"; do
      kill -0 "$pid" 2>/dev/null && {
        sleep 0.1
        continue 2
      }
    done
    return 0
  done
  return 1
}
# Every step that can take longer than about 20 s says what it waits for
# while it waits.
# wait_progress WHAT PID...: waits for the processes, "... WHAT, 40.1 s" every
# 20 s while any runs; the status is that of the last one.
wait_progress() {
  # shellcheck disable=SC2034 # read by the report below
  local progress_what=$1 progress_start
  # shellcheck disable=SC2034
  progress_start=$(now)
  shift
  wait_reporting 'echo "$progress_what, $(since "$progress_start")"' "$@"
}
# wait_reporting COMMAND PID...: the same, the line being "... " and what the
# shell command COMMAND prints at the time (how far the work is).
wait_reporting() {
  local report=$1 pid rc=0
  shift
  while ! wait_ticking 20 "$@"; do
    echo "   ... $(eval "$report")"
  done
  for pid in "$@"; do
    wait "$pid"
    rc=$?
  done
  return $rc
}
# with_progress WHAT COMMAND...: runs COMMAND, "... WHAT, 20.0 s" every 20 s
# while it runs. COMMAND runs in a subshell: it may not count passes or
# failures.
with_progress() {
  local what=$1
  shift
  "$@" &
  wait_progress "$what" "$!"
}

# logged LOG COMMAND...: COMMAND with its output added to LOG; with
# with_progress, a long quiet step: with_progress "the build" logged LOG make.
logged() {
  local log=$1
  shift
  "$@" >>"$log" 2>&1
}

# need_stage NAME...: need_packages for the packages of the named stages.
need_stage() {
  # shellcheck disable=SC2046 # one word a package
  need_packages $(stage_packages "$@")
}

# --- Skips and summaries ----------------------------------------------------------
# skip_stage NAME WHY: the whole stage cannot run. Outside CI it ends the
# stage with nothing counted and status 77, which CTest shows as skipped;
# under CI=true it ends it with a failure.
skip_stage() {
  echo "$1 tests skipped: $2"
  if [ "${CI:-}" = true ]; then
    echo "(CI=true: a stage that cannot run fails the run)"
    echo "$1: 0 passed, 1 failed"
    exit 1
  fi
  echo "$1: 0 passed, 0 failed"
  exit 77
}

# skip_part WHAT WHY: a part of a stage cannot run; the rest goes on. Under
# CI=true it counts as a failure.
skip_part() {
  if [ "${CI:-}" = true ]; then
    fail "$1 skipped: $2 (CI=true: nothing may skip)"
  else
    echo "$1 skipped: $2"
  fi
}

# add_summary LOG NAME: adds the last "NAME: N passed, M failed" line of LOG
# to the counters (NAME ctest: ctest's "...% tests passed, M tests failed out
# of T" line). No such line is a failure.
add_summary() {
  local log=$1 name=$2 line counts
  if [ "$name" = ctest ]; then
    line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+$' "$log" | tail -1)
    counts=$(echo "$line" | awk '{ print $NF - $4, $4 }')
  else
    line=$(grep -E "^$name: [0-9]+ passed, [0-9]+ failed\$" "$log" | tail -1)
    counts=$(echo "${line#"$name: "}" | awk '{ print $1, $3 }')
  fi
  if [ -z "$line" ]; then
    fail "$name ended without its summary line"
    return 1
  fi
  passed=$((passed + ${counts% *}))
  failed=$((failed + ${counts#* }))
}

# logged_check NAME LOG COMMAND...: COMMAND's output shown and kept in LOG,
# its "NAME: N passed, M failed" line added to the counters, and a failing
# status that its own counts do not show counted as a failure.
logged_check() {
  local name=$1 log=$2 rc before=$failed
  shift 2
  "$@" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  add_summary "$log" "$name"
  [ "$rc" = 0 ] || [ "$failed" != "$before" ] || fail "$name: ended with status $rc"
}

# run_stages BUILD [CTEST-ARGS...]: the tests and stages of a build, by
# ctest with $jobs at a time; its status is the run's.
run_stages() {
  local dir=$1
  shift
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
}

# fuzz_verdict LOG STATUS: one fuzz target's run, from libFuzzer's log and
# its exit status: "ok" in $result and a pass when it ran to its end
# ("DONE") with status 0 and no report of a crash, a leak or a broken
# check; otherwise "FAILED (...)" and a failure.
fuzz_verdict() {
  local log=$1 rc=$2
  if [ "$rc" = 0 ] && grep -qE '^#[0-9]+[[:space:]]+DONE' "$log" &&
    ! grep -qE '^==[0-9]+== ?ERROR: |^SUMMARY: |^check failed' "$log"; then
    result=ok
    passed=$((passed + 1))
  else
    # shellcheck disable=SC2034 # for the caller
    result="FAILED (exit $rc)"
    failed=$((failed + 1))
  fi
}

# capped [BYTES]: standard input to standard output, cut after BYTES (1 MB
# unless given). Every capture of an engine's output goes through it, with
# a timeout on the engine: an engine that never stops talking must not fill
# the memory of the shell that reads it.
# shellcheck disable=SC2120 # the size is rarely given
capped() { head -c "${1:-1000000}"; }
# output_of ERRORS COMMAND...: what COMMAND writes, capped; its error stream,
# capped, goes to the file ERRORS. Wine and qemu report on themselves there
# (a "wine client error" line at exit, now and then), which is not the
# engine's output.
output_of() {
  local errors=$1
  shift
  { "$@" 2>&1 1>&3 | capped >"$errors"; } 3>&1 | capped
}
# capture_to FILE COMMAND...: COMMAND's output, both streams, capped, in
# FILE; with with_progress for a long one.
capture_to() {
  local file=$1
  shift
  "$@" 2>&1 | capped >"$file"
}

# finish NAME: the time the stage took and its summary line; exits 1 if
# anything failed.
finish() {
  echo "   $1 took $(since "$t_stage")"
  echo "$1: $passed passed, $failed failed"
  [ "$failed" = 0 ]
  exit
}

# --- The JavaScript's format and lint ----------------------------------------------
# web_packages: the page's npm packages, at the versions in
# web/package-lock.json, in web/node_modules (npm ci when they are not all
# there as the lock says). The formatter and the linter are among them.
web_packages() {
  (cd "$checks_root/web" && { npm ls >/dev/null 2>&1 || timeout 300 npm ci --no-audit --no-fund >npm-ci.log 2>&1 ||
    { tail -5 npm-ci.log; false; }; } && rm -f npm-ci.log)
}

# js_style_check [NODE]: the page's and the npm package's JavaScript is
# free of what eslint's recommended rules find (web/eslint.config.js), and
# laid out as prettier lays it out (.prettierrc.json); NODE runs both (node
# on the PATH unless given). A finding of the linter fails; a file laid out
# otherwise fails too, unless OSTREL_FORMAT_STRICT=0 (not under CI=true),
# as for the C++.
js_style_check() {
  local node=${1:-node} out rc files
  local modules=$checks_root/web/node_modules
  if [ ! -f "$modules/eslint/bin/eslint.js" ] || [ ! -f "$modules/prettier/bin/prettier.cjs" ]; then
    fail "the JavaScript's format and lint: eslint or prettier is not in web/node_modules (npm ci in web/ installs them)"
    return
  fi
  out=$(cd "$checks_root" && "$node" "$modules/eslint/bin/eslint.js" -c web/eslint.config.js web npm 2>&1)
  rc=$?
  if [ "$rc" = 0 ]; then
    pass "eslint ($("$node" "$modules/eslint/bin/eslint.js" --version), node $("$node" --version)): nothing found in web/ and npm/"
  else
    echo "$out" | head -60 | sed 's/^/      /'
    if [ "$rc" = 1 ] && echo "$out" | grep -q '^✖'; then
      fail "eslint: $(echo "$out" | grep '^✖' | tail -1 | sed 's/^✖ *//')"
    else
      fail "eslint did not run (status $rc)"
    fi
  fi
  # prettier --list-different names each file it would change.
  out=$(cd "$checks_root" && "$node" "$modules/prettier/bin/prettier.cjs" --list-different \
    'web/**/*.{js,mjs}' 'npm/**/*.{js,mjs,ts}' 2>&1)
  rc=$?
  if [ "$rc" = 0 ]; then
    pass "prettier: the JavaScript in web/ and npm/ is laid out as .prettierrc.json says"
    return
  fi
  if [ "$rc" != 1 ] || [ -z "$out" ]; then
    echo "$out" | head -20 | sed 's/^/      /'
    fail "prettier did not run (status $rc)"
    return
  fi
  files=$(echo "$out" | grep -c .)
  echo "not laid out as prettier does (web/node_modules/.bin/prettier --write FILE fixes it):"
  echo "$out" | head -40 | sed 's/^/  /'
  if [ "${OSTREL_FORMAT_STRICT:-1}" = 0 ] && [ "${CI:-}" != true ]; then
    echo "(reported only: OSTREL_FORMAT_STRICT=0)"
  else
    fail "prettier: $files files differ from its layout"
  fi
}

# --- The fingerprint ---------------------------------------------------------------
# bench's node total; tests/data/bench.expected holds its lines without the
# speeds.
BENCH_NODES=6572975
bench_expected=$checks_root/tests/data/bench.expected

# check_bench "what" BENCH-OUTPUT: the total is the known count and every
# position's line is the one in tests/data/bench.expected.
check_bench() {
  local out total
  out=$(printf '%s\n' "$2" | sed 's/\r$//')
  total=$(echo "$out" | awk 'NF { last = $0 } END { print last }' | awk '$2 == "nodes" { print $1 }')
  check "$1: bench total $BENCH_NODES nodes, the known count" "$BENCH_NODES" "$total"
  check "$1: bench position by position as tests/data/bench.expected" \
    "$(grep '^position ' "$bench_expected")" "$(echo "$out" | grep '^position ')"
}

# --- d and eval on another build ------------------------------------------------
# The diagram with its 64-bit key and the evaluation term by term must read
# the same on every build: 64-bit arithmetic and its printing on a 32-bit
# target are where a port goes wrong quietly.
explain_input='position startpos moves e2e4 e7e5 g1f3 b8c6
d
eval
position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -
d
eval
position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -
d
eval
'
# check_explain PROGRAM LINUX-ENGINE COMMAND...: d and eval from COMMAND (the
# engine, under its emulator or wine) read as from the Linux build's engine.
# Only what the engine writes is compared; the error stream is shown when the
# comparison fails.
check_explain() {
  local program=$1 linux=$2 t got errors
  shift 2
  t=$(now)
  echo "== $program: d and eval"
  [ -n "${linux_explain:-}" ] || linux_explain=$(printf '%s' "$explain_input" | timeout 60 "$linux" 2>&1 | capped)
  errors=$(mktemp)
  got=$(printf '%s' "$explain_input" | output_of "$errors" timeout 120 "$@" | sed 's/\r$//')
  if [ -z "$got" ]; then
    fail "$program: d and eval: no output from $program"
  else
    check "$program: d and eval: $(echo "$got" | wc -l) lines as the Linux build's" "$linux_explain" "$got"
  fi
  [ "$got" = "$linux_explain" ] || sed 's/^/      error stream: /' "$errors" | head -20
  rm -f "$errors"
  echo "   d and eval: $(since "$t")"
}
