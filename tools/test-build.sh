#!/usr/bin/env bash
# Checks the build conventions and the speed tool:
#   1. tools/abtest on two stand-in engines with a fixed bench text: the
#      ratio line when the trees agree, status 2 and "node counts differ"
#      when they do not;
#   1b. tools/perft-vs on two stand-in engines: both positions' ratio
#      lines when the counts agree, status 2 and "counts differ" when not;
#   2. tools/pgo-train, fifty times under load, against a stand-in that
#      exits the moment it reads "quit";
#   3. "make": the engine under the name given, its bench the known
#      fingerprint and the same as the CMake Release build's;
#   4. "make profile-build": trains, builds and passes its own bench check;
#   5. "make install" with PREFIX and DESTDIR.
# About half a minute. Installs make and taskset (util-linux) as root when
# they are missing; without them it skips (a failure under CI=true).
#
# Environment: OSTREL_BUILD (default build), the Release build whose bench
# is compared; OSTREL_JOBS the parallelism.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/checks.sh"
linux_build=${OSTREL_BUILD:-$root/build}
need_stage build || skip_stage build "make or taskset is not installed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- tools/abtest -------------------------------------------------------------
# A stand-in engine prints a two-line bench with the nodes and nps given.
fake_engine() {
  cat >"$work/$1" <<EOF
#!/bin/sh
echo "position 1: $2 nodes bestmove e2e4"
echo "$2 nodes $3 nps"
EOF
  chmod +x "$work/$1"
}
fake_engine slow 1000 100
fake_engine fast 1000 150
fake_engine other 1001 150
# tool_case WHAT STATUS [COUNT REGEX]... -- COMMAND...: runs COMMAND and
# passes WHAT when it exits with STATUS and each REGEX matches COUNT lines of
# its output ("some": one or more); otherwise shows the output.
tool_case() {
  local what=$1 want=$2 out rc ok=1 count i
  shift 2
  local checks=()
  while [ "$1" != -- ]; do
    checks+=("$1" "$2")
    shift 2
  done
  shift
  out=$("$@" 2>&1)
  rc=$?
  [ "$rc" = "$want" ] || ok=0
  for ((i = 0; i < ${#checks[@]}; i += 2)); do
    count=$(grep -c -- "${checks[i + 1]}" <<<"$out")
    case ${checks[i]} in
      some) [ "$count" -gt 0 ] || ok=0 ;;
      *) [ "$count" = "${checks[i]}" ] || ok=0 ;;
    esac
  done
  if [ $ok = 1 ]; then
    pass "$what"
  else
    fail "$what (status $rc):"
    echo "$out" | sed 's/^/      /'
  fi
}
tool_case "abtest: six runs and the median ratio 1.500" 0 6 '^run ' 1 '^median ratio B/A: 1.500 over 3 pairs$' -- \
  "$root/tools/abtest" -n 3 -c 0 "$work/slow" "$work/fast"
tool_case "abtest: different trees stop it with status 2" 2 some 'node counts differ' -- \
  "$root/tools/abtest" -n 3 -c 0 "$work/slow" "$work/other"

# --- tools/perft-vs -----------------------------------------------------------
# A stand-in that answers every "go perft" with the count given.
fake_perft() {
  cat >"$work/$1" <<EOF
#!/bin/sh
while read -r line; do
  case "\$line" in
    isready) echo readyok ;;
    "go perft"*) echo "Nodes searched: $2" ;;
    quit) exit 0 ;;
  esac
done
EOF
  chmod +x "$work/$1"
}
fake_perft perft-a 1234
fake_perft perft-b 1234
fake_perft perft-c 1235
tool_case "perft-vs: eight runs and a ratio for each position" 0 \
  2 'median speed ratio Ostrel/other: [0-9.]* over 2 rounds$' 8 ' round  *[0-9]' -- \
  "$root/tools/perft-vs" -n 2 -c 0 "$work/perft-a" "$work/perft-b"
