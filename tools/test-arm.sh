#!/usr/bin/env bash
# Cross-builds the ARM Linux engines, 64-bit (arm64) and 32-bit (armhf),
# with Debian's cross compilers and runs each under qemu-user:
#   1. "bench": the known fingerprint, line for line as the Linux x86-64
#      build's;
#   2. "d" and "eval": the same text as the Linux x86-64 build;
#   3. perft of six published positions: the published counts;
#   4. a conversation over pipes (uci, isready, position, go depth, go with
#      a clock, stop during go infinite, quit): the same lines as the Linux
#      x86-64 build apart from times; on armhf also a Hash the 32-bit
#      address space cannot hold, which must shrink to the 1024 MB that fit;
#   5. the GoogleTest suite built for the target, but for the deep counts;
#   6. the .deb that cpack makes for the target: its files, its
#      architecture, its dependencies on the ARM libraries (multiarch), and
#      lintian;
#   7. "make" with the cross compiler: the root Makefile's default for that
#      processor builds a program with the same bench.
# About a minute and a half a build. Installs what is missing as
# root; without the cross compilers or qemu-user the stage skips (a failure
# under CI=true).
#
# Environment: OSTREL_ARM64_BUILD (default build-arm64), OSTREL_ARMHF_BUILD
# (default build-armhf), OSTREL_LINUX_BUILD (default build), the x86-64
# build compared against; OSTREL_JOBS.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/checks.sh"
linux_build=${OSTREL_LINUX_BUILD:-$root/build}
name=arm

# --- Tools -----------------------------------------------------------------------------
# The cross compilers and the emulator make the stage; the rest makes parts
# of it: Debian's GoogleTest sources (built here for each target), the ARM
# C and C++ libraries for dpkg-shlibdeps (multiarch), lintian.
have() { command -v "$1" >/dev/null 2>&1; }
have_tools() {
  have aarch64-linux-gnu-g++ && have arm-linux-gnueabihf-g++ && have qemu-aarch64 && have qemu-arm && have cmake
}
need_stage arm
have_tools || skip_stage "$name" "the cross compilers (g++-aarch64-linux-gnu, g++-arm-linux-gnueabihf) or \
qemu-user are not installed and cannot be installed here"

# The Linux x86-64 engine is the reference the ARM ones must match.
t=$(now)
linux_log=$(mktemp /tmp/ostrel-linux-build.XXXXXX)
[ -f "$linux_build/CMakeCache.txt" ] ||
  cmake -S "$root" -B "$linux_build" -DCMAKE_BUILD_TYPE=Release -DOSTREL_TESTS=OFF >"$linux_log" 2>&1
if with_progress "the Linux reference build" logged "$linux_log" cmake --build "$linux_build" --target ostrel -j "$jobs"; then
  rm -f "$linux_log"
else
  tail -20 "$linux_log"
  fail "the Linux build in $linux_build (see $linux_log)"
  finish "$name"
fi
linux=$linux_build/ostrel
echo "   Linux reference build: $(since "$t")"

# The bench text but for the speeds, the one field that may differ.
fingerprint() { sed -E 's/ [0-9]+ nps$//'; }
strip_clock() { sed -E 's/ time [0-9]+ / /; s/ nps -?[0-9]+ / /'; }
linux_bench=$(timeout 300 "$linux" bench 2>&1 | capped | fingerprint)

# --- Build ------------------------------------------------------------------------------
# build_gtest: GoogleTest from Debian's sources, built with the cross
# compiler and installed below the build folder (there is no GoogleTest
# package for a foreign architecture without adding it to the system).
build_gtest() {
  gtest_root=$build/googletest-root
  [ -f "$gtest_root/lib/cmake/GTest/GTestConfig.cmake" ] && return 0
  if [ ! -f /usr/src/googletest/CMakeLists.txt ]; then
    skip_part "$arch: GoogleTest" "its sources (package googletest) are not installed"
    return 1
  fi
  local t
  t=$(now)
  echo "== $arch: GoogleTest for $triple"
  if cmake -S /usr/src/googletest -B "$build/googletest" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$triple.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF >"$build/googletest.log" 2>&1 &&
    with_progress "$arch: building GoogleTest" logged "$build/googletest.log" \
      cmake --build "$build/googletest" -j "$jobs" &&
    cmake --install "$build/googletest" --prefix "$gtest_root" >>"$build/googletest.log" 2>&1; then
    echo "   built in $(since "$t")"
  else
    tail -20 "$build/googletest.log"
    fail "$arch: GoogleTest for $triple"
    return 1
  fi
}

