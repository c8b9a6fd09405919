#!/usr/bin/env bash
# Builds the WebAssembly engine (the "web" preset, Debian's emscripten) and
# the page, and tests them:
#   1. under node: "bench" gives the known node count, the Linux build's,
#      and a UCI
#      conversation over pipes (uci, isready, position, go depth with the
#      Linux build's lines, go with a clock, isready and stop during go
#      infinite, quit, end of input) works (web/test/node-uci.mjs);
#   2. the page's logic under node (web/test/unit.mjs);
#   3. in a real browser: Debian's chromium, headless, driven by
#      puppeteer-core against the local server (web/test/browser.mjs).
# As root it installs emscripten, node and npm, and chromium when they are
# missing; what cannot be had is skipped, which fails the run under CI=true.
#
# Environment: OSTREL_WEB_BUILD (default build-web), OSTREL_LINUX_BUILD
# (default build), CHROMIUM (the browser to drive; default chromium on PATH),
# OSTREL_JOBS the parallelism.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/checks.sh"
web_build=${OSTREL_WEB_BUILD:-$root/build-web}
linux_build=${OSTREL_LINUX_BUILD:-$root/build}
# Debian's emscripten finds its JavaScript tools (acorn) here with node 20.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# node 20's fetch refuses a file path; without it the loader reads the file.
node_run=(node --no-experimental-fetch)

need_stage web || skip_stage web "emscripten, node, npm or chromium cannot be installed here"
for tool in node npm emcmake; do
  command -v $tool >/dev/null 2>&1 || skip_stage web "the packages are installed, but $tool is not on the PATH"
done

# The profile-guided web build trains on a native build by the clang that
# emscripten uses (clang and its profile runtime, in the stage's packages);
# under CI a machine without them fails rather than builds the slower engine.
pgo=()
[ "${CI:-}" = true ] && pgo=(-DOSTREL_WEB_PGO=ON)

# --- Build --------------------------------------------------------------------
t=$(now)
echo "== building the web engine in $web_build"
mkdir -p "$web_build"
if ! emcmake cmake -S "$root" -B "$web_build" --preset web -DOSTREL_WERROR=ON "${pgo[@]}" >"$web_build/build.log" 2>&1 ||
  ! cmake --build "$web_build" -j "$jobs" >>"$web_build/build.log" 2>&1; then
  tail -40 "$web_build/build.log"
  fail "the web build"
  finish web
fi
loader="$web_build/ostrel.js"
# The Linux engine is the reference the web one must match node for node.
[ -f "$linux_build/CMakeCache.txt" ] ||
  cmake -S "$root" -B "$linux_build" -DOSTREL_TESTS=OFF >"$web_build/linux-build.log" 2>&1
cmake --build "$linux_build" --target ostrel -j "$jobs" >>"$web_build/linux-build.log" 2>&1 ||
  fail "the Linux build in $linux_build (see $web_build/linux-build.log)"
echo "   built in $(since "$t")"

# --- bench under node -----------------------------------------------------------
# The node count is the search's fingerprint: the WebAssembly build must
# search exactly the known nodes, and the nodes the Linux build does.
bench_line() { awk 'NF { last = $0 } END { print last }'; }
t=$(now)
echo "== bench under node"
linux_line=$(timeout 300 "$linux_build/ostrel" bench </dev/null 2>&1 | bench_line)
web_bench=$(timeout 300 "${node_run[@]}" "$loader" bench </dev/null 2>&1)
web_line=$(echo "$web_bench" | bench_line)
check_bench "web" "$web_bench"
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
  [ -n "$chromium" ] || {
    skip_part "browser tests" "no chromium command"
    return
  }
  local t
  t=$(now)
  echo "== the page: npm ci and the bundle"
  if ! (cd "$root/web" && timeout 300 npm ci --no-audit --no-fund) >"$web_build/npm.log" 2>&1; then
    tail -5 "$web_build/npm.log"
    skip_part "browser tests" "npm ci could not install the page's packages"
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
    "$web_build/site/bundle.css" | awk -F '\t' '{ n = split($2, p, "/"); printf "   %-40s %8d bytes\n", p[n], $1 }'
  local raw=0 zipped=0 f
  # The compressed copies the server sends are left out: they are the same files.
  while IFS= read -r -d '' f; do
    raw=$((raw + $(stat -c %s "$f")))
    zipped=$((zipped + $(gzip -9c "$f" | wc -c)))
  done < <(find "$web_build/site" -type f ! -name '*.gz' ! -name '*.br' -print0)
  echo "   the whole site: $raw bytes, $zipped bytes gzipped"
  echo "   built in $(since "$t")"
  t=$(now)
  echo "== the page in chromium ($("$chromium" --version 2>/dev/null | head -1))"
  local log="$web_build/browser.log"
  timeout 600 node "$root/web/test/browser.mjs" "$web_build/site" "$chromium" "$web_build" 2>&1 | tee "$log"
  add_summary "$log" browser
  echo "   browser test: $(since "$t")"
  # Hosting without the isolation headers, offline, and the npm package.
  timeout 280 node "$root/web/test/hosting.mjs" "$web_build/site" "$chromium" "$web_build" 2>&1 |
    tee "$web_build/hosting.log"
  add_summary "$web_build/hosting.log" hosting
  timeout 290 node "$root/npm/test/package.mjs" "$web_build" "$linux_build/ostrel" "$chromium" 2>&1 |
    tee "$web_build/package.log"
  add_summary "$web_build/package.log" package
}
browser_tests

# A short level ladder (the full one is tools/level-ladder.sh, run by hand),
# and the review's and the levels' logic under node.
OSTREL_WEB_BUILD="$web_build" timeout 600 "$root/tools/level-ladder.sh" --short 2>&1 |
  tee "$web_build/ladder.log" | grep -E 'FAIL|scored'
add_summary "$web_build/ladder.log" ladder
for t in review levels; do
  timeout 120 node "$root/web/test/$t.test.mjs" >"$web_build/$t.log" 2>&1
  grep -v '^ok' "$web_build/$t.log"
  add_summary "$web_build/$t.log" "$t"
done

finish web
