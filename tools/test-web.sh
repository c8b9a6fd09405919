#!/usr/bin/env bash
# The web stage, one check a call, each a CTest test of the label "web"
# (cmake/stages.cmake), so that CTest runs them beside one another:
#   setup          builds the WebAssembly engine (the "web" preset, Debian's
#                  emscripten), the Linux engine it is compared with, the
#                  page's packages (npm ci) and the site; every other check
#                  needs it;
#   node18         unpacks Debian 12's node 18, for the node18- checks;
#   bench          under node, the known node count, the Linux build's;
#   node-uci       a UCI conversation over pipes (uci, isready, position, go
#                  depth with the Linux build's lines, go with a clock,
#                  isready and stop during go infinite, quit, end of input;
#                  web/test/node-uci.mjs);
#   unit           the page's logic under node's own test runner (the game
#                  tree, clocks, rules, typed moves, PGN, the review, the
#                  scheduler and the controllers with a scripted engine);
#   browser        the page in Debian's chromium, headless, driven by
#                  puppeteer-core (web/test/browser.mjs);
#   browser-false  browser.mjs with a browser that cannot start: it must fail
#                  at once and leave nothing running;
#   hosting, sw-update, layout, page3, page4, learn, chess960, levels, editor
#                  the page's other checks in chromium, each with its own
#                  server (on a free port) and browser profile;
#   package        the npm package as a user gets it; annotate: ostrel-annotate;
#   review-games   six master games reviewed under node;
#   levels-play    the levels in real games, on the clock;
#   uci-match      a match through node-uci (npm), a third-party UCI client
#                  that keeps the clock and sends winc/binc;
#   node18-node-uci, node18-package, node18-annotate, node18-unit, node18-lint
#                  the node-only checks, the npm package's and the
#                  JavaScript's formatter and linter again under Debian 12's
#                  own node 18, the oldest node supported, when the node on
#                  the PATH is a newer one.
# Each ends with the line "web.CHECK: N passed, M failed" and fails by its
# status; a check whose program ends with a failing status fails even when
# the program counted no failure. As root the setup installs emscripten,
# node and npm, and chromium when they are missing, and the three JavaScript
# libraries Debian's node 18 loads (node-cjs-module-lexer, node-undici,
# node-busboy); what cannot be had is skipped, which fails the run under
# CI=true.
#
# Usage: bash tools/test-web.sh CHECK (ctest --test-dir build -L web runs
# them all). Environment: OSTREL_WEB_BUILD (default build-web),
# OSTREL_LINUX_BUILD (default build), CHROMIUM (the browser to drive;
# default chromium on PATH), OSTREL_JOBS the parallelism of the build.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/checks.sh"
web_build=${OSTREL_WEB_BUILD:-$root/build-web}
linux_build=${OSTREL_LINUX_BUILD:-$root/build}
loader="$web_build/ostrel.js"
# Debian's emscripten finds its JavaScript tools (acorn) here with node 20.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# node 20's fetch refuses a file path; without it the loader reads the file.
node_run=(node --no-experimental-fetch)
# Debian's python3 buffers its output when it is a pipe; the tests must not
# depend on a setting of this image's (python3 -m http.server says nothing).
unset PYTHONUNBUFFERED

# --- Setup -----------------------------------------------------------------------
# The profile-guided web build trains on a native build by the clang that
# emscripten uses (clang and its profile runtime, in the stage's packages);
# under CI a machine without them fails rather than builds the slower engine.
setup() {
  need_stage web || skip_stage web.setup "emscripten, node, npm or chromium cannot be installed here"
  local tool
  for tool in node npm emcmake; do
    command -v $tool >/dev/null 2>&1 || skip_stage web.setup "the packages are installed, but $tool is not on the PATH"
  done
  local pgo=()
  [ "${CI:-}" = true ] && pgo=(-DOSTREL_WEB_PGO=ON)
  local t
  t=$(now)
  echo "== building the web engine in $web_build"
  mkdir -p "$web_build"
  if ! emcmake cmake -S "$root" -B "$web_build" --preset web -DOSTREL_WERROR=ON "${pgo[@]}" >"$web_build/build.log" 2>&1 ||
    ! cmake --build "$web_build" -j "$jobs" >>"$web_build/build.log" 2>&1; then
    tail -40 "$web_build/build.log"
    fail "the web build"
    return
  fi
  pass "the web build"
  # The Linux engine is the reference the web one must match node for node.
  [ -f "$linux_build/CMakeCache.txt" ] ||
    cmake -S "$root" -B "$linux_build" -DOSTREL_TESTS=OFF >"$web_build/linux-build.log" 2>&1
  if cmake --build "$linux_build" --target ostrel -j "$jobs" >>"$web_build/linux-build.log" 2>&1; then
    pass "the Linux build in $linux_build"
  else
    fail "the Linux build in $linux_build (see $web_build/linux-build.log)"
  fi
  echo "   built in $(since "$t")"
  site
}