build_arm() {
  local t tests=(-DOSTREL_TESTS=OFF)
  mkdir -p "$build"
  with_tests=0
  if build_gtest; then
    tests=(-DOSTREL_TESTS=ON -DCMAKE_FIND_ROOT_PATH="$gtest_root")
    with_tests=1
  fi
  t=$(now)
  echo "== $arch: building in $build"
  if ! cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$triple.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DOSTREL_WERROR=ON "${tests[@]}" >"$build/build.log" 2>&1 ||
    ! with_progress "$arch: the cross build" logged "$build/build.log" cmake --build "$build" -j "$jobs"; then
    tail -40 "$build/build.log"
    fail "$arch: the cross build"
    return 1
  fi
  echo "   built in $(since "$t")"
  local kind
  kind=$(file -b "$build/ostrel")
  case $kind in
    *"$elf_kind"*) pass "$arch: ostrel is an $elf_kind program" ;;
    *) fail "$arch: ostrel is not an $elf_kind program: $kind" ;;
  esac
}

# --- bench, d and eval, perft --------------------------------------------------------------
compare_bench() {
  local t out
  t=$(now)
  echo "== $arch: bench under $qemu"
  with_progress "$arch: bench under $qemu" capture_to "$work/$arch.bench" timeout 600 "${engine[@]}" bench
  out=$(cat "$work/$arch.bench")
  echo "$out" | tail -1 | sed "s/^/   $arch: /"
  check_bench "$arch" "$out"
  check "$arch: bench, $(echo "$out" | fingerprint | wc -l) lines as the Linux x86-64 build's" \
    "$linux_bench" "$(echo "$out" | fingerprint)"
  echo "   bench: $(since "$t")"
}

# The published counts, each at a depth of 0.4 to 5 million leaves: about
# three seconds in all under qemu-aarch64, five under qemu-arm. That covers
# castling, en passant, promotions and pins in every position, where a port
# goes wrong at once; the full depths run in the native Release tests.
perft_cases=(
  "startpos|5|4865609"
  "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -|4|4085603"
  "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -|5|674624"
  "fen r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1|4|422333"
  "fen rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8|4|2103487"
  "fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10|4|3894594"
)
check_perft() {
  local t tp c pos depth expected got
  t=$(now)
  echo "== $arch: perft"
  for c in "${perft_cases[@]}"; do
    IFS='|' read -r pos depth expected <<<"$c"
    tp=$(now)
    got=$(printf 'position %s\nperft %s\n' "$pos" "$depth" | timeout 300 "${engine[@]}" 2>&1 | capped |
      awk '/^Nodes searched: / { print $3 }')
    if [ "$got" = "$expected" ]; then
      pass "$arch: perft $depth of ${pos#fen }: $got ($(since "$tp"))"
    else
      fail "$arch: perft $depth of ${pos#fen }: '${got}', published $expected"
    fi
  done
  echo "   perft: $(since "$t")"
}

