#!/usr/bin/env bash
# Builds the WebAssembly engine (the "web" preset, Debian's emscripten) and
# the page, and tests them:
#   1. under node: "bench" gives the known node count, the Linux build's,
#      and a UCI
#      conversation over pipes (uci, isready, position, go depth with the
#      Linux build's lines, go with a clock, isready and stop during go
#      infinite, quit, end of input) works (web/test/node-uci.mjs);
#   2. the page's logic under node, with node's own test runner (node --test
#      web/test/unit/: the game tree, clocks, rules, typed moves, PGN, the
#      review, the scheduler and the controllers with a scripted engine);
#   3. in a real browser: Debian's chromium, headless, driven by
#      puppeteer-core against the local server (web/test/browser.mjs), and
#      once with a browser that cannot start: it must fail at once and
#      leave nothing running;
#   4. the node-only tests and the npm package's again under Debian 12's own
#      node 18, the oldest node supported, when the node on the PATH is a
#      newer one (Debian's nodejs 18 is unpacked into the build folder),
#      and the JavaScript's formatter and linter (tools/lint.sh runs
#      them under the node on the PATH);
#   5. a match through node-uci (npm), a third-party UCI client that keeps
#      the clock and sends winc/binc (tools/uci-match.mjs).
# As root it installs emscripten, node and npm, and chromium when they are
# missing, and the three JavaScript libraries Debian's node 18 loads
# (node-cjs-module-lexer, node-undici, node-busboy); what cannot be had is
# skipped, which fails the run under CI=true.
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
# Debian's python3 buffers its output when it is a pipe; the tests must not
# depend on a setting of this image's (python3 -m http.server says nothing).
unset PYTHONUNBUFFERED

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
# browser.mjs with a browser that fails at once (/bin/false): a FAIL line and
# the end within seconds, and nothing of it left running. Its output goes
# through a pipe as in the stage: a server left behind holding it would keep
# the reader waiting, as "| tee" waited. It runs in a session of its own so
# that anything it leaves can be found and ended.
failing_browser() {
  local dir pid rc took log left
  dir=$(mktemp -d)
  log="$web_build/browser-false.log"
  mkfifo "$dir/out"
  local t
  t=$(now)
  setsid node "$root/web/test/browser.mjs" "$web_build/site" /bin/false "$dir" >"$dir/out" 2>&1 &
  pid=$!
  timeout 20 cat "$dir/out" >"$log"
  local closed=$?
  took=$(since "$t")
  # What it started ends as its input closes: a moment after the output.
  local _
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    left=$(ps -eo pid=,sid= | awk -v s="$pid" '$2 == s && $1 != s { print $1 }')
    [ -z "$left" ] && break
    sleep 0.3
  done
  [ -z "$left" ] || ps -o pid=,args= -p "${left//$'\n'/,}" | sed 's/^/      left running: /'
  # shellcheck disable=SC2086 # one pid a word
  [ -z "$left" ] || kill $left 2>/dev/null
  kill "$pid" 2>/dev/null
  wait "$pid"
  rc=$?
  if [ "$closed" = 0 ] && [ "$rc" != 0 ] && grep -q '^FAIL  the browser test stopped' "$log" &&
    grep -q '^browser: 0 passed, 1 failed$' "$log" && [ -z "$left" ]; then
    pass "a browser that cannot start: browser.mjs fails at once (status $rc, its output closed after $took), nothing left running"
  else
    fail "a browser that cannot start: output closed: $([ "$closed" = 0 ] && echo yes || echo "no, after $took"), status $rc, left running: ${left:-none}"
    sed 's/^/      /' "$log" | head -20
  fi
  rm -rf "$dir"
}

