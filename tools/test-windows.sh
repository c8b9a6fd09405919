#!/usr/bin/env bash
# Builds the Windows console engines, 32-bit (ostrel-win.exe) and 64-bit
# (ostrel-win64.exe), each with its test driver, with MinGW-w64, and runs each
# under wine:
#   0. the Release build trains its profile under wine;
#   1. the driver, a Windows program that plays a front end over real Windows
#      pipes (uci, isready, position, go depth/clock/infinite/ponder, stop,
#      ponderhit, a Hash the 32-bit process cannot have, quit, end of input);
#      its "go depth 6" is replayed to the Linux build: the same lines;
#   2. "ostrel-win bench": the same node count as the Linux "ostrel bench";
#   3. "d" and "eval": the same text as the Linux build;
#   4. perft of six published positions: the published counts;
#   5. the ZIP that cpack makes: the program, the README and the licence.
#   6. over a Linux pipe, as a Linux front end runs it under wine: "stop"
#      and "isready" during "go infinite" answered at once;
#   7. (32-bit) a few games in xboard under wine against phalanx
#      (tools/wine-match.sh): none lost on time, no illegal move.
# As root it installs what is missing (the i386 architecture, the MinGW-w64
# compilers, wine with its 32-bit and 64-bit parts); a build whose tools
# cannot be had is skipped, which fails the run under CI=true.
#
# Usage: bash tools/test-windows.sh [win32] [win64]   (default both)
# Environment: OSTREL_WIN_BUILD (default build-windows), OSTREL_WIN64_BUILD
# (default build-windows64), OSTREL_LINUX_BUILD (default build),
# OSTREL_PERFT_QUICK=1 for shallower perft depths, WINEPREFIX and
# OSTREL_WINEPREFIX64 (default private ones in /tmp; the 64-bit build needs
# a 64-bit prefix), OSTREL_JOBS the parallelism.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/checks.sh"
linux_build=${OSTREL_LINUX_BUILD:-$root/build}
builds=("$@")
[ "${#builds[@]}" -gt 0 ] || builds=(win32 win64)
for b in "${builds[@]}"; do
  case $b in
    win32 | win64) ;;
    *)
      echo "usage: bash tools/test-windows.sh [win32] [win64]"
      exit 2
      ;;
  esac
done

ready=()
for b in "${builds[@]}"; do
  if need_stage "$b"; then
    ready+=("$b")
  else
    skip_part "the $b build" "its compiler or wine cannot be installed here"
  fi
done
[ "${#ready[@]}" -gt 0 ] || skip_stage windows "the MinGW-w64 compilers or wine cannot be installed here"

# A private, headless wine: no display, no debug chatter, no offer to fetch
# the Mono or Gecko add-ons (there is no network for them anyway).
wine32_prefix=${WINEPREFIX:-/tmp/ostrel-wine-$(id -u)}
wine64_prefix=${OSTREL_WINEPREFIX64:-/tmp/ostrel-wine64-$(id -u)}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=
unset WAYLAND_DISPLAY
# prepare_prefix DIR [win64]: makes DIR the wine prefix, created when new.
prepare_prefix() {
  export WINEPREFIX=$1
  if [ -n "${2:-}" ]; then export WINEARCH=$2; else unset WINEARCH; fi
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  local t
  t=$(now)
  echo "== preparing the wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  timeout 300 wineboot -i >/dev/null 2>&1 || return 1
  echo "   prepared in $(since "$t")"
}

# The Linux engine is the reference the Windows ones must match node for
# node; its bench and its "d" and "eval" are read once.
t=$(now)
linux_log=$(mktemp /tmp/ostrel-linux-build.XXXXXX)
[ -f "$linux_build/CMakeCache.txt" ] ||
  cmake -S "$root" -B "$linux_build" -DOSTREL_TESTS=OFF >"$linux_log" 2>&1
if cmake --build "$linux_build" --target ostrel -j "$jobs" >>"$linux_log" 2>&1; then
  rm -f "$linux_log"
else
  fail "the Linux build in $linux_build (see $linux_log)"