# --- The conversation ---------------------------------------------------------------------
# The engine as a coprocess: say sends a line, upto reads (into the
# transcript) until a line starting with its prefix, or fails after its
# timeout in seconds.
start_engine() {
  coproc ENGINE { exec "$@" 2>&1; }
  to_engine=${ENGINE[1]}
  from_engine=${ENGINE[0]}
  engine_pid=$ENGINE_PID
}
say() { echo "$1" >&"$to_engine"; }
upto() {
  local line end=$(($(date +%s) + $2)) lines=0
  # A search prints a line a depth: ten thousand lines is an engine that
  # never stops talking.
  while [ "$(date +%s)" -le "$end" ] && ((lines++ < 10000)) && IFS= read -r -t "$2" line <&"$from_engine"; do
    echo "$line" >>"$transcript"
    case $line in "$1"*) return 0 ;; esac
  done
  echo "(no \"$1\" within $2 s)" >>"$transcript"
  return 1
}
ms_now() { date +%s%3N; }
# stopped_within SECONDS: the engine has ended by then; its exit status in $exit_status.
stopped_within() {
  local i
  for ((i = 0; i < $1 * 10; i++)); do
    kill -0 "$engine_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$engine_pid" 2>/dev/null; then
    kill "$engine_pid"
    wait "$engine_pid" 2>/dev/null
    return 1
  fi
  wait "$engine_pid"
  exit_status=$?
}

game='position startpos moves e2e4 e7e5 g1f3'
# converse TRANSCRIPT ENGINE...: the conversation, each part of the
# transcript under a "## part" line; the timings go to TRANSCRIPT.times.
converse() {
  transcript=$1
  shift
  : >"$transcript"
  start_engine "$@"
  local t
  echo "## uci" >>"$transcript"
  say uci
  upto uciok 60
  echo "## isready" >>"$transcript"
  say isready
  upto readyok 30
  echo "## go depth 8" >>"$transcript"
  say "$game"
  say "go depth 8"
  upto bestmove 120
  # A clock with a depth limit: the clock code runs, the depth ends the search.
  echo "## go with a clock and a depth" >>"$transcript"
  say "$game b8c6 f1b5"
  say "go wtime 60000 btime 60000 winc 1000 binc 1000 depth 7"
  upto bestmove 120
  echo "## go infinite" >>"$transcript"
  say "$game b8c6 f1b5 a7a6"
  say "go infinite"
  sleep 1.5
  t=$(ms_now)
  say stop
  upto bestmove 10
  echo "stop $(($(ms_now) - t))" >"$transcript.times"
  echo "## isready after the stop" >>"$transcript"
  say isready
  upto readyok 30
  # The last move before the control: most of the clock is the budget.
  echo "## go wtime 3000 btime 3000 movestogo 1" >>"$transcript"
  say "$game b8c6 f1b5 a7a6 b5a4"
  t=$(ms_now)
  say "go wtime 3000 btime 3000 movestogo 1"
  upto bestmove 20
  echo "clock $(($(ms_now) - t))" >>"$transcript.times"
  t=$(ms_now)
  say quit
  if stopped_within 5; then
    echo "quit $(($(ms_now) - t)) $exit_status" >>"$transcript.times"
  else
    echo "quit never" >>"$transcript.times"
  fi
}

# part TRANSCRIPT NAME: the lines of one part, times and speeds removed.
part() { awk -v p="## $2" '/^## / { on = ($0 == p); next } on' "$1" | strip_clock; }
# The info lines of the depths both searches completed: each search's last
# depth may have been cut short by the stop.
common_depths() {
  awk -v d="$2" '$1 == "info" && $2 == "depth" && $3 < d' <<<"$1"
}
last_depth() { awk '$1 == "info" && $2 == "depth" { d = $3 } END { print d + 0 }' <<<"$1"; }

