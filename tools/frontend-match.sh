#!/usr/bin/env bash
# Plays short matches of the engine in a real front end, Debian's xboard,
# headless (xboard -noGUI under xvfb-run, the engines through polyglot), and
# fails on any game lost on time, any illegal move, any engine that stopped
# answering or died, and any game that did not finish.
#
# By default the engine plays itself: 4 games at 10 moves in 3 s, the
# control that repeats, where the last move before each control has the
# least time, and 6 games at 2 s + 0.05 s a move; each game starts from one
# of the short openings below, each opening played with both colours.
# Several xboard instances run side by side (at most one per two of
# OSTREL_JOBS, by default the number of cores). Takes about a minute and a
# half.
#
# Usage: bash tools/frontend-match.sh [engine]   (default build/ostrel)
# Environment:
#   FRONTEND_MATCH_OPPONENT  another UCI engine as the second player (its
#                            faults are reported, not counted)
#   FRONTEND_MATCH_PLAN      "instances games xboard-options; ..." (default
#                            "2 2 -mps 10 -tc 0:03; 2 3 -tc 0:02 -inc 0.05")
#   FRONTEND_MATCH_TIMEOUT   seconds an xboard instance may run (default 300)
#   FRONTEND_MATCH_OUT       keep the games and logs in this folder
# As root it installs xboard, polyglot and xvfb when they are missing;
# without them it skips (a failure under CI=true).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/checks.sh"
engine=${1:-$root/build/ostrel}
opponent=${FRONTEND_MATCH_OPPONENT:-}
plan=${FRONTEND_MATCH_PLAN:-"2 2 -mps 10 -tc 0:03; 2 3 -tc 0:02 -inc 0.05"}
limit=${FRONTEND_MATCH_TIMEOUT:-300}
# polyglot is in /usr/games; if xboard cannot start it, it waits on a popup.
export PATH=$PATH:/usr/games

name="front-end match"
need_stage frontend || skip_stage "$name" "xboard, polyglot or xvfb cannot be installed here"
for tool in xboard polyglot xvfb-run; do
  command -v $tool >/dev/null 2>&1 || skip_stage "$name" "the packages are installed, but $tool is not on the PATH"
done

if [ ! -x "$engine" ]; then
  fail "no engine at $engine (build it first)"
  finish "$name"
fi
engine=$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")
if [ -n "$opponent" ]; then
  opponent=$(command -v "$opponent") || skip_stage "$name" "the opponent $FRONTEND_MATCH_OPPONENT is not there"
fi

if [ -n "${FRONTEND_MATCH_OUT:-}" ]; then
  work=$FRONTEND_MATCH_OUT
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

# Openings of a few moves, so that the games differ; each is played twice,
# the engines swapping colours.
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

# Writes the openings for one instance, from the given one on, round the list.
write_openings() {
  local first=$1 count=$2 file=$3 k
  : >"$file"
  for ((k = 0; k < count; k++)); do
    printf '%s *\n\n' "${openings[$(((first + k) % ${#openings[@]}))]}" >>"$file"
  done
}

# One xboard match in its own folder: polyglot and xboard may write files
# where they run, and each instance has its own PGN and debug log.
run_instance() {
  local dir=$1 games=$2
  shift 2
  local second=${opponent:-$engine}
  mkdir -p "$dir"
  (
    cd "$dir" || exit 1
    HOME=$dir timeout -k 10 "$limit" xvfb-run -a xboard -noGUI \
      -fcp "$engine" -fd "$(dirname "$engine")" -fUCI \
      -scp "$second" -sd "$(dirname "$second")" -sUCI \
      -mg "$games" -lgf openings.pgn -lgi -2 "$@" \
      -xponder -popupExitMessage false -popupMoveErrors false -autoCallFlag true \
      -saveSettingsOnExit false -matchPause 1000 \
      -sgf games.pgn -debug -nameOfDebugFile debug.log >xboard.out 2>&1
    echo $? >rc
  )
}

# Prints one line per game of a PGN file: White|Black|Result.
pgn_games() {
  awk '
    /^\[(White|Black|Result) "/ { v = $0; sub(/^[^"]*"/, "", v); sub(/"\]$/, "", v); tag[$1] = v }
    /^\[Result / { print tag["[White"] "|" tag["[Black"] "|" v }
  ' "$1" 2>/dev/null
}

# Prints one line per game that ended, from xboard's debug log, where every
# game's end is sent to the engines as "result 1-0 {White mates}":
# Result|comment.
ended_games() {
  sed -n 's/^[0-9]* >first *: result \([^ ]*\) {\(.*\)}.*$/\1|\2/p' "$1" 2>/dev/null
}

