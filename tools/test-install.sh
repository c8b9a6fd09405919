#!/usr/bin/env bash
# Checks the engine as a user gets it, in a scratch folder:
#   1. configure and build with GoogleTest hidden from CMake: the engine
#      builds and one message says how to get the tests;
#   2. the command line: --help, -h, --version and arguments it does not know;
#   3. cmake --install with a scratch prefix under DESTDIR: exactly the
#      expected files, xboard's plugin file naming the installed program, the
#      installed program answering "uci" and running bench with the usual node
#      count, and the man page rendering without warnings;
#   4. cpack -G DEB: its contents, its control fields and lintian (an error
#      fails; warnings are shown).
# As root it installs lintian, man-db, groff-base, dpkg-dev and file when
# they are missing; without them it skips (a failure under CI=true).
#
# Environment: OSTREL_INSTALL_BUILD names the scratch build folder (default:
# a temporary one, removed at the end); OSTREL_JOBS the parallelism.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/checks.sh"
scratch=$(mktemp -d /tmp/ostrel-install.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
build=${OSTREL_INSTALL_BUILD:-$scratch/build}
dest=$scratch/dest
prefix=/opt/ostrel-test

# --- Tools ---------------------------------------------------------------------------
need_stage install || skip_stage install "lintian, man-db, groff-base, dpkg-dev or file cannot be installed here"
for tool in lintian man groff dpkg-deb dpkg-shlibdeps file gzip; do
  command -v "$tool" >/dev/null 2>&1 || skip_stage install "the packages are installed, but $tool is not on the PATH"
done

# --- 1. A build without GoogleTest ------------------------------------------------------
t=$(now)
echo "== configure and build in $build with GoogleTest hidden"
if ! cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  >"$scratch/configure.log" 2>&1; then
  cat "$scratch/configure.log"
  fail "configure without GoogleTest"
  finish install
fi
message=$(grep -c 'GoogleTest not found: building the engine without its tests.*apt-get install libgtest-dev' \
  "$scratch/configure.log")
check "configure without GoogleTest: one message on how to get the tests" 1 "$message"
if ! cmake --build "$build" -j "$jobs" >"$scratch/build.log" 2>&1; then
  tail -30 "$scratch/build.log"
  fail "build without GoogleTest"
  finish install
fi
engine=$build/ostrel
# Insisting on the tests without GoogleTest stops at configure time, naming
# the package to install.
if cmake -S "$root" -B "$scratch/build-gtest" -DOSTREL_TESTS=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  >"$scratch/configure-gtest.log" 2>&1; then
  fail "configure with -DOSTREL_TESTS=ON and GoogleTest hidden went through"
else
  message=$(tr -s ' \n' ' ' <"$scratch/configure-gtest.log" | grep -c 'needs GoogleTest.*apt-get install libgtest-dev')
  check "configure with -DOSTREL_TESTS=ON and GoogleTest hidden: an error naming libgtest-dev" 1 "$message"
fi
if [ -x "$engine" ] && [ ! -e "$build/tests" ]; then
  pass "build without GoogleTest: the engine, and no tests"
else
  fail "build without GoogleTest: engine $(ls "$engine" 2>&1), tests folder $(ls -d "$build/tests" 2>&1)"
fi
echo "   built in $(since "$t")"

# --- 2. The command line ----------------------------------------------------------------
echo "== the command line"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
# run ARGS...: sets out, err and rc
run() {
  out=$(
    set -o pipefail
    timeout 20 "$engine" "$@" </dev/null 2>"$scratch/stderr" | capped
  )
  rc=$?
  err=$(capped <"$scratch/stderr")
}
run --help
help_text=$out
if [ "$rc" = 0 ] && [ -z "$err" ] && [ "${out%%$'\n'*}" = "Usage: ostrel [bench [depth] | --help | --version]" ] &&
  echo "$out" | grep -q 'standard input' && echo "$out" | grep -q '^  bench \[depth\]'; then
  pass "--help: the usage on standard output, status 0"
else
  fail "--help: status $rc, stdout '$out', stderr '$err'"
fi
run -h
check "-h: the same as --help (status $rc)" "0 $help_text" "$rc $out"
run --version
check "--version: \"Ostrel $version\", status 0" "0 Ostrel $version" "$rc $out"
id_name=$(printf 'uci\nquit\n' | timeout 20 "$engine" | capped | grep '^id name ')
check "id name shows the same version" "id name $out" "$id_name"
for args in "--bogus" "-v" "uci" "bench x" "bench 3 4" "--help extra" "--version --help"; do
  # shellcheck disable=SC2086 # the words are the arguments
  run $args
  check "\"ostrel $args\": the usage on standard error, status 2" "2||$help_text" "$rc|$out|$err"
done

# --- 3. cmake --install ------------------------------------------------------------------
t=$(now)
echo "== cmake --install --prefix $prefix with DESTDIR=$dest"
if DESTDIR=$dest cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
  pass "cmake --install"
else
  cat "$scratch/install.log"
  fail "cmake --install"
fi
installed=$(cd "$dest" && find . -type f | sort)
check "the install tree" ".$prefix/games/ostrel
.$prefix/share/doc/ostrel/LICENSE
.$prefix/share/doc/ostrel/README.md
.$prefix/share/games/plugins/uci/ostrel.eng
.$prefix/share/man/man6/ostrel.6.gz" "$installed"
check "xboard's plugin file names the installed program" "plugin spec 0.0
$prefix/games/ostrel
chess" "$(cat "$dest$prefix/share/games/plugins/uci/ostrel.eng" 2>&1)"
installed_engine=$dest$prefix/games/ostrel
uci=$(printf 'uci\nisready\nquit\n' | timeout 20 "$installed_engine" 2>&1 | capped)
if [ "$(echo "$uci" | head -1)" = "id name Ostrel $version" ] && echo "$uci" | grep -qx uciok &&
  [ "$(echo "$uci" | tail -1)" = readyok ]; then
  pass "the installed program answers uci ($(echo "$uci" | grep -c '^option ') options) and isready"
else
  fail "the installed program's answer to uci: $uci"
fi
check_bench "the installed program" "$(timeout 300 "$installed_engine" bench </dev/null 2>&1 | capped)"
man_page=$dest$prefix/share/man/man6/ostrel.6.gz
rendered=$(MANWIDTH=80 man --warnings -l "$man_page" 2>"$scratch/man.err")
if [ ! -s "$scratch/man.err" ] && echo "$rendered" | grep -q '^ *ostrel - UCI chess engine' &&
  echo "$rendered" | grep -q "Ostrel $version"; then
  pass "man -l renders the page without warnings ($(echo "$rendered" | wc -l) lines)"
else
  fail "man -l: $(head -5 "$scratch/man.err")"
fi
warnings=$(gzip -dc "$man_page" | groff -man -ww -z 2>&1)
check "groff -man -ww finds nothing to warn about" "" "$warnings"
echo "   install checks: $(since "$t")"

# --- 4. The Debian package -----------------------------------------------------------------
t=$(now)
echo "== cpack -G DEB"
if ! (cd "$build" && cpack -G DEB) >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  fail "cpack -G DEB"
  finish install
fi
arch=$(dpkg --print-architecture)
deb=$build/ostrel_${version}_$arch.deb
if [ -f "$deb" ]; then
  pass "cpack -G DEB made $(basename "$deb")"
else
  fail "cpack -G DEB made no $(basename "$deb"): $(ls "$build"/*.deb 2>&1)"
  finish install
fi
dpkg-deb -c "$deb" | sed 's/^/      /'
check "the .deb's files" "./usr/games/ostrel
./usr/share/doc/ostrel/README.md
./usr/share/doc/ostrel/changelog.gz
./usr/share/doc/ostrel/copyright
./usr/share/games/plugins/uci/ostrel.eng
./usr/share/man/man6/ostrel.6.gz" "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort)"
fields=$(dpkg-deb -f "$deb" Package Version Architecture Section Priority Suggests)
check "the .deb's control fields" "Package: ostrel
Version: $version
Architecture: $arch
Section: games
Priority: optional
Suggests: xboard | scid, polyglot" "$fields"
depends=$(dpkg-deb -f "$deb" Depends)
if echo "$depends" | grep -q '^libc6 (>= [0-9.]*)' && echo "$depends" | grep -q 'libstdc++6'; then
  pass "Depends from dpkg-shlibdeps: $depends"