fi
echo "   Linux reference build: $(since "$t")"

# --- Build --------------------------------------------------------------------
# build_windows PROGRAM DIR TOOLCHAIN: builds PROGRAM.exe and its driver in
# DIR with cmake/TOOLCHAIN.
build_windows() {
  local program=$1 dir=$2 toolchain=$3 t
  t=$(now)
  echo "== building $program.exe and ostrel-win-driver.exe in $dir"
  mkdir -p "$dir"
  if ! cmake -S "$root" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DOSTREL_TESTS=OFF -DOSTREL_WERROR=ON >"$dir/build.log" 2>&1 ||
    ! cmake --build "$dir" -j "$jobs" >>"$dir/build.log" 2>&1; then
    tail -40 "$dir/build.log"
    fail "$program: the Windows build"
    return 1
  fi
  echo "   built in $(since "$t")"
  check_trained "$program" "$dir"
}
# check_trained PROGRAM DIR: the Release build played its training games
# under wine and compiled the engine with their counts.
check_trained() {
  local program=$1 dir=$2 counts
  counts=$(find "$dir/pgo/counts" -name '*.gcda' 2>/dev/null | wc -l)
  if [ -f "$dir/pgo/trained.stamp" ] && [ "$counts" -gt 0 ] &&
    grep -q -- '-fprofile-use=' "$dir/CMakeFiles/ostrel_core.dir/flags.make" 2>/dev/null; then
    pass "$program: trained under wine ($counts count files)"
  else
    fail "$program: the Release build was not trained under wine (see $dir/build.log, $dir/pgo/training.log)"
  fi
}

# --- The driver -------------------------------------------------------------------
# run_driver PROGRAM DIR: the driver in DIR, its log in DIR/driver.log.
run_driver() {
  local program=$1 dir=$2 t rc before=$failed
  t=$(now)
  echo "== $program: the driver, a front end over Windows pipes"
  timeout 900 wine "$dir/ostrel-win-driver.exe" </dev/null 2>&1 | capped 10000000 | sed -u 's/\r$//' |
    tee "$dir/driver.log"
  rc=${PIPESTATUS[0]}
  add_summary "$dir/driver.log" driver
  [ "$rc" = 0 ] || [ "$failed" != "$before" ] || fail "$program: the driver ended with status $rc"
  echo "   driver run: $(since "$t")"
}

# The driver's "go depth 6" replayed to the Linux engine: the same lines,
# but for the clock readings and speeds.
strip_clock() { sed -E 's/ time [0-9]+ / /; s/ nps -?[0-9]+ / /'; }
# replay_linux DRIVER-LOG
replay_linux() {
  local line lines=0
  coproc LINUX { exec "$linux_build/ostrel" 2>&1; }
  sed -n 's/^      > //p' "$1" >&"${LINUX[1]}"
  # At most a thousand lines: a search to depth 6 prints a dozen.
  while ((lines++ < 1000)) && IFS= read -r -t 120 line <&"${LINUX[0]}"; do
    echo "$line"
    case "$line" in bestmove*) break ;; esac
  done
  echo quit >&"${LINUX[1]}"
  wait "$LINUX_PID" 2>/dev/null
}
# compare_search PROGRAM DIR
compare_search() {
  local program=$1 log=$2/driver.log win_search linux_search
  win_search=$(sed -n 's/^      < //p' "$log" | strip_clock)
  linux_search=$(replay_linux "$log" | strip_clock)
  if [ -z "$win_search" ]; then
    fail "$program: go depth 6: the driver showed no search to compare"
  else
    check "$program: go depth 6: $(echo "$win_search" | wc -l) lines as the Linux build's (times aside)" \
      "$linux_search" "$win_search"
  fi
}

