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

if [ -n "${WINE_MATCH_OUT:-}" ]; then
  work=$WINE_MATCH_OUT
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

# A headless wine of our own unless one is given: no display, no debug
# chatter, no offer to fetch the Mono or Gecko add-ons.
export WINEPREFIX=${WINEPREFIX:-/tmp/ostrel-wine-$(id -u)}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  DISPLAY= timeout 300 wineboot -i >/dev/null 2>&1 || skip_stage "$name" "wineboot could not prepare $WINEPREFIX"
fi
# polyglot starts this: the engine under wine, kept off the virtual display.
cat >"$work/ostrel-wine" <<EOF
#!/bin/sh
DISPLAY= exec wine "$engine"
EOF
chmod +x "$work/ostrel-wine"

openings=(
  "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6"
  "1. d4 d5 2. c4 e6 3. Nc3 Nf6"
  "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6"
  "1. d4 Nf6 2. c4 g6 3. Nc3 Bg7 4. e4 d6"
  "1. e4 e6 2. d4 d5 3. Nc3 Bb4"
  "1. c4 e5 2. Nc3 Nf6 3. Nf3 Nc6"
  "1. e4 c6 2. d4 d5 3. e5 Bf5"
  "1. d4 d5 2. c4 c6 3. Nf3 Nf6 4. Nc3 dxc4"
  "1. Nf3 d5 2. g3 Nf6 3. Bg2 c6 4. O-O Bg4"
  "1. e4 e5 2. Nf3 Nf6 3. Nxe5 d6 4. Nf3 Nxe4"
)

# One xboard match of $2 games in folder $1, from opening $3 on: xboard and
# polyglot write their files where they run.
run_instance() {
  local dir=$1 count=$2 first=$3 k
  mkdir -p "$dir"
  for ((k = 0; k < (count + 1) / 2; k++)); do
    printf '%s *\n\n' "${openings[$(((first + k) % ${#openings[@]}))]}"
  done >"$dir/openings.pgn"
  echo "$count" >"$dir/games"
  (
    cd "$dir" || exit 1
    # shellcheck disable=SC2086 # the control is a list of options
    HOME=$dir timeout -k 10 "$limit" xvfb-run -a xboard -noGUI \
      -fcp "$work/ostrel-wine" -fd "$dir" -fUCI \
      -scp "phalanx -l-" -sd "$dir" \
      -mg "$count" -lgf openings.pgn -lgi -2 $control \
      -xponder -popupExitMessage false -popupMoveErrors false -autoCallFlag true \
      -saveSettingsOnExit false -matchPause 1000 \
      -sgf games.pgn -debug -nameOfDebugFile debug.log >xboard.out 2>&1
    echo $? >rc
  )
}

# One line per game of a PGN file: White|Black|Result.
pgn_games() {
  awk '
    /^\[(White|Black|Result) "/ { v = $0; sub(/^[^"]*"/, "", v); sub(/"\]$/, "", v); tag[$1] = v }
    /^\[Result / { print tag["[White"] "|" tag["[Black"] "|" v }
  ' "$1" 2>/dev/null
}

# One line per game that ended, from the result xboard sends the engines:
# Result|comment.
ended_games() {
  sed -n 's/^[0-9]* >first *: result \([^ ]*\) {\(.*\)}.*$/\1|\2/p' "$1" 2>/dev/null
}

# What ended a game: "" for a chess result, else the fault.
fault_of() {
  local comment
  comment=$(echo "$2" | tr '[:upper:]' '[:lower:]')
  case $1/$comment in
    "*/"* | */*"xboard exit"*) echo "not finished" ;;
    */*"on time"* | */*flag*) echo "lost on time" ;;
    */*illegal* | */*forfeit*) echo "illegal move" ;;
    */*mate* | */*stalemate* | */*repetition* | */*fifty* | */*"50"* | */*insufficient* | */*resign*) ;;
    "1/2-1/2/drawn game") ;; # an engine's claim of a draw, which xboard checks before it takes it
    *) echo "no chess result" ;;
  esac
}

# The side whose fault ended the game: the one that scored nothing.
loser_of() {
  case $1 in
    1-0) echo Black ;;
    0-1) echo White ;;
    *) echo both ;;
  esac
}

started=$(now)
instances=()
per=$((games < 2 ? games : 2))
parallel=$((jobs / 2 > 0 ? jobs / 2 : 1))
n=0
for ((left = games, opening = 0; left > 0; left -= per, opening += (per + 1) / 2)); do
  n=$((n + 1))
  count=$((left < per ? left : per))
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
  run_instance "$work/match$n" "$count" "$opening" &
  instances+=("$work/match$n")
  sleep 1 # xvfb-run -a picks a free display; two at once could pick the same one
done
wait

ours=0 theirs=0 drawn=0 time_losses=0
for dir in "${instances[@]}"; do
  wanted=$(cat "$dir/games")
  echo "== $(basename "$dir"): $wanted games at $control against phalanx, xboard exit status $(cat "$dir/rc" 2>/dev/null || echo none)"
  mapfile -t saved < <(pgn_games "$dir/games.pgn")
  played=0
  while IFS='|' read -r result comment; do
    played=$((played + 1))
    IFS='|' read -r white black saved_result <<<"${saved[$((played - 1))]:-?|?|none}"
    fault=$(fault_of "$result" "$comment")
    [ "$saved_result" = "$result" ] || fault=${fault:-"the PGN says $saved_result"}
    case $white in Ostrel*) colour=White ;; *) colour=Black ;; esac
    case $result in
      1/2-1/2) drawn=$((drawn + 1)) ;;
      1-0) [ "$colour" = White ] && ours=$((ours + 1)) || theirs=$((theirs + 1)) ;;
      0-1) [ "$colour" = Black ] && ours=$((ours + 1)) || theirs=$((theirs + 1)) ;;
    esac
    what="game $played: $white - $black $result {$comment}"
    loser=$(loser_of "$result")
    if [ -z "$fault" ]; then
      pass "$what"
    elif [ "$loser" != both ] && [ "$loser" != "$colour" ]; then
      echo "      $what: the opponent's fault, not counted: $fault"
    else
      [ "$fault" = "lost on time" ] && time_losses=$((time_losses + 1))
      fail "$what: $fault"
    fi
  done < <(ended_games "$dir/debug.log")
  if [ "$played" -lt "$wanted" ]; then
    fail "$((wanted - played)) of $wanted games did not finish; xboard said:"
    grep -v -E 'ALSA|aplay' "$dir/xboard.out" | tail -5 | sed 's/^/      /'
  fi
  # An engine that died or complained: polyglot passes it on as an error.
  grep -E '<first *: *(tellusererror|Illegal|Error)' "$dir/debug.log" 2>/dev/null | head -5 |
    sed 's/^/      ostrel-win said: /'
done
echo "   ostrel-win scored +$ours -$theirs =$drawn, $time_losses lost on time, in $(since "$started")"
finish "$name"
