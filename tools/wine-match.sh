#!/usr/bin/env bash
# Plays the Windows engine under wine in a Linux front end: Debian's xboard,
# headless (xboard -noGUI under xvfb-run), with ostrel-win.exe under wine
# through polyglot against Debian's phalanx, at a short control with an
# increment. Here the engine's input is a Linux pipe, not a Windows one.
# Fails on any game of the engine's lost on time, any illegal move of its,
# any game that ended without a chess result (mate, stalemate, a draw by
# the rules or a claim of one, a resignation) and any game that did not
# finish.
#
# By default 4 games at 5 s + 0.1 s a move, two xboard instances side by
# side (about a minute and a half); each opening below is played twice,
# the engines swapping colours.
#
# Usage: bash tools/wine-match.sh [engine.exe]   (default build-windows/ostrel-win.exe)
# Environment:
#   WINE_MATCH_GAMES     games in all (default 4)
#   WINE_MATCH_CONTROL   xboard's time options (default "-tc 0:05 -inc 0.1")
#   WINE_MATCH_TIMEOUT   seconds an xboard instance may run (default 600)
#   WINE_MATCH_OUT       keep the games and logs in this folder
#   WINEPREFIX           the wine prefix (default a private one in /tmp)
# Installs xboard, polyglot, xvfb, phalanx and wine when they are missing.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/checks.sh"
. "$root/tools/match-common.sh"

name="wine match"
engine=${1:-$root/build-windows/ostrel-win.exe}
games=${WINE_MATCH_GAMES:-4}
control=${WINE_MATCH_CONTROL:-"-tc 0:05 -inc 0.1"}
limit=${WINE_MATCH_TIMEOUT:-600}
export PATH=$PATH:/usr/games # polyglot and phalanx; xboard waits on a popup if it cannot start one

have_tools() {
  command -v xboard && command -v polyglot && command -v xvfb-run && command -v phalanx && command -v wine
} >/dev/null 2>&1
have_tools || need_packages xboard polyglot xvfb phalanx wine wine32:i386 ||
  skip_stage "$name" "xboard, polyglot, xvfb, phalanx or wine is not installed and cannot be installed here"
have_tools || skip_stage "$name" "installing xboard, polyglot, xvfb, phalanx and wine did not give all of them"
if [ ! -f "$engine" ]; then
  fail "no engine at $engine (build it first)"
  finish "$name"
fi
engine=$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")

match_work "${WINE_MATCH_OUT:-}"

# A headless wine of our own unless one is given: no display, no debug
# chatter, no offer to fetch the Mono or Gecko add-ons.
export WINEPREFIX=${WINEPREFIX:-/tmp/ostrel-wine-$(id -u)}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  with_progress "wineboot: preparing the wine prefix $WINEPREFIX" logged /dev/null \
    env DISPLAY= timeout 300 wineboot -i || skip_stage "$name" "wineboot could not prepare $WINEPREFIX"
fi
# polyglot starts this: the engine under wine, kept off the virtual display.
program=$(engine_wrapper ostrel-wine env DISPLAY= wine "$engine")

# One xboard match of $2 games in folder $1, from opening $3 on.
# shellcheck disable=SC2317 # run by start_instance or each_game
run_instance() {
  local dir=$1 count=$2 first=$3 folder
  mkdir -p "$dir"
  write_openings "$first" $(((count + 1) / 2)) "$dir/openings.pgn"
  echo "$count" >"$dir/games"
  folder=$(engine_folder "$(basename "$dir")")
  # shellcheck disable=SC2086 # the control is a list of options
  run_xboard "$dir" "$count" -fcp "$program" -fd "$folder" -fUCI -scp "phalanx -l-" -sd "$folder" $control
}

# What ended a game: "" for a chess result, else the fault.
fault_of() {
  local comment
  comment=$(echo "$2" | tr '[:upper:]' '[:lower:]')
  case $1/$comment in
    "*/"* | */*"xboard exit"*) echo "not finished" ;;
    */*"on time"* | */*flag*) echo "lost on time" ;;
    */*illegal* | */*forfeit*) echo "illegal move" ;;
    # "*mate*": checkmate and stalemate alike.
    */*mate* | */*repetition* | */*fifty* | */*"50"* | */*insufficient* | */*resign*) ;;
    "1/2-1/2/drawn game") ;; # an engine's claim of a draw, which xboard checks before it takes it
    *) echo "no chess result" ;;
  esac
}

# One game of the engine's against phalanx: the score, and a fault of the
# engine's fails.
# shellcheck disable=SC2317 # run by start_instance or each_game
judge_game() {
  local white=$1 black=$2 result=$3 comment=$4 fault=$5 colour what loser
  case $white in Ostrel*) colour=White ;; *) colour=Black ;; esac
  case $result in
    1/2-1/2) drawn=$((drawn + 1)) ;;
    1-0) [ "$colour" = White ] && ours=$((ours + 1)) || theirs=$((theirs + 1)) ;;
    0-1) [ "$colour" = Black ] && ours=$((ours + 1)) || theirs=$((theirs + 1)) ;;
  esac
  what="game $played: $white - $black $result {$comment}"
  loser=$(culprit_of "$result")
  if [ -z "$fault" ]; then
    pass "$what"
  elif [ "$loser" != both ] && [ "$loser" != "$colour" ]; then
    echo "      $what: the opponent's fault, not counted: $fault"
  else
    [ "$fault" = "lost on time" ] && time_losses=$((time_losses + 1))
    fail "$what: $fault"
  fi
}

started=$(now)
total_games=$games
instances=()
per=$((games < 2 ? games : 2))
n=0
for ((left = games, opening = 0; left > 0; left -= per, opening += (per + 1) / 2)); do
  n=$((n + 1))
  count=$((left < per ? left : per))
  start_instance run_instance "$work/match$n" "$count" "$opening"
  instances+=("$work/match$n")
done
wait_instances

ours=0 theirs=0 drawn=0 time_losses=0
for dir in "${instances[@]}"; do
  wanted=$(cat "$dir/games")
  echo "== $(basename "$dir"): $wanted games at $control against phalanx, xboard exit status $(cat "$dir/rc" 2>/dev/null || echo none)"
  each_game "$dir" judge_game
  if [ "$played" -lt "$wanted" ]; then
    fail "$((wanted - played)) of $wanted games did not finish; xboard said:"
    xboard_said "$dir" "      "
  fi
  engine_said "$dir" first "      ostrel-win said: "
done
echo "   ostrel-win scored +$ours -$theirs =$drawn, $time_losses lost on time, in $(since "$started")"
finish "$name"