tool_case "perft-vs: different counts stop it with status 2" 2 some 'counts differ' -- \
  "$root/tools/perft-vs" -n 2 -c 0 "$work/perft-a" "$work/perft-c"

# --- tools/pgo-train --------------------------------------------------------------
# The training run against a stand-in that answers at once and exits the
# moment it reads "quit": the shell may reap it before pgo-train's last
# line, which once lost its pid (most runs on a busy machine). Fifty runs,
# with busy loops beside them to shift the timing about.
cat >"$work/instant-engine" <<'EOF'
#!/bin/sh
while read -r line; do
  case $line in
    uci) echo uciok ;;
    go*) echo "bestmove e2e4" ;;
    perft*) echo "Nodes searched: 1" ;;
    eval) echo "Final evaluation: +0.10" ;;
    quit) exit 0 ;;
  esac
done
EOF
chmod +x "$work/instant-engine"
t=$(now)
busy=()
for _ in 1 2 3 4; do
  (while :; do :; done) &
  busy+=($!)
done
searches=$(grep -c '^go ' "$root/tools/pgo-train")
bad=0 last=
for ((i = 0; i < 50; i++)); do
  # To a file, as "make profile-build" has it.
  timeout 20 "$root/tools/pgo-train" "$work/instant-engine" >"$work/training.log" 2>&1
  rc=$?
  out=$(capped <"$work/training.log")
  if [ "$rc" != 0 ]; then
    bad=$((bad + 1))
    last="status $rc: $out"
  elif [ "$(echo "$out" | grep -c '^bestmove ')" != "$searches" ]; then
    bad=$((bad + 1))
    last="$(echo "$out" | grep -c '^bestmove ') of $searches searches: $out"
  fi
done
kill "${busy[@]}"
wait "${busy[@]}" 2>/dev/null
if [ "$bad" = 0 ]; then
  pass "pgo-train: 50 runs against an engine that exits at once, all ended well ($(since "$t"))"
else
  fail "pgo-train: $bad of 50 runs failed; the last said:"
  echo "$last" | tail -5 | sed 's/^/      /'
fi

# --- make ---------------------------------------------------------------------
fingerprint() { timeout 300 "$1" bench </dev/null 2>&1 | capped | sed -E 's/ [0-9]+ nps$//'; }
cd "$root" || exit 1
reference=
if [ -x "$linux_build/ostrel" ]; then
  reference=$(fingerprint "$linux_build/ostrel")
fi
if with_progress "make: the Release build" logged "$work/make.log" make JOBS="$jobs" EXE="$work/engine" &&
  [ -x "$work/engine" ]; then
  got=$(fingerprint "$work/engine")
  check_bench "make" "$got"
  if [ -z "$reference" ]; then
    pass "make: $work/engine built (no $linux_build/ostrel to compare its bench with)"
  elif [ "$got" = "$reference" ]; then
    pass "make: the engine under the name given, bench as the CMake build ($(echo "$got" | tail -1))"
  else
    fail "make: its bench differs from $linux_build/ostrel"
  fi
else
  tail -20 "$work/make.log"
  fail "make EXE=$work/engine"
fi

t=$(now)
if with_progress "make profile-build: two builds and a training run" \
  logged "$work/pgo.log" make JOBS="$jobs" EXE="$work/engine-pgo" profile-build && [ -x "$work/engine-pgo" ]; then
  pass "make profile-build: $(grep '^profile-build:' "$work/pgo.log") ($(since "$t"))"
else
  tail -20 "$work/pgo.log"
  fail "make profile-build"
fi

if with_progress "make install" logged "$work/install.log" make JOBS="$jobs" install PREFIX=/opt/ostrel \
  DESTDIR="$work/stage" &&
  [ -x "$work/stage/opt/ostrel/games/ostrel" ] && [ -f "$work/stage/opt/ostrel/share/man/man6/ostrel.6.gz" ]; then
  pass "make install: DESTDIR/PREFIX/games/ostrel and the man page"
else
  tail -20 "$work/install.log"
  fail "make install PREFIX=/opt/ostrel DESTDIR=$work/stage"
fi

finish build
