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
#   finish                  prints the summary line and ends the stage;
#   BENCH_NODES, check_bench  the search's known fingerprint.
# Each stage ends with the line "<name>: N passed, M failed", which
# tools/test-all.sh adds to its totals.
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
      build) echo make util-linux ;;
      windows) stage_packages win32 win64 ;;
      win32) echo g++-mingw-w64-i686 wine wine32:i386 xboard polyglot xvfb phalanx ;;
      win64) echo g++-mingw-w64-x86-64 wine wine64 ;;
      web) echo emscripten nodejs npm chromium clang libclang-rt-dev ;;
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
  local apt=(apt-get -y -qq -o DPkg::Lock::Timeout=600)
  if { [ "${OSTREL_APT_UPDATED:-}" = 1 ] || "${apt[@]}" update; } >"$log" 2>&1 &&
    "${apt[@]}" install "${missing[@]}" >>"$log" 2>&1; then
    export OSTREL_APT_UPDATED=1
    rm -f "$log"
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

# need_stage NAME...: need_packages for the packages of the named stages.
need_stage() {
  # shellcheck disable=SC2046 # one word a package
  need_packages $(stage_packages "$@")
}

# --- Skips and summaries ----------------------------------------------------------
# skip_stage NAME WHY: the whole stage cannot run. Outside CI it ends the
# stage with nothing counted; under CI=true it ends it with a failure.
skip_stage() {
  echo "$1 tests skipped: $2"
  if [ "${CI:-}" = true ]; then
    echo "(CI=true: a stage that cannot run fails the run)"
    echo "$1: 0 passed, 1 failed"
    exit 1
  fi
  echo "$1: 0 passed, 0 failed"
  exit 0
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

# finish NAME: the time the stage took and its summary line; exits 1 if
# anything failed.
finish() {
  echo "   $1 took $(since "$t_stage")"
  echo "$1: $passed passed, $failed failed"
  [ "$failed" = 0 ]
  exit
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
check_explain() {
  local program=$1 linux=$2 t got
  shift 2
  t=$(now)
  echo "== $program: d and eval"
  [ -n "${linux_explain:-}" ] || linux_explain=$(printf '%s' "$explain_input" | timeout 60 "$linux" 2>&1)
  got=$(printf '%s' "$explain_input" | timeout 120 "$@" 2>&1 | sed 's/\r$//')
  if [ -z "$got" ]; then
    fail "$program: d and eval: no output from $program"
  else
    check "$program: d and eval: $(echo "$got" | wc -l) lines as the Linux build's" "$linux_explain" "$got"
  fi
  echo "   d and eval: $(since "$t")"
}