compare_conversation() {
  local t p arm_part linux_part
  t=$(now)
  echo "== $arch: a conversation over pipes"
  [ -f "$work/linux.talk" ] || converse "$work/linux.talk" "$linux"
  converse "$work/$arch.talk" "${engine[@]}"
  for p in "uci" "isready" "go depth 8" "go with a clock and a depth" "isready after the stop"; do
    linux_part=$(part "$work/linux.talk" "$p")
    arm_part=$(part "$work/$arch.talk" "$p")
    check "$arch: $p: $(echo "$arm_part" | wc -l) lines as the Linux x86-64 build's (times aside)" \
      "$linux_part" "$arm_part"
  done

  linux_part=$(part "$work/linux.talk" "go infinite")
  arm_part=$(part "$work/$arch.talk" "go infinite")
  local depth stop
  depth=$(last_depth "$arm_part")
  [ "$(last_depth "$linux_part")" -lt "$depth" ] && depth=$(last_depth "$linux_part")
  stop=$(awk '$1 == "stop" { print $2 }' "$work/$arch.talk.times")
  if [ "$depth" -le 4 ]; then
    fail "$arch: go infinite: only depth $depth reached by both in 1.5 s"
  else
    check "$arch: go infinite: depths 1 to $((depth - 1)) as the Linux x86-64 build's" \
      "$(common_depths "$linux_part" "$depth")" "$(common_depths "$arm_part" "$depth")"
  fi
  if echo "$arm_part" | tail -1 | grep -qE '^bestmove [a-h][1-8][a-h][1-8]' && [ "${stop:-9999}" -lt 1000 ]; then
    pass "$arch: stop during go infinite: bestmove after $stop ms"
  else
    fail "$arch: stop during go infinite: '$(echo "$arm_part" | tail -1)' after ${stop:-no answer} ms"
  fi

  local clock best
  clock=$(awk '$1 == "clock" { print $2 }' "$work/$arch.talk.times")
  best=$(part "$work/$arch.talk" "go wtime 3000 btime 3000 movestogo 1" | tail -1)
  if echo "$best" | grep -qE '^bestmove [a-h][1-8][a-h][1-8]' && [ "${clock:-9999}" -lt 3000 ]; then
    pass "$arch: go wtime 3000 btime 3000 movestogo 1: '$best' after $clock ms, before the flag"
  else
    fail "$arch: go wtime 3000 btime 3000 movestogo 1: '$best' after ${clock:-no answer} ms"
  fi
  local quit
  quit=$(awk '$1 == "quit" { print $2, $3 }' "$work/$arch.talk.times")
  case $quit in
    never) fail "$arch: quit: still running 5 s later" ;;
    *" 0") pass "$arch: quit: exit status 0 after ${quit% *} ms" ;;
    *) fail "$arch: quit: exit status ${quit#* }" ;;
  esac
  echo "   conversation: $(since "$t")"
}

# --- Hash on 32-bit ARM ---------------------------------------------------------------------
# 4096 MB and 2048 MB are each beyond what one block of a 32-bit address
# space can be; the table halves to 1024 MB and the engine plays on. qemu-arm
# lays the guest's memory out one to one in its own, so the table shows in
# the emulator's resident memory (every slot is cleared, so every page is
# touched).
resident_mb() { awk '/^VmRSS:/ { print int($2 / 1024) }' "/proc/$engine_pid/status"; }
check_hash_fallback() {
  local t before after back
  t=$(now)
  echo "== $arch: Hash 4096 in a 32-bit process"
  transcript=$work/$arch.hash
  : >"$transcript"
  start_engine "${engine[@]}"
  say isready
  upto readyok 30
  before=$(resident_mb)
  say "setoption name Hash value 4096"
  say isready
  if ! upto readyok 60; then
    fail "$arch: Hash 4096: no readyok: $(tail -3 "$transcript")"
    kill "$engine_pid"
    wait "$engine_pid" 2>/dev/null
    return
  fi
  after=$(resident_mb)
  # The old 16 MB table is given back as the new one is taken.
  if [ $((after - before)) -ge 992 ] && [ $((after - before)) -le 1040 ]; then
    pass "$arch: Hash 4096: the table grew by $((after - before)) MB to 1024 MB, the largest that fits"
  else
    fail "$arch: Hash 4096: resident memory went from $before MB to $after MB, not a 1024 MB table"
  fi
  echo "## search" >>"$transcript"
  say "$game"
  say "go depth 6"
  upto bestmove 120
  say "setoption name Hash value 16"
  say isready
  upto readyok 30
  back=$(resident_mb)
  say quit
  stopped_within 5
  local arm_search
  arm_search=$(part "$transcript" search | grep -v '^readyok')
  transcript=$work/linux.hash
  echo "## search" >"$transcript"
  start_engine "$linux"
  say "setoption name Hash value 1024"
  say "$game"
  say "go depth 6"
  upto bestmove 60
  say quit
  stopped_within 5
  check "$arch: a search with the 1024 MB table as the Linux x86-64 build's with Hash 1024" \
    "$(part "$transcript" search)" "$arm_search"
  if [ $((back - before)) -le 32 ]; then
    pass "$arch: Hash 16 again: the big table given back ($back MB resident, $before MB at the start)"
  else
    fail "$arch: Hash 16 again: still $back MB resident ($before MB at the start)"
  fi
  echo "   Hash: $(since "$t")"
}

