#!/usr/bin/env bash
# The page's level ladder: each level against the next one up and level 1
# against a random mover, under node with the WebAssembly engine, the page's
# own level code and chess.js (web/test/ladder.mjs).
#
# Usage: tools/level-ladder.sh [--short] [ladder options...]
#   by hand, the full form: 40 games a pair, colours alternating, from 20
#     opening lines, 4 games at a time (33 minutes with --jobs 2);
#   --short (the test command): 2 games each of 1-random, 4-5 and 8-9; every
#     move must be legal and every game end by the rules, and full strength
#     must open in more than one way from the initial position;
#   ladder options pass through, for example the anchors against the xboard
#     engines: --pairs 3-fairymax,7-hoichess --control 0:30 --games 20
# Prints "ladder: N passed, M failed" in the short form.
#
# Environment: OSTREL_WEB_BUILD (default build-web): the web build with
# ostrel.js and ostrel.wasm, built here when missing.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/checks.sh"
web_build=${OSTREL_WEB_BUILD:-$root/build-web}
loader="$web_build/ostrel.js"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

short=0
if [ "${1:-}" = "--short" ]; then
  short=1
  shift
fi

if [ ! -f "$loader" ]; then
  echo "== building the web engine in $web_build"
  mkdir -p "$web_build"
  web_build_steps() { emcmake cmake -S "$root" -B "$web_build" --preset web && cmake --build "$web_build" -j "$jobs"; }
  : >"$web_build/build.log"
  with_progress "building the web engine" logged "$web_build/build.log" web_build_steps ||
    { tail -20 "$web_build/build.log"; echo "ladder: 0 passed, 1 failed"; exit 1; }
fi
if [ ! -d "$root/web/node_modules/chess.js" ]; then
  mkdir -p "$web_build" && : >"$web_build/npm.log"
  (cd "$root/web" && with_progress "npm ci" logged "$web_build/npm.log" npm ci --no-audit --no-fund) ||
    { tail -5 "$web_build/npm.log"; echo "ladder: 0 passed, 1 failed"; exit 1; }
fi

cd "$root/web"
if [ "$short" = 1 ]; then
  exec node --no-experimental-fetch test/ladder.mjs "$loader" --games 2 --pairs 1-random,4-5,8-9 --check "$@"
fi
node --no-experimental-fetch test/ladder.mjs "$loader" "$@" 2>&1 | tee "$web_build/ladder-full.log"