# The closest call of each engine, from the debug log: the least time left
# on its clock when its move came in (the clock xboard sent before the move
# less the time it took), as "first 27 ms (210 on the clock)".
closest_calls() {
  awk '
    /^[0-9]+ [<>](first|second) *: / {
      who = ($2 ~ /first/) ? "first" : "second"
      if ($2 ~ /^>/ && $0 ~ /: time [0-9]+$/) clock[who] = $NF * 10
      else if ($2 ~ /^>/ && $0 ~ /: (usermove|go)/) start[who] = $1
      else if ($2 ~ /^</ && $0 ~ /: move / && (who in start)) {
        left = clock[who] - ($1 - start[who])
        if (!(who in least) || left < least[who]) { least[who] = left; on[who] = clock[who] }
        delete start[who]
      }
    }
    END { for (w in least) printf "%s %d ms (%d on the clock)  ", w, least[w], on[w]; print "" }
  ' "$1" 2>/dev/null
}

# What went wrong in a game, from its result and last comment ("" if nothing).
fault_of() {
  local result=$1 comment
  comment=$(echo "$2" | tr '[:upper:]' '[:lower:]')
  case $result/$comment in
    "*/"* | */*"xboard exit"*) echo "not finished" ;;
    */*"on time"* | */*flag*) echo "lost on time" ;;
    */*illegal*) echo "illegal move" ;;
    */*exit* | */*terminat* | */*crash* | */*error* | */*abort* | */*disconnect* | */*forfeit* | */*false*)
      echo "engine failed" ;;
  esac
}

# The colour whose fault ended the game: the side that scored nothing.
culprit_of() {
  case $1 in
    1-0) echo Black ;;
    0-1) echo White ;;
    *) echo both ;;
  esac
}

parallel=$((jobs / 2 > 0 ? jobs / 2 : 1))
instances=()
n=0
next_opening=0
IFS=';' read -ra rows <<<"$plan"
for row in "${rows[@]}"; do
  read -ra words <<<"$row"
  [ "${#words[@]}" -ge 2 ] || continue
  for ((i = 0; i < words[0]; i++)); do
    n=$((n + 1))
    dir=$work/match$n
    mkdir -p "$dir"
    write_openings "$next_opening" $(((words[1] + 1) / 2)) "$dir/openings.pgn"
    next_opening=$((next_opening + (words[1] + 1) / 2))
    echo "${words[1]}" >"$dir/games"
    echo "${words[*]:2}" >"$dir/control"
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
    run_instance "$dir" "${words[1]}" "${words[@]:2}" &
    instances+=("$dir")
    sleep 1 # xvfb-run -a picks a free display; starting at once could pick the same one
  done
done
wait

for dir in "${instances[@]}"; do
  wanted=$(cat "$dir/games")
  echo "== $(basename "$dir"): $wanted games at $(cat "$dir/control"), xboard exit status $(cat "$dir/rc" 2>/dev/null || echo none)"
  mapfile -t saved < <(pgn_games "$dir/games.pgn")
  played=0
  while IFS='|' read -r result comment; do
    played=$((played + 1))
    IFS='|' read -r white black saved_result <<<"${saved[$((played - 1))]:-?|?|none}"
    fault=$(fault_of "$result" "$comment")
    [ "$saved_result" = "$result" ] || fault=${fault:-"the PGN says $saved_result"}
    verdict=ok
    if [ -n "$fault" ]; then
      side=$(culprit_of "$result")
      verdict="FAIL: $fault ($side)"
      # The first engine has White in odd games: xboard alternates colours.
      first_colour=White
      ((played % 2 == 1)) || first_colour=Black
      if [ -n "$opponent" ] && [ "$side" != both ] && [ "$side" != "$first_colour" ]; then
        verdict="opponent's fault, not counted: $fault ($side)"
      fi
    fi
    echo "   game $played: $white - $black $result {$comment} $verdict"
    case $verdict in FAIL*) failed=$((failed + 1)) ;; *) passed=$((passed + 1)) ;; esac
  done < <(ended_games "$dir/debug.log")
  if [ "$played" -lt "$wanted" ]; then
    echo "   FAIL: $((wanted - played)) of $wanted games did not finish; xboard said:"
    grep -v -E 'ALSA|aplay' "$dir/xboard.out" | tail -5 | sed 's/^/     /'
    failed=$((failed + wanted - played))
  fi
  echo "   closest call to the flag: $(closest_calls "$dir/debug.log")"
  # An engine that died or complained: polyglot passes it on as an error.
  grep -E '<(first|second) *: *(tellusererror|Illegal|Error)' "$dir/debug.log" 2>/dev/null | head -5 |
    sed 's/^/   engine said: /'
done
finish "$name"
