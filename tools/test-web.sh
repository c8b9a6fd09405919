#!/usr/bin/env bash
# Builds the WebAssembly engine (the "web" preset, Debian's emscripten) and
# the page, and tests them:
#   1. under node: "bench" gives the Linux build's node count, and a UCI
#      conversation over pipes (uci, isready, position, go depth with the
#      Linux build's lines, go with a clock, isready and stop during go
#      infinite, quit, end of input) works (web/test/node-uci.mjs);
#   2. the page's logic under node (web/test/unit.mjs);
#   3. in a real browser: Debian's chromium, headless, driven by
#      puppeteer-core against the local server (web/test/browser.mjs).
# Installs emscripten, chromium and npm when they are missing and this user
# may run apt-get. Without emscripten or node it says plainly that it skipped
# and exits 0; without chromium or the npm packages only the browser part is
# skipped. Under CI=true a skip is a failure.
#
# Environment: OSTREL_WEB_BUILD (default build-web), OSTREL_LINUX_BUILD
# (default build), CHROMIUM (the browser to drive; default chromium on PATH).
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/checks.sh"
web_build=${OSTREL_WEB_BUILD:-$root/build-web}
linux_build=${OSTREL_LINUX_BUILD:-$root/build}
# Debian's emscripten finds its JavaScript tools (acorn) here with node 20.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# node 20's fetch refuses a file path; without it the loader reads the file.
node_run=(node --no-experimental-fetch)

skip() {
  echo "web tests skipped: $*"
  if [ "${CI:-}" = true ]; then
    echo "web: 0 passed, 1 failed"  # under CI nothing may skip
    exit 1
  fi
  echo "web: 0 passed, 0 failed"
  exit 0
}
# The browser part skipped: said plainly, and a failure under CI.
browser_skip() {
  if [ "${CI:-}" = true ]; then fail "browser tests skipped under CI: $*"; else echo "browser tests skipped: $*"; fi
}

t_all=$(now)