# --- bench --------------------------------------------------------------------
# The node count is the search's fingerprint: each Windows build must search
# exactly the known nodes, and the nodes the Linux build does.
bench_nodes() { sed 's/\r$//' | awk 'NF { last = $0 } END { print last }' | awk '$2 == "nodes" { print $1 }'; }
linux_nodes=$(timeout 600 "$linux_build/ostrel" bench </dev/null 2>&1 | capped | bench_nodes)
# compare_bench PROGRAM ENGINE
compare_bench() {
  local program=$1 engine=$2 t win_out win_nodes errors
  t=$(now)
  echo "== $program: bench"
  errors=$(mktemp)
  win_out=$(output_of "$errors" timeout 900 wine "$engine" bench </dev/null)
  win_nodes=$(echo "$win_out" | bench_nodes)
  echo "$win_out" | sed 's/\r$//' | tail -1 | sed "s/^/   $program: /"
  check_bench "$program" "$win_out"
  if [ -z "$linux_nodes" ]; then
    fail "$program: bench: no node count from $linux_build/ostrel bench"
  elif [ "$win_nodes" = "$linux_nodes" ]; then
    pass "$program: bench: $win_nodes nodes, the same as the Linux build"
  else
    fail "$program: bench: $program searched '${win_nodes}' nodes, ostrel $linux_nodes"
    sed 's/^/      error stream: /' "$errors" | head -20
  fi
  rm -f "$errors"
  echo "   bench: $(since "$t")"
}

# --- perft ----------------------------------------------------------------------
# The published counts at their full depths (about 600 million leaves, well
# under a minute); OSTREL_PERFT_QUICK=1 stops a ply short where that is slow.
if [ "${OSTREL_PERFT_QUICK:-0}" != 1 ]; then
  perft_cases=(
    "startpos|6|119060324"
    "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -|5|193690690"
    "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -|6|11030083"
    "fen r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1|5|15833292"
    "fen rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8|5|89941194"
    "fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10|5|164075551"
  )
else
  perft_cases=(
    "startpos|5|4865609"
    "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -|4|4085603"
    "fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -|6|11030083"
    "fen r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1|5|15833292"
    "fen rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8|4|2103487"
    "fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10|4|3894594"
  )
fi
# check_perft PROGRAM ENGINE
check_perft() {
  local program=$1 engine=$2 t tp c pos depth expected got
  t=$(now)
  echo "== $program: perft"
  for c in "${perft_cases[@]}"; do
    IFS='|' read -r pos depth expected <<<"$c"
    tp=$(now)
    got=$(printf 'position %s\nperft %s\n' "$pos" "$depth" | timeout 600 wine "$engine" 2>&1 | capped |
      sed 's/\r$//' | awk '/^Nodes searched: / { print $3 }')
    if [ "$got" = "$expected" ]; then
      pass "$program: perft $depth of ${pos#fen }: $got ($(since "$tp"))"
    else
      fail "$program: perft $depth of ${pos#fen }: '${got}', published $expected"
    fi
  done
  echo "   perft: $(since "$t")"
}

# --- A Linux front end ------------------------------------------------------------
# Under wine a Linux front end's pipe is no Windows pipe: the engine must ask
# Linux whether a line waits. "go infinite" is sent alone and the engine left
# to search, so that its first look at the input finds nothing there; "stop"
# and "isready" a second later must still be seen at once (the bound is
# generous: it tells a seen "stop" from one never seen, whatever the load).
# check_linux_pipe PROGRAM ENGINE
check_linux_pipe() {
  local program=$1 engine=$2 line best='' answered='' t end left to from pid
  coproc WINE_ENGINE { exec wine "$engine" 2>&1; }
  # Kept at once: bash unsets a coprocess's variables when it reaps it.
  to=${WINE_ENGINE[1]} from=${WINE_ENGINE[0]} pid=$WINE_ENGINE_PID
  printf 'uci\nisready\nposition startpos\n' >&"$to"
  while IFS= read -r -t 20 line <&"$from"; do
    case $line in readyok*) answered=1 && break ;; esac
  done
  if [ -z "$answered" ]; then
    fail "$program: over a Linux pipe: no readyok within 20 s of isready"
  else
    answered=
    echo 'go infinite' >&"$to"
    sleep 1
    printf 'stop\nisready\n' >&"$to"
    t=$(now)
    end=$((SECONDS + 5))
    while [ -z "$best" ] || [ -z "$answered" ]; do
      left=$((end - SECONDS))
      [ "$left" -gt 0 ] && IFS= read -r -t "$left" line <&"$from" || break
      case $line in
        bestmove*) best=${line%$'\r'} ;;
        readyok*) answered=1 ;;
      esac
    done
    if [ -n "$best" ] && [ -n "$answered" ]; then
      pass "$program: over a Linux pipe, stop and isready during go infinite: \"$best\" and readyok ($(since "$t"))"
    else
      [ -n "$answered" ] && answered=readyok || answered="no readyok"
      fail "$program: over a Linux pipe, stop and isready during go infinite: ${best:-no bestmove} and $answered within 5 s"
    fi
  fi
  # An engine that never saw "stop" does not read "quit" either.
  echo quit 2>/dev/null 1>&"$to"
  end=$((SECONDS + 5))
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.2; done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

