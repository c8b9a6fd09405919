#!/usr/bin/env bash
# Builds the engine and runs every test:
#   0. the harness's own test (test-harness.sh): the counting and skip
#      rules of tools/checks.sh on known input;
#   1. as root, installs every Debian package the steps below use (not as
#      root: prints the one "apt-get install ..." line and stops);
#   2. Release build with warnings as errors (build/): all tests, the deep
#      perft and bench counts included;
#   3. AddressSanitizer and UndefinedBehaviorSanitizer build (build-asan/):
#      every test but the deep ones;
#   4. the stages in tools/ (the list below): the root Makefile and
#      tools/abtest (test-build.sh), the Windows builds under wine
#      (test-windows.sh), the ARM builds under qemu-user (test-arm.sh),
#      the web build under node and chromium
#      (test-web.sh), the build without GoogleTest, the install tree and the
#      .deb (test-install.sh), a match in xboard (frontend-match.sh), the
#      fuzzers for a minute each (test-fuzz.sh), the Makefile and a match
#      from a folder whose path holds blanks (test-blanks.sh);
#   5. the format check against .clang-format: a file that differs fails
#      the run (OSTREL_FORMAT_STRICT=0 only reports it, but not under
#      CI=true); the same for the JavaScript of web/ and npm/ against
#      prettier, and eslint's recommended rules (a finding fails).
# A stage that cannot run says "... skipped: <why>"; under CI=true that
# fails the run, so a green CI run means that every stage ran.
# The end-to-end protocol tests measure time budgets, so they run one at a
# time, after the other tests, which run in parallel.
# Exits non-zero on any failure; the last line sums up all tests run.
# Environment: OSTREL_BUILD and OSTREL_ASAN_BUILD name other build folders;
# OSTREL_JOBS the parallelism (default: the number of cores);
# OSTREL_FORMAT_STRICT=0 turns a format difference into a report only.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/checks.sh"
release_dir=${OSTREL_BUILD:-$root/build}
asan_dir=${OSTREL_ASAN_BUILD:-$root/build-asan}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# shellcheck disable=SC2034 # for the stage runner of tools/checks.sh
stage_logs=$logs

# The harness first: the counting below is only as good as its functions.
stage "The test harness itself" test-harness.sh harness

banner "Packages"
# Everything the builds and the stages below use, in one installation.
if ! need_stage core build windows web install frontend fuzz arm; then
  fail "the packages the tests need are not all installed"
  finish total
fi
echo "all there"

# Runs ctest in a build folder with the given options, and adds its counts
# to the totals.
run_ctest() {
  local dir=$1 log
  shift
  log=$(mktemp "$logs/ctest.XXXXXX")
  (cd "$dir" && ctest --output-on-failure --no-tests=ignore "$@") 2>&1 | tee "$log"
  count_stage "$log" ctest "${PIPESTATUS[0]}"
}

# Configures and builds one folder; a failed build ends the run at once.
build() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" "$@" >"$logs/configure.log" 2>&1 || {
    cat "$logs/configure.log"
    fail "configure of $dir"
    finish total
  }
  cmake --build "$dir" -j "$jobs" || {
    fail "build in $dir"
    finish total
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

# The stages compare their builds with this one (and with the known bench).
export OSTREL_LINUX_BUILD="$release_dir" OSTREL_BUILD="$release_dir"
stage "Makefile and tools/abtest" test-build.sh build
stage_aside "ARM builds under qemu-user" test-arm.sh arm
stage "Windows builds under wine" test-windows.sh windows win32 win64
stage "Web build under node and chromium" test-web.sh web
stage_collect
stage_aside "Fuzzing the command loop, the FEN reader and the move reader" test-fuzz.sh fuzzing
stage "Build without GoogleTest, install tree, Debian package" test-install.sh install
stage "Front-end match in xboard" frontend-match.sh "front-end match" "$release_dir/ostrel"
stage "Chess960 self-play in xboard" frontend-match960.sh "Chess960 front-end match" "$release_dir/ostrel"
stage "Paths with blanks: the Makefile and a match from such a folder" test-blanks.sh blanks
stage_collect
# Further stages go here, one line each, as: stage "title" script name [args...]

banner "Format check (.clang-format)"
# The C++ sources: git's list where there is one (new files too), else the
# folders themselves.
sources() {
  cd "$root" || return
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -co --exclude-standard -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp'
  else
    find src tests tools -name '*.cpp' -o -name '*.h' | sort
  fi
}
format_check() {
  command -v clang-format >/dev/null 2>&1 || {
    fail "the format check: clang-format is not installed"
    return
  }
  local f unformatted=()
  while IFS= read -r f; do
    [ -f "$root/$f" ] || continue # deleted but not yet committed
    clang-format --dry-run --Werror "$root/$f" >/dev/null 2>&1 || unformatted+=("$f")
  done < <(sources)
  if [ "${#unformatted[@]}" = 0 ]; then
    pass "all sources follow .clang-format"
    return
  fi
  echo "not formatted as .clang-format says (clang-format -i fixes them):"
  printf '  %s\n' "${unformatted[@]}"
  if [ "${OSTREL_FORMAT_STRICT:-1}" = 0 ] && [ "${CI:-}" != true ]; then
    echo "(reported only: OSTREL_FORMAT_STRICT=0)"
  else
    fail "${#unformatted[@]} files differ from .clang-format"
  fi
}
format_check

banner "Format and lint check of the JavaScript (prettier, eslint)"
# The page's and the npm package's code, by the tools pinned in
# web/package-lock.json (node and npm are among the web stage's packages).
if web_packages; then
  js_style_check
else
  fail "the JavaScript check: npm ci in web/ could not install prettier and eslint"
fi

echo
finish total
