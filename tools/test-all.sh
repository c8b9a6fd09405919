#!/usr/bin/env bash
# Builds the engine and runs every test:
#   1. Release build with warnings as errors (build/): all tests, the deep
#      perft and bench counts included;
#   2. AddressSanitizer and UndefinedBehaviorSanitizer build (build-asan/):
#      every test but the deep ones;
#   3. the stages in tools/, each when its script is there and skipping
#      itself when its tools cannot be had: the root Makefile and tools/abtest
#      (test-build.sh), the Windows builds under wine
#      (test-windows.sh), the ARM builds under qemu-user (test-arm.sh),
#      the web build under node and chromium
#      (test-web.sh), the build without GoogleTest, the install tree and the
#      .deb (test-install.sh), a match in xboard (frontend-match.sh), the
#      fuzzers for a minute each (test-fuzz.sh);
#   4. the format check against .clang-format: a file that differs fails
#      the run (OSTREL_FORMAT_STRICT=0 only reports it).
# The end-to-end protocol tests measure time budgets, so they run one at a
# time, after the other tests, which run in parallel.
# Exits non-zero on any failure; the last line sums up all tests run.
# Environment: OSTREL_BUILD and OSTREL_ASAN_BUILD name other build folders;
# OSTREL_FORMAT_STRICT=0 turns a format difference into a report only.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
release_dir=${OSTREL_BUILD:-$root/build}
asan_dir=${OSTREL_ASAN_BUILD:-$root/build-asan}
jobs=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
status=0
passed=0
failed=0

now() { date +%s; }
t_all=$(now)

banner() {
  echo
  echo "=== $*"
}

# Runs ctest in a build folder with the given options, and adds its counts
# to the totals.
run_ctest() {
  local dir=$1
  shift
  local log="$logs/ctest-$(date +%s%N).log"
  (cd "$dir" && ctest --output-on-failure --no-tests=ignore "$@") 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" = 0 ] || status=1
  local summary
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
  if [ -n "$summary" ]; then
    local f t
    f=$(echo "$summary" | awk '{print $4}')
    t=$(echo "$summary" | awk '{print $NF}')
    passed=$((passed + t - f))
    failed=$((failed + f))
  fi
}

# Configures and builds one folder; a failed build fails the run at once.
build() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" "$@" >"$logs/configure.log" 2>&1 || {
    cat "$logs/configure.log"
    echo "configure of $dir failed"
    exit 1
  }
  cmake --build "$dir" -j "$jobs" || {
    echo "build in $dir failed"
    exit 1
  }
}

banner "Release build with warnings as errors: $release_dir"
build "$release_dir" -DCMAKE_BUILD_TYPE=Release -DOSTREL_WERROR=ON -DOSTREL_TESTS=ON
banner "Release tests"
run_ctest "$release_dir" -j "$jobs" -LE protocol
run_ctest "$release_dir" -L protocol

banner "Sanitizer build: $asan_dir"
# Warnings as errors belong to the Release build: with the sanitizers the
# optimiser sees through less and warns where nothing is wrong.
build "$asan_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_SANITIZE=ON -DOSTREL_WERROR=OFF -DOSTREL_TESTS=ON
banner "Sanitizer tests (the deep ones run in the Release build only)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
run_ctest "$asan_dir" -j "$jobs" -LE 'deep|protocol'
run_ctest "$asan_dir" -L protocol -LE deep

# Runs the stage script tools/<script> with the given arguments and adds its
# last summary line ("<name>: N passed, M failed") to the totals.
stage() {
  local title=$1 script=$2 name=$3
  shift 3
  if [ ! -f "$root/tools/$script" ]; then
    banner "$title skipped: tools/$script is not there"
    return
  fi
  banner "$title (tools/$script)"
  local log="$logs/$script.log"
  bash "$root/tools/$script" "$@" 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" = 0 ] || status=1
  local summary
  summary=$(grep -E "^$name: [0-9]+ passed, [0-9]+ failed\$" "$log" | tail -1)
  if [ -n "$summary" ]; then
    summary=${summary#"$name: "}
    passed=$((passed + $(echo "$summary" | awk '{print $1}')))
    failed=$((failed + $(echo "$summary" | awk '{print $3}')))
  fi
}

# The stages compare their builds with this one.
export OSTREL_LINUX_BUILD="$release_dir" OSTREL_BUILD="$release_dir"
stage "Makefile and tools/abtest" test-build.sh build
stage "Windows builds under wine" test-windows.sh windows
stage "ARM builds under qemu-user" test-arm.sh arm64
stage "Web build under node and chromium" test-web.sh web
stage "Build without GoogleTest, install tree, Debian package" test-install.sh install
stage "Front-end match in xboard" frontend-match.sh "front-end match" "$release_dir/ostrel"
stage "Fuzzing the command loop, the FEN reader and the move reader" test-fuzz.sh fuzzing

banner "Format check (.clang-format)"
if command -v clang-format >/dev/null 2>&1; then
  unformatted=()
  while IFS= read -r f; do
    [ -f "$root/$f" ] || continue  # deleted but not yet committed
    clang-format --dry-run --Werror "$root/$f" >/dev/null 2>&1 || unformatted+=("$f")
  done < <(cd "$root" && git ls-files -co --exclude-standard -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' \
    'tests/*.h' 'tools/*.cpp')
  if [ "${#unformatted[@]}" = 0 ]; then
    echo "all sources follow .clang-format"
  else
    echo "not formatted as .clang-format says (clang-format -i fixes them):"
    printf '  %s\n' "${unformatted[@]}"
    if [ "${OSTREL_FORMAT_STRICT:-1}" = 0 ]; then
      echo "(reported only: OSTREL_FORMAT_STRICT=0)"
    else
      status=1
    fi
  fi
else
  echo "format check skipped: clang-format is not installed"
fi

echo
echo "All tests took $(($(now) - t_all)) s."
[ "$failed" = 0 ] || status=1
echo "total: $passed passed, $failed failed"
exit $status