# --- GoogleTest -----------------------------------------------------------------------------
# Every test program runs under the emulator (ctest goes through it, and the
# protocol tests start the engine under it), all but the "deep" ones: their
# perft counts take about two and a half minutes under qemu, and their full
# bench is the one the stage runs itself. The protocol tests measure time
# budgets, so they run one at a time after the others, which run in
# parallel. One is left out: the clock test that wants the best move of a
# one-second last move 10 ms inside its deadline. The engine looks at the
# clock every 4096 nodes, which is a millisecond natively but 8 to 10 under
# qemu, so there it misses by a millisecond or two; that is the emulator's
# speed, not the build (on a slow board it would be the same: see the
# README). About 35 seconds a build, most of it the clock tests' waiting;
# two minutes bound any one test, where a hang under emulation would
# otherwise hold the stage for ten.
slow_clock_test='^Clocks/TightClock\.BestMoveArrivesBeforeTheFlagLessItsReserve/'
run_gtest() {
  if [ "$with_tests" != 1 ]; then
    skip_part "$arch: GoogleTest under $qemu" "no GoogleTest for $triple"
    return
  fi
  local t log
  t=$(now)
  echo "== $arch: GoogleTest under $qemu"
  echo "   (left out under emulation: the TightClock flag tests)"
  for labels in "-j $jobs -LE deep|protocol" "-L protocol -LE deep -E $slow_clock_test"; do
    log=$build/ctest-$(date +%s%N).log
    # shellcheck disable=SC2086 # the options are words
    (cd "$build" && with_progress "$arch: ctest ${labels%% -E *} under $qemu" logged "$log" \
      ctest --output-on-failure --no-tests=error --timeout 120 $labels)
    grep -E '(Failed|Not Run|\*\*\*)|tests passed|^Total Test time' "$log" | sed 's/^/   /'
    add_summary "$log" ctest
  done
  echo "   GoogleTest: $(since "$t")"
}

# --- The Debian package -----------------------------------------------------------------------
check_deb() {
  local t version deb files
  t=$(now)
  echo "== $arch: cpack -G DEB"
  if ! have dpkg-shlibdeps || ! have dpkg-deb; then
    skip_part "$arch: the .deb" "dpkg-dev is not installed"
    return
  fi
  if [ ! -e "/usr/lib/$triple/libstdc++.so.6" ]; then
    skip_part "$arch: the .deb" "dpkg-shlibdeps needs the ARM C++ library (libstdc++6:$arch)"
    return
  fi
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  deb=$build/ostrel_${version}_$arch.deb
  rm -f "$deb"
  if ! (cd "$build" && cpack -G DEB) >"$build/cpack.log" 2>&1 || [ ! -f "$deb" ]; then
    tail -20 "$build/cpack.log"
    fail "$arch: cpack made no $(basename "$deb")"
    return
  fi
  pass "$arch: cpack -G DEB made $(basename "$deb")"
  dpkg-deb -c "$deb" | sed 's/^/      /'
  files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort)
  check "$arch: the .deb's files, as the amd64 one's" "./usr/games/ostrel