# wine_match ENGINE DIR: a few games in xboard against phalanx.
wine_match() {
  local engine=$1 dir=$2
  bash "$root/tools/wine-match.sh" "$engine" 2>&1 | tee "$dir/wine-match.log"
  add_summary "$dir/wine-match.log" "wine match"
}

# --- The ZIP ---------------------------------------------------------------------
# What a Windows user downloads: the program, the README and the licence in
# one folder named after the version and the build.
# check_zip PROGRAM DIR SYSTEM
check_zip() {
  local program=$1 dir=$2 system=$3 zip listing version folder
  echo "== $program: cpack ZIP"
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
  folder="ostrel-$version-$system"
  zip="$dir/$folder.zip"
  rm -f "$zip"
  if ! (cd "$dir" && cpack -G ZIP) >"$dir/cpack.log" 2>&1 || [ ! -f "$zip" ]; then
    tail -10 "$dir/cpack.log"
    fail "$program: cpack made no $(basename "$zip")"
    return
  fi
  listing=$(cd "$dir" && cmake -E tar tf "$zip" | sort)
  if [ "$listing" = "$(printf '%s\n' "$folder/LICENSE" "$folder/README.md" "$folder/$program.exe" | sort)" ]; then
    pass "$program: $(basename "$zip") holds $program.exe, README.md and LICENSE"
  else
    fail "$program: $(basename "$zip") holds: $(echo "$listing" | tr '\n' ' ')"
  fi
}

# test_windows LABEL PROGRAM DIR TOOLCHAIN SYSTEM: every check on one build.
test_windows() {
  local label=$1 program=$2 dir=$3 toolchain=$4 system=$5
  local engine=$dir/$program.exe
  echo
  echo "=== $label"
  build_windows "$program" "$dir" "$toolchain" || return
  run_driver "$program" "$dir"
  compare_search "$program" "$dir"
  compare_bench "$program" "$engine"
  check_explain "$program" "$linux_build/ostrel" wine "$engine"
  check_perft "$program" "$engine"
  check_zip "$program" "$dir" "$system"
  check_linux_pipe "$program" "$engine"
  [ "$program" = ostrel-win ] && wine_match "$engine" "$dir"
}

for b in "${ready[@]}"; do
  case $b in
    win32)
      if prepare_prefix "$wine32_prefix"; then
        test_windows "32-bit: ostrel-win.exe (MinGW-w64 i686)" ostrel-win \
          "${OSTREL_WIN_BUILD:-$root/build-windows}" mingw-i686.cmake win32
      else
        skip_part "the 32-bit build" "wineboot could not prepare the prefix $wine32_prefix"
      fi
      ;;
    win64)
      if prepare_prefix "$wine64_prefix" win64; then
        test_windows "64-bit: ostrel-win64.exe (MinGW-w64 x86_64)" ostrel-win64 \
          "${OSTREL_WIN64_BUILD:-$root/build-windows64}" mingw-x86_64.cmake win64
      else
        skip_part "the 64-bit build" "wineboot could not prepare the 64-bit prefix $wine64_prefix"
      fi
      ;;
  esac
done

finish windows