# node_tests NODE NAME LOG FILES...: runs the node:test FILES under NODE into
# LOG, shows what failed (with the assertion's report) and the counts, and
# adds them to the totals as "NAME: N passed, M failed" (the leaves and the
# tests that hold them, as node counts them).
node_tests() {
  local node=$1 name=$2 log=$3 counts
  shift 3
  timeout 180 "$node" --test "$@" >"$log" 2>&1
  # Each failure with its report, without the stack.
  awk '/^ *not ok/ { on = 1 } on && /^ *stack:/ { skip = 1 }
    on && !skip && !/duration_ms:/ { print } /^ *\.\.\.$/ { on = skip = 0 }' "$log" | head -80
  counts=$(awk '/^# pass/ { p = $3 } /^# fail/ { f = $3 } END { printf "%d passed, %d failed", p, f }' "$log")
  echo "$name: $counts" >>"$log"
  tail -1 "$log" | sed 's/^/   /'
  add_summary "$log" "$name"
}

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
  beside "the page's other checks" page_checks "$chromium"
  beside "the page's panels" panel_checks "$chromium"
  beside "the package, ostrel-annotate and node 18" node_checks "$chromium"
  beside "the review of six master games" review_check
  t=$(now)
  echo "== the page in chromium ($("$chromium" --version 2>/dev/null | head -1))"
  local log="$web_build/browser.log"
  timeout 600 node "$root/web/test/browser.mjs" "$web_build/site" "$chromium" "$web_build" 2>&1 | tee "$log"
  add_summary "$log" browser
  echo "   browser test: $(since "$t")"
  failing_browser
  collect_beside
  uci_match
}

# The checks other than the main one each start their own server (on a free
# port) and their own browser (with a fresh profile), none plays on a clock
# and each writes only in a folder of its own: with 4 jobs or more they run
# beside the main one, in groups, each shown whole when all have ended.
page_checks() {
  local chromium=$1
  # Hosting without the isolation headers, and offline.
  timeout 280 node "$root/web/test/hosting.mjs" "$web_build/site" "$chromium" "$web_build" 2>&1 |
    tee "$web_build/hosting.log"
  add_summary "$web_build/hosting.log" hosting
  # A new version of the site while a page is open: its worker waits.
  timeout 120 node "$root/web/test/sw-update.mjs" "$web_build/site" "$chromium" "$web_build" 2>&1 | tee "$web_build/sw-update.log"
  add_summary "$web_build/sw-update.log" sw-update
  # Screenshots at three sizes, with the layout's measurements (web/test/layout.mjs).
  timeout 200 node "$root/web/test/layout.mjs" "$web_build/site" "$chromium" "$web_build" 2>&1 | tee "$web_build/layout.log"
  add_summary "$web_build/layout.log" layout
  timeout 300 node "$root/web/test/browser-page3.mjs" "$web_build/site" "$chromium" 2>&1 | tee "$web_build/page3.log"; add_summary "$web_build/page3.log" page3
  # Several lines and the threat, a link that holds the position or the game, the tuning under Advanced.
  timeout 300 node "$root/web/test/browser-page4.mjs" "$web_build/site" "$chromium" "$web_build" 2>&1 | tee "$web_build/page4.log"; add_summary "$web_build/page4.log" page4
}

# The page's checks of its panels: learning, Chess960, the levels, the editor.
panel_checks() {
  local chromium=$1
  timeout 300 node "$root/web/test/browser-learn.mjs" "$web_build/site" "$chromium" "$web_build" 2>&1 | tee "$web_build/learn.log"; add_summary "$web_build/learn.log" learn
  # Chess960: a numbered start, castling by clicks both ways, the PGN read back, analysis and review.
  timeout 300 node "$root/web/test/browser-960.mjs" "$web_build/site" "$chromium" "$web_build" 2>&1 | tee "$web_build/chess960.log"; add_summary "$web_build/chess960.log" chess960
  timeout 120 node "$root/web/test/browser-levels.mjs" "$web_build/site" "$chromium" "$web_build" 2>&1 | tee "$web_build/browser-levels.log"; add_summary "$web_build/browser-levels.log" levels
  timeout 300 node "$root/web/test/browser-editor.mjs" "$web_build/site" "$chromium" "$web_build" 2>&1 | tee "$web_build/editor.log"; add_summary "$web_build/editor.log" editor  # the board editor and premoves
}