# Debian's node 18 unpacked, for the node18- checks; beside the build, as
# its download may take a while.
setup_node18() {
  need_packages nodejs || skip_stage web.node18 "node cannot be installed here"
  if [ "$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null)" = 18 ]; then
    echo "   (node on the PATH is 18, the oldest supported: nothing to unpack)"
  elif lowest_node >/dev/null; then
    pass "Debian's node 18 in $web_build/debian-node"
  else
    skip_part "the checks under node 18" "Debian's nodejs 18 could not be unpacked (see $web_build/debian-node)"
  fi
}

# The page's packages at the versions in web/package-lock.json, the bundle
# built from them, and the npm package.
site() {
  local t
  t=$(now)
  echo "== the page: npm ci and the bundle"
  rm -rf "$web_build/site"
  # Installed already by the lint stage as a rule: npm ci only when they are
  # not as the lock says (it would take them away from under a check that
  # reads them).
  if ! web_packages; then
    skip_part "the page's checks" "npm ci could not install the page's packages"
    return
  fi
  if ! node "$root/web/build.mjs" "$web_build" 2>&1; then
    fail "the page's build (web/build.mjs)"
    return
  fi
  pass "the page's build (web/build.mjs)"
  # The npm package, for the checks of its promises (web.unit); web.package
  # builds it again, from the start, under each node.
  if node "$root/npm/build.mjs" "$web_build" >"$web_build/npm-build.log" 2>&1; then
    pass "the npm package (npm/build.mjs)"
  else
    tail -20 "$web_build/npm-build.log"
    fail "the npm package (npm/build.mjs)"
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
}

# What a check needs of the setup: the engine (and the site, for a page
# check); without them it is skipped, which fails under CI=true.
need_setup() {
  [ -f "$loader" ] || skip_stage "web.$check" "no web engine in $web_build (the check web.setup builds it)"
  [ -x "$linux_build/ostrel" ] || skip_stage "web.$check" "no Linux engine in $linux_build"
}
need_site() {
  need_setup
  [ -f "$web_build/site/index.html" ] || skip_stage "web.$check" "no site in $web_build/site (web.setup builds it)"
  chromium=${CHROMIUM:-}
  [ -n "$chromium" ] || chromium=$(command -v chromium || command -v chromium-browser || true)
  [ -n "$chromium" ] || skip_stage "web.$check" "no chromium command"
}

# --- bench under node -----------------------------------------------------------
# The node count is the search's fingerprint: the WebAssembly build must
# search exactly the known nodes, and the nodes the Linux build does.
bench() {
  need_setup
  bench_line() { awk 'NF { last = $0 } END { print last }'; }
  local linux_line web_bench web_line linux_nodes web_nodes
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
}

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
  local node=$1 name=$2 log=$3 counts rc before=$failed
  shift 3
  timeout 180 "$node" --test "$@" >"$log" 2>&1
  rc=$?
  # Each failure with its report, without the stack.
  awk '/^ *not ok/ { on = 1 } on && /^ *stack:/ { skip = 1 }
    on && !skip && !/duration_ms:/ { print } /^ *\.\.\.$/ { on = skip = 0 }' "$log" | head -80
  counts=$(awk '/^# pass/ { p = $3 } /^# fail/ { f = $3 } END { printf "%d passed, %d failed", p, f }' "$log")
  echo "$name: $counts" >>"$log"
  tail -1 "$log" | sed 's/^/   /'
  add_summary "$log" "$name"
  [ "$rc" = 0 ] || [ "$failed" != "$before" ] || fail "$name: ended with status $rc"
}

