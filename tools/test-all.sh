#!/usr/bin/env bash
# Builds the engine and runs every test, in three steps:
#   1. as root, installs every Debian package the tests use (not as root:
#      prints the one "apt-get install ..." line and stops);
#   2. configures and builds the Release build with warnings as errors
#      (build/), the stages included as CTest tests (-DOSTREL_STAGES=ON,
#      cmake/stages.cmake);
#   3. one ctest run in it: the format, lint and shellcheck checks first,
#      then the GoogleTest programs (the deep perft and bench counts
#      included) and the stages beside one another, each with a label:
#      sanitize (build-asan/), build, arm, windows, web, fuzz, install,
#      match, protocol, lint. CTest's summary ends the run.
# A stage that cannot run is skipped; under CI=true that fails the run, so
# a green CI run means that every stage ran.
# Exits non-zero on any failure. Arguments go to ctest (-L web: the page's
# checks alone). Environment: OSTREL_BUILD and OSTREL_ASAN_BUILD name other
# build folders; OSTREL_JOBS the parallelism (default: the number of cores);
# OSTREL_FORMAT_STRICT=0 turns a format difference into a report only.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/checks.sh"
release_dir=${OSTREL_BUILD:-$root/build}
asan_dir=${OSTREL_ASAN_BUILD:-$root/build-asan}

echo "=== Packages"
need_stage core lint build windows web install frontend fuzz arm || {
  echo "the packages the tests need are not all installed"
  exit 1
}
echo "all there"

echo "=== Release build with warnings as errors: $release_dir"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
cmake -S "$root" -B "$release_dir" -DCMAKE_BUILD_TYPE=Release -DOSTREL_WERROR=ON -DOSTREL_TESTS=ON \
  -DOSTREL_STAGES=ON -DOSTREL_ASAN_BUILD="$asan_dir" >"$log" 2>&1 || {
  cat "$log"
  exit 1
}
cmake --build "$release_dir" -j "$jobs" || exit 1

echo "=== The tests (ctest -j $jobs in $release_dir)"
run_stages "$release_dir" "$@"