# The npm package is built into the build folder by its check, under each
# node in turn: its two runs stay in one group.
node_checks() {
  local chromium=$1
  timeout 290 node "$root/npm/test/package.mjs" "$web_build" "$linux_build/ostrel" "$chromium" 2>&1 |
    tee "$web_build/package.log"
  add_summary "$web_build/package.log" package
  # ostrel-annotate over a small collection: jobs, shards, kill and resume, memory.
  timeout 480 node "$root/npm/test/annotate.mjs" "$linux_build/ostrel" 2>&1 | tee "$web_build/annotate.log"
  add_summary "$web_build/annotate.log" annotate
  lowest_node_tests "$chromium"
}

# The review of six master games with the web engine under node, against
# stockfish's reference: the longest check (every mark is looked at again,
# deeper), so it runs in a group of its own.
review_check() {
  timeout 900 "${node_run[@]}" "$root/web/test/review-games.mjs" "$loader" 2>&1 | tee "$web_build/review-games.log"
  add_summary "$web_build/review-games.log" review-games
}

# beside WHAT FUNCTION ARGS...: FUNCTION run beside what follows, its output
# and its counts kept until collect_beside (inline with fewer than 4 jobs).
beside_pids=()
beside_names=()
beside() {
  local what=$1 name
  shift
  if [ "$jobs" -lt 4 ]; then
    "$@"
    return
  fi
  name=beside-${#beside_pids[@]}
  (
    passed=0 failed=0
    "$@"
    echo "$name: $passed passed, $failed failed"
  ) >"$web_build/$name.log" 2>&1 &
  beside_pids+=("$!")
  beside_names+=("$name|$what")
  echo "   ($what: started, shown when done)"
}
collect_beside() {
  local i name what
  [ "${#beside_pids[@]}" -gt 0 ] || return 0
  wait_progress "waiting for the checks started beside" "${beside_pids[@]}"
  for i in "${!beside_pids[@]}"; do
    IFS='|' read -r name what <<<"${beside_names[$i]}"
    echo "== $what"
    grep -v "^$name: [0-9]* passed, [0-9]* failed\$" "$web_build/$name.log"
    add_summary "$web_build/$name.log" "$name"
  done
}

# Debian 12's own node is 18, the oldest the page's tools run under. This
# image's node is a newer one from another archive, which Debian's nodejs
# package would replace: so Debian's nodejs and libnode are unpacked into
# the build folder and run from there. The JavaScript libraries that node
# loads from /usr/share/nodejs are small Debian packages of their own that
# install beside either node. Prints the command that runs node 18.
lowest_node() {
  local dir="$web_build/debian-node" version libnode deb lib
  if [ "$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null)" = 18 ]; then
    command -v node
    return
  fi
  if [ ! -x "$dir/usr/bin/node" ]; then
    need_packages node-cjs-module-lexer node-undici node-busboy node-acorn >&2 || return 1
    version=$(apt-cache madison nodejs | awk '$3 ~ /^18\./ { print $3; exit }')
    if [ -z "$version" ] && [ "$(id -u)" = 0 ]; then
      apt-get -qq update >/dev/null 2>&1
      version=$(apt-cache madison nodejs | awk '$3 ~ /^18\./ { print $3; exit }')
    fi
    [ -n "$version" ] || return 1
    libnode=$(apt-cache depends "nodejs=$version" | awk '$1 == "Depends:" && $2 ~ /^libnode/ { print $2; exit }')
    rm -rf "$dir"
    mkdir -p "$dir/debs"
    echo "== unpacking Debian's nodejs $version and $libnode into $dir" >&2
    (cd "$dir/debs" && apt-get download "nodejs=$version" "$libnode=$version") >"$dir/download.log" 2>&1 || return 1
    for deb in "$dir"/debs/*.deb; do
      dpkg-deb -x "$deb" "$dir" || return 1
    done
  fi
  lib=$(find "$dir/usr/lib" -name 'libnode.so.*' -printf '%h\n' | head -1)
  printf '#!/bin/sh\nLD_LIBRARY_PATH="%s" exec "%s" "$@"\n' "$lib" "$dir/usr/bin/node" >"$dir/node"
  chmod +x "$dir/node"
  "$dir/node" --version >/dev/null 2>&1 || return 1
  echo "$dir/node"
}

# The tests that need no browser of their own, and the npm package's (its
# page loads puppeteer-core, an ES module), under node 18 too.
lowest_node_tests() {
  local chromium=$1 node18 t
  if [ "$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null)" = 18 ]; then
    echo "   (node on the PATH is 18, the oldest supported: the tests above ran under it)"
    return
  fi
  node18=$(lowest_node) || {
    skip_part "the tests under node 18" "Debian's nodejs 18 could not be unpacked (see $web_build/debian-node)"
    return
  }
  t=$(now)
  echo "== the node-only tests under Debian's node $("$node18" --version)"
  local name
  for name in node-uci package annotate; do
    local log="$web_build/node18-$name.log"
    case $name in
      node-uci) timeout 300 "$node18" "$root/web/test/node-uci.mjs" "$loader" "$linux_build/ostrel" >"$log" 2>&1 ;;
      package) timeout 290 "$node18" "$root/npm/test/package.mjs" "$web_build" "$linux_build/ostrel" "$chromium" >"$log" 2>&1 ;;
      annotate) timeout 480 "$node18" "$root/npm/test/annotate.mjs" "$linux_build/ostrel" >"$log" 2>&1 ;;
    esac
    grep '^FAIL' "$log"
    tail -1 "$log" | sed 's/^/   node 18, /'
    add_summary "$log" "$name"
  done
  # The page's unit tests (node:test) under node 18's own runner.
  node_tests "$node18" node18-test "$web_build/node18-test.log" "$root"/web/test/unit/*.test.mjs
  # The formatter and the linter run under the oldest node too.
  js_style_check "$node18"
  echo "   under node 18: $(since "$t")"
}

# Six games at 5 s + 0.1 s, engine against engine through node-uci with the
# driver's clock: what each engine received, legal moves, no loss on time.
uci_match() {
  local dir="$web_build/uci-match" t
  t=$(now)
  echo "== a match through node-uci with a clock and increments (5 s + 0.1 s)"
  mkdir -p "$dir"
  cp "$root/tools/uci-match/package.json" "$root/tools/uci-match/package-lock.json" "$dir/"
  if ! (cd "$dir" && timeout 300 npm ci --ignore-scripts --no-audit --no-fund) >"$dir/npm.log" 2>&1; then
    tail -5 "$dir/npm.log"
    skip_part "the node-uci match" "npm ci could not install node-uci"
    return
  fi
  timeout 300 node "$root/tools/uci-match.mjs" --modules "$dir" --engine "$linux_build/ostrel" --games 6 \
    --base 5000 --inc 100 --jobs 3 --logs "$dir/logs" 2>&1 | tee "$dir/match.log"
  add_summary "$dir/match.log" uci-match
  echo "   match: $(since "$t")"
}
browser_tests

# The levels in real games: the lowest loses to the piece-grabber, every level
# keeps to its clock (web/test/levels-play.mjs).
timeout 300 node --no-experimental-fetch "$root/web/test/levels-play.mjs" "$loader" 2>&1 | tee "$web_build/levels-play.log"
add_summary "$web_build/levels-play.log" levels-play

# node:test: the page's logic (the game tree, clocks, rules, typed moves, PGN,
# the review; the scheduler, the play, analysis and review logic with a
# scripted engine; the game model, the server) and the npm package's promises.
OSTREL_WEB_BUILD="$web_build" node_tests node node-test "$web_build/node-test.log" \
  "$root"/web/test/unit/*.test.mjs "$root/web/test/engine-end.test.mjs"

finish web
