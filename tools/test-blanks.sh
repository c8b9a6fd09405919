#!/usr/bin/env bash
# The sources in a folder whose path holds blanks, as under "/home/me/chess
# engines/", with the temporary folders there too (TMPDIR): the stages that
# take paths must work from it.
#   1. "make" in the copy: the engine under a name with a blank;
#   2. tools/test-build.sh from the copy: tools/abtest, tools/pgo-train,
#      make, make profile-build and make install;
#   3. a short xboard match (tools/frontend-match.sh) of that engine,
#      through polyglot, which splits an engine's command on blanks.
# The copy is of the files as they are (git's list, uncommitted changes
# included). About a minute and a half. Installs what the two stages need
# as root; without it the stage skips (a failure under CI=true).
#
# Environment: OSTREL_BUILD, the Release build the Makefile's bench is
# compared with (as in tools/test-build.sh); OSTREL_JOBS.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/checks.sh"
name=blanks
# The Makefile's bench is compared with that of the build outside.
export OSTREL_BUILD=${OSTREL_BUILD:-$root/build}
need_stage build frontend || skip_stage "$name" "make, xboard, polyglot or xvfb cannot be installed here"

base=$(mktemp -d /tmp/ostrel-blanks.XXXXXX)
trap 'rm -rf "$base"' EXIT
copy="$base/chess engines/ostrel sources"
export TMPDIR="$base/temporary files"
mkdir -p "$copy" "$TMPDIR"

t=$(now)
echo "== copying the sources to \"$copy\""
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Tracked and new files as they are; one deleted but not committed is left out.
  (cd "$root" && git ls-files -co --exclude-standard -z | tar --null --ignore-failed-read -T - -cf - 2>/dev/null) |
    tar -xf - -C "$copy"
else
  (cd "$root" && tar --exclude='./build*' --exclude=node_modules -cf - .) | tar -xf - -C "$copy"
fi
if [ -f "$copy/Makefile" ] && [ -f "$copy/tools/test-build.sh" ]; then
  pass "the sources copied to a folder with blanks in its path ($(since "$t"))"
else
  fail "the copy of the sources in \"$copy\""
  finish "$name"
fi

engine="$copy/the engine"
t=$(now)
echo "== make in the copy, EXE=\"$engine\""
if (cd "$copy" && with_progress "make" logged "$base/make.log" make JOBS="$jobs" EXE="$engine") && [ -x "$engine" ]; then
  check_bench "make in a folder with blanks" "$(timeout 300 "$engine" bench </dev/null 2>&1 | capped)"
  echo "   make: $(since "$t")"
else
  tail -20 "$base/make.log"
  fail "make in \"$copy\" with EXE=\"$engine\""
  finish "$name"
fi

# sub_stage SCRIPT ARGS...: a stage of the copy, one pass or failure here
# by its exit status.
sub_stage() {
  local script=$1 rc
  shift
  echo
  echo "== tools/$script from the copy"
  bash "$copy/tools/$script" "$@" 2>&1 | sed -u 's/^/   /'
  rc=${PIPESTATUS[0]}
  case $rc in
    0) pass "tools/$script from the copy" ;;
    77) skip_part "tools/$script from the copy" "the stage skipped" ;;
    *) fail "tools/$script from the copy: status $rc" ;;
  esac
}
sub_stage test-build.sh
export FRONTEND_MATCH_PLAN=${OSTREL_BLANKS_MATCH_PLAN:-"1 2 -tc 0:02 -inc 0.05"}
sub_stage frontend-match.sh "$engine"

finish "$name"