# The page's checks in chromium: CHECK|script|the log's name|timeout in
# seconds|the summary's name. Each starts its own server on a free port and
# its own browser with a fresh profile, and writes only files of its own
# (its screenshots, its copy of the site) in the build folder.
page_checks=(
  "browser|browser.mjs|browser|600|browser"
  "hosting|hosting.mjs|hosting|280|hosting"
  "sw-update|sw-update.mjs|sw-update|120|sw-update"
  "layout|layout.mjs|layout|200|layout"
  "page3|browser-page3.mjs|page3|300|page3"
  "page4|browser-page4.mjs|page4|300|page4"
  "learn|browser-learn.mjs|learn|300|learn"
  "chess960|browser-960.mjs|chess960|300|chess960"
  "levels|browser-levels.mjs|browser-levels|120|levels"
  "editor|browser-editor.mjs|editor|300|editor"
)
# page_check CHECK: one of the table's.
page_check() {
  local row name script log limit summary
  for row in "${page_checks[@]}"; do
    IFS='|' read -r name script log limit summary <<<"$row"
    [ "$name" = "$1" ] || continue
    need_site
    [ "$name" = browser ] && echo "   ($("$chromium" --version 2>/dev/null | head -1))"
    logged_check "$summary" "$web_build/$log.log" \
      timeout "$limit" node "$root/web/test/$script" "$web_build/site" "$chromium" "$web_build"
    return 0
  done
  return 1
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

# node_check NODE CHECK: a check that needs no browser of its own, or the npm
# package's (its page loads puppeteer-core, an ES module), under NODE; the
# "node18-" checks under node 18, unpacked by web.node18.
node_check() {
  local node=$1 prefix=
  [ "$node" = node ] || prefix=node18-
  case $2 in
    node-uci)
      need_setup
      logged_check node-uci "$web_build/${prefix}node-uci.log" \
        timeout 300 "$node" "$root/web/test/node-uci.mjs" "$loader" "$linux_build/ostrel"
      ;;
    package)
      # The package is built into the build folder (npm/ostrel) under each
      # node in turn: CTest keeps the two runs apart.
      need_site
      logged_check package "$web_build/${prefix}package.log" \
        timeout 600 "$node" "$root/npm/test/package.mjs" "$web_build" "$linux_build/ostrel" "$chromium"
      ;;
    annotate)
      # ostrel-annotate over a small collection: jobs, shards, kill and resume, memory.
      need_setup
      logged_check annotate "$web_build/${prefix}annotate.log" \
        timeout 1500 "$node" "$root/npm/test/annotate.mjs" "$linux_build/ostrel"
      ;;
    unit)
      # node:test: the page's logic (the game tree, clocks, rules, typed
      # moves, PGN, the review; the scheduler, the play, analysis and review
      # logic with a scripted engine; the game model, the server) and, under
      # the node on the PATH, the npm package's promises.
      local extra=()
      [ -n "$prefix" ] || extra=("$root/web/test/engine-end.test.mjs")
      need_setup
      OSTREL_WEB_BUILD="$web_build" node_tests "$node" "${prefix}unit" "$web_build/${prefix}unit.log" \
        "$root"/web/test/unit/*.test.mjs "${extra[@]}"
      ;;
    lint)
      # The formatter and the linter run under the oldest node too (tools/lint.sh
      # runs them under the node on the PATH).
      js_style_check "$node"
      ;;
    *) return 1 ;;
  esac
}

# node18 CHECK: node_check under Debian's node 18.
node18() {
  local node18
  if [ "$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null)" = 18 ]; then
    echo "   (node on the PATH is 18, the oldest supported: web.$1 ran under it)"
    return 0
  fi
  if ! node18=$("$web_build/debian-node/node" --version 2>/dev/null); then
    skip_part "web.node18-$1" "Debian's nodejs 18 is not in $web_build/debian-node (web.node18 unpacks it)"
    return 0
  fi
  echo "== under Debian's node $node18"
  node_check "$web_build/debian-node/node" "$1"
}

# The review of six master games with the web engine under node, against
# stockfish's reference: every mark is looked at again, deeper.
review_games() {
  need_setup
  logged_check review-games "$web_build/review-games.log" \
    timeout 1500 "${node_run[@]}" "$root/web/test/review-games.mjs" "$loader"
}

# The levels in real games: the lowest loses to the piece-grabber, every level
# keeps to its clock (web/test/levels-play.mjs).
levels_play() {
  need_setup
  logged_check levels-play "$web_build/levels-play.log" \
    timeout 300 "${node_run[@]}" "$root/web/test/levels-play.mjs" "$loader"
}

# Six games at 5 s + 0.1 s, engine against engine through node-uci with the
# driver's clock: what each engine received, legal moves, no loss on time.
uci_match() {
  local dir="$web_build/uci-match"
  need_setup
  mkdir -p "$dir"
  cp "$root/tools/uci-match/package.json" "$root/tools/uci-match/package-lock.json" "$dir/"
  if ! (cd "$dir" && timeout 300 npm ci --ignore-scripts --no-audit --no-fund) >"$dir/npm.log" 2>&1; then
    tail -5 "$dir/npm.log"
    skip_part "the node-uci match" "npm ci could not install node-uci"
    return
  fi
  logged_check uci-match "$dir/match.log" \
    timeout 300 node "$root/tools/uci-match.mjs" --modules "$dir" --engine "$linux_build/ostrel" --games 6 \
    --base 5000 --inc 100 --jobs 3 --logs "$dir/logs"
}

check=${1:-}
case $check in
  setup) setup ;;
  node18) setup_node18 ;;
  bench) bench ;;
  browser-false)
    need_site
    failing_browser
    ;;
  review-games) review_games ;;
  levels-play) levels_play ;;
  uci-match) uci_match ;;
  node18-*) node18 "${check#node18-}" ;;
  *)
    page_check "$check" || node_check node "$check" || {
      echo "usage: bash tools/test-web.sh CHECK (one of the checks named at the top; ctest -L web runs them all)" >&2
      exit 2
    }
    ;;
esac
finish "web.$check"