else
  fail "Depends: '$depends'"
fi
mkdir -p "$scratch/deb" && dpkg-deb -x "$deb" "$scratch/deb" && dpkg-deb -e "$deb" "$scratch/deb/DEBIAN"
check "the .deb's plugin file names /usr/games/ostrel" "/usr/games/ostrel" \
  "$(sed -n 2p "$scratch/deb/usr/share/games/plugins/uci/ostrel.eng")"
grep -q 'touch "/usr/share/games/plugins/uci/ostrel.eng"' "$scratch/deb/DEBIAN/postinst" 2>/dev/null &&
  pass "postinst dates the plugin file at installation" || fail "postinst: $(cat "$scratch/deb/DEBIAN/postinst" 2>&1)"
kind=$(file -b "$scratch/deb/usr/games/ostrel")
case "$kind" in
  *", stripped"*) pass "the packaged program is stripped" ;;
  *) fail "the packaged program: $kind" ;;
esac
lintian --pedantic -I -E "$deb" >"$scratch/lintian.log" 2>&1
grep -v 'running with root privileges' "$scratch/lintian.log" | sed 's/^/      /'
errors=$(grep -c '^E: ' "$scratch/lintian.log")
check "lintian: no errors ($(grep -c '^W: ' "$scratch/lintian.log") warnings)" 0 "$errors"
echo "   Debian package checks: $(since "$t")"
finish install
