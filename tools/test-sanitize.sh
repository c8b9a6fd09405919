#!/usr/bin/env bash
# The AddressSanitizer and UndefinedBehaviorSanitizer build and its tests,
# in three steps that CTest runs as the sanitize stage:
#   build     configures and builds FOLDER (-DOSTREL_SANITIZE=ON);
#   tests     every test of that build but the deep and the protocol ones,
#             in parallel;
#   protocol  the protocol tests, one at a time: they measure time budgets.
# The deep counts run in the Release build only. Warnings as errors belong
# to the Release build too: with the sanitizers the optimiser sees through
# less and warns where nothing is wrong.
# Usage: bash tools/test-sanitize.sh FOLDER build|tests|protocol
# Environment: OSTREL_JOBS; ASAN_OPTIONS and UBSAN_OPTIONS (leaks detected,
# the first report fatal, unless given).
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/checks.sh"
dir=$1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

case ${2:-} in
  build)
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_SANITIZE=ON -DOSTREL_WERROR=OFF \
      -DOSTREL_TESTS=ON >/dev/null && cmake --build "$dir" -j "$jobs"
    ;;
  tests) ctest --test-dir "$dir" --output-on-failure -j "$jobs" -LE 'deep|protocol' ;;
  protocol) ctest --test-dir "$dir" --output-on-failure -L protocol -LE deep ;;
  *)
    echo "usage: bash tools/test-sanitize.sh FOLDER build|tests|protocol" >&2
    exit 2
    ;;
esac