# Adds the "<name>: N passed, M failed" line of a sub-test to the totals.
add_summary() {
  local log=$1 name=$2 summary
  summary=$(grep -E "^$name: [0-9]+ passed, [0-9]+ failed$" "$log" | tail -1)
  if [ -z "$summary" ]; then
    fail "$name ended without its summary"
    return
  fi
  summary=${summary#"$name: "}  # the name may hold blanks ("web units")
  passed=$((passed + $(echo "$summary" | awk '{print $1}')))
  failed=$((failed + $(echo "$summary" | awk '{print $3}')))
}

apt_install() {
  [ "$(id -u)" = 0 ] || return 1
  command -v apt-get >/dev/null 2>&1 || return 1
  echo "== installing $*"
  local log=/tmp/ostrel-web-install.log
  if ! { DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@" ||
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$@"; }; } >"$log" 2>&1; then
    tail -5 "$log"
    return 1
  fi
}

command -v node >/dev/null 2>&1 || skip "node is not installed"
if ! command -v emcmake >/dev/null 2>&1; then
  apt_install emscripten || skip "emscripten is not installed and cannot be installed here"
  command -v emcmake >/dev/null 2>&1 || skip "installing emscripten did not give emcmake"
fi

# The profile-guided web build trains on a native build by the clang that
# emscripten uses, which needs that clang's profile runtime.
if ! echo 'int main() { return 0; }' |
  clang++ -x c++ -fprofile-instr-generate - -o /tmp/ostrel-pgo-probe >/dev/null 2>&1; then
  apt_install clang libclang-rt-dev || echo "   (no profile runtime: the web build goes unguided)"
fi
pgo=()
[ "${CI:-}" = true ] && pgo=(-DOSTREL_WEB_PGO=ON)

# --- Build --------------------------------------------------------------------
t=$(now)
echo "== building the web engine in $web_build"
mkdir -p "$web_build"
if ! emcmake cmake -S "$root" -B "$web_build" --preset web -DOSTREL_WERROR=ON "${pgo[@]}" >"$web_build/build.log" 2>&1 ||
  ! cmake --build "$web_build" -j 4 >>"$web_build/build.log" 2>&1; then
  tail -40 "$web_build/build.log"
  fail "the web build"
  echo "web: $passed passed, $failed failed"
  exit 1
fi
loader="$web_build/ostrel.js"
# The Linux engine is the reference the web one must match node for node.
[ -f "$linux_build/CMakeCache.txt" ] ||
  cmake -S "$root" -B "$linux_build" -DOSTREL_TESTS=OFF >"$web_build/linux-build.log" 2>&1
cmake --build "$linux_build" --target ostrel -j 4 >>"$web_build/linux-build.log" 2>&1 ||
  fail "the Linux build in $linux_build (see $web_build/linux-build.log)"
echo "   built in $(since "$t")"

# --- bench under node -----------------------------------------------------------
# The node count is the search's fingerprint: the WebAssembly build must
# search exactly the nodes the Linux build does.
bench_line() { awk 'NF { last = $0 } END { print last }'; }
t=$(now)
echo "== bench under node"
linux_line=$(timeout 300 "$linux_build/ostrel" bench </dev/null 2>&1 | bench_line)
web_line=$(timeout 300 "${node_run[@]}" "$loader" bench </dev/null 2>&1 | bench_line)
echo "   linux: $linux_line"
echo "   web:   $web_line"
linux_nodes=$(echo "$linux_line" | awk '$2 == "nodes" { print $1 }')
web_nodes=$(echo "$web_line" | awk '$2 == "nodes" { print $1 }')
if [ -z "$linux_nodes" ]; then
  fail "bench: no node count from $linux_build/ostrel bench"
elif [ "$web_nodes" = "$linux_nodes" ]; then
  pass "bench: $web_nodes nodes, the same as the Linux build"
else
  fail "bench: the web build searched '${web_nodes}' nodes, the Linux build $linux_nodes"
fi
echo "   bench (both builds): $(since "$t")"

# --- A UCI conversation under node ------------------------------------------------
t=$(now)
echo "== a UCI conversation under node"
log="$web_build/node-uci.log"
timeout 300 node "$root/web/test/node-uci.mjs" "$loader" "$linux_build/ostrel" 2>&1 | tee "$log"
add_summary "$log" node-uci
echo "   conversation: $(since "$t")"

# --- The page in a real browser ------------------------------------------------------
# npm ci installs the page's packages at the versions in web/package-lock.json;
# the bundle is built from them, then chromium plays and analyses on it.
browser_tests() {
  local chromium=${CHROMIUM:-}
  [ -n "$chromium" ] || chromium=$(command -v chromium || command -v chromium-browser || true)
  if [ -z "$chromium" ]; then
    apt_install chromium || { browser_skip "chromium is not installed and cannot be installed here"; return; }
    chromium=$(command -v chromium || true)
    [ -n "$chromium" ] || { browser_skip "installing chromium did not give a chromium command"; return; }
  fi
  command -v npm >/dev/null 2>&1 || apt_install npm || { browser_skip "npm is not installed and cannot be installed here"; return; }
  local t
  t=$(now)
  echo "== the page: npm ci and the bundle"
  if ! (cd "$root/web" && timeout 300 npm ci --no-audit --no-fund) >"$web_build/npm.log" 2>&1; then
    tail -5 "$web_build/npm.log"
    browser_skip "npm ci could not install the page's packages"
    return
  fi
  # The page's logic under node: game tree, clock, PGN, typed moves.
  node "$root/web/test/unit.mjs" 2>&1 | tee "$web_build/web-units.log"
  add_summary "$web_build/web-units.log" "web units"
  if ! node "$root/web/build.mjs" "$web_build" 2>&1; then
    fail "the page's build (web/build.mjs)"
    return
  fi
  du -b "$web_build/site/ostrel.js" "$web_build/site/ostrel.wasm" "$web_build/site/bundle.js" \
    "$web_build/site/bundle.css" | awk '{ printf "   %-40s %8d bytes\n", $2, $1 }' | sed "s|$web_build/site/||"
  local raw=0 zipped=0 f
  for f in $(find "$web_build/site" -type f); do
    raw=$((raw + $(stat -c %s "$f")))
    zipped=$((zipped + $(gzip -9c "$f" | wc -c)))
  done
  echo "   the whole site: $raw bytes, $zipped bytes gzipped"
  echo "   built in $(since "$t")"
  t=$(now)
  echo "== the page in chromium ($("$chromium" --version 2>/dev/null | head -1))"
  local log="$web_build/browser.log"
  timeout 600 node "$root/web/test/browser.mjs" "$web_build/site" "$chromium" "$web_build" 2>&1 | tee "$log"
  add_summary "$log" browser
  echo "   browser test: $(since "$t")"
  timeout 280 node "$root/web/test/hosting.mjs" "$web_build/site" "$chromium" "$web_build" 2>&1 | tee "$web_build/hosting.log"; add_summary "$web_build/hosting.log" hosting
  timeout 290 node "$root/npm/test/package.mjs" "$web_build" "$linux_build/ostrel" "$chromium" 2>&1 | tee "$web_build/package.log"; add_summary "$web_build/package.log" package
}
browser_tests

echo "   web tests took $(since "$t_all") in all"
echo "web: $passed passed, $failed failed"
[ "$failed" = 0 ]