./usr/share/doc/ostrel/README.md
./usr/share/doc/ostrel/changelog.gz
./usr/share/doc/ostrel/copyright
./usr/share/games/plugins/uci/ostrel.eng
./usr/share/man/man6/ostrel.6.gz" "$files"
  check "$arch: Architecture: $arch" "$arch" "$(dpkg-deb -f "$deb" Architecture)"
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  if echo "$depends" | grep -q '^libc6 (>= [0-9.]*)' && echo "$depends" | grep -q 'libstdc++6'; then
    pass "$arch: Depends from dpkg-shlibdeps: $depends"
  else
    fail "$arch: Depends: '$depends'"
  fi
  mkdir -p "$work/$arch-deb" && dpkg-deb -x "$deb" "$work/$arch-deb"
  local kind
  kind=$(file -b "$work/$arch-deb/usr/games/ostrel")
  case $kind in
    *"$elf_kind"*", stripped"*) pass "$arch: the packaged program is a stripped $elf_kind program" ;;
    *) fail "$arch: the packaged program: $kind" ;;
  esac
  if have lintian; then
    lintian --pedantic -I -E "$deb" >"$build/lintian.log" 2>&1
    grep -v 'running with root privileges' "$build/lintian.log" | sed 's/^/      /'
    check "$arch: lintian: no errors ($(grep -c '^W: ' "$build/lintian.log") warnings)" 0 \
      "$(grep -c '^E: ' "$build/lintian.log")"
  else
    skip_part "$arch: lintian" "lintian is not installed"
  fi
  echo "   Debian package: $(since "$t")"
}

# --- The root Makefile --------------------------------------------------------------------------
# What a user on an ARM board types is "make"; its default -march for the
# target must build, and the program must play as the CMake one does.
check_make() {
  local t exe want got
  t=$(now)
  echo "== $arch: make CXX=$triple-g++"
  exe=$work/ostrel-make-$arch
  : >"$build/make.log"
  if ! (cd "$root" && with_progress "$arch: make CXX=$triple-g++" logged "$build/make.log" \
    make CXX="$triple-g++" EXE="$exe" JOBS="$jobs"); then
    tail -20 "$build/make.log"
    fail "$arch: make with $triple-g++"
    return
  fi
  if [ -x "$root/build-make/$make_config/ostrel" ]; then
    pass "$arch: make's default for $triple-g++ builds in build-make/$make_config"
  else
    fail "$arch: make's default for $triple-g++: no build-make/$make_config/ostrel"
  fi
  want=$(timeout 300 "${engine[@]}" bench 8 2>&1 | capped | fingerprint)
  got=$(timeout 300 "${emulator[@]}" "$exe" bench 8 2>&1 | capped | fingerprint)
  check "$arch: make's program: bench 8 as the CMake build's" "$want" "$got"
  echo "   make: $(since "$t")"
}

# test_arm ARCH: every check on one ARM build.
test_arm() {
  local passed_before=$passed failed_before=$failed
  echo
  echo "=== $arch: $triple under $qemu"
  test_arm_build
  # Each build's own count; the stage's line sums them.
  build_counts+=("$arch: $((passed - passed_before)) passed, $((failed - failed_before)) failed")
  echo "   ${build_counts[-1]}"
}
build_counts=()
test_arm_build() {
  build_arm || return
  # The sysroot's loader with the sysroot's libraries (as the toolchain file
  # has it): not the C library of a multiarch package of another version.
  emulator=("$qemu" -L "/usr/$triple" -E "LD_LIBRARY_PATH=/usr/$triple/lib")
  engine=("${emulator[@]}" "$build/ostrel")
  compare_bench
  check_explain "$arch" "$linux" "${engine[@]}"
  check_perft
  compare_conversation
  [ "$arch" = armhf ] && check_hash_fallback
  run_gtest
  check_deb
  check_make
}

work=$(mktemp -d /tmp/ostrel-arm.XXXXXX)
trap 'rm -rf "$work"' EXIT

arch=arm64 triple=aarch64-linux-gnu qemu=qemu-aarch64 elf_kind="ELF 64-bit LSB pie executable, ARM aarch64"
build=${OSTREL_ARM64_BUILD:-$root/build-arm64} make_config=$triple-g++-armv8-a
test_arm

arch=armhf triple=arm-linux-gnueabihf qemu=qemu-arm elf_kind="ELF 32-bit LSB pie executable, ARM, EABI5"
build=${OSTREL_ARMHF_BUILD:-$root/build-armhf} make_config=$triple-g++-default
test_arm

printf '   %s\n' "${build_counts[@]}"
finish "$name"
