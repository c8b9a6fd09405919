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
. "$root/tools/match-common.sh"
engine=${1:-$root/build/ostrel}
opponent=${FRONTEND_MATCH_OPPONENT:-}
plan=${FRONTEND_MATCH_PLAN:-"2 2 -mps 10 -tc 0:03; 2 3 -tc 0:02 -inc 0.05"}
limit=${FRONTEND_MATCH_TIMEOUT:-300}
# polyglot is in /usr/games; if xboard cannot start it, it waits on a popup.
export PATH=$PATH:/usr/games

name="front-end match"
need_xboard "$name"
need_engine "$name"
if [ -n "$opponent" ]; then
  opponent=$(command -v "$opponent") || skip_stage "$name" "the opponent $FRONTEND_MATCH_OPPONENT is not there"
fi

match_work "${FRONTEND_MATCH_OUT:-}"

first_program=$(engine_wrapper first "$engine")
second_program=$(engine_wrapper second "${opponent:-$engine}")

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

instances=()
n=0
next_opening=0
IFS=';' read -ra rows <<<"$plan"
total_games=$(for row in "${rows[@]}"; do echo "$row"; done | awk 'NF >= 2 { s += $1 * $2 } END { print s + 0 }')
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
    start_instance run_pair "$dir" "${words[1]}" "$first_program" "$second_program" "${words[@]:2}"
    instances+=("$dir")
  done
done
wait_instances

for dir in "${instances[@]}"; do
  wanted=$(cat "$dir/games")
  echo "== $(basename "$dir"): $wanted games at $(cat "$dir/control"), xboard exit status $(cat "$dir/rc" 2>/dev/null || echo none)"
  judge_instance "$dir" "$wanted"
  echo "   closest call to the flag: $(closest_calls "$dir/debug.log")"
  engine_said "$dir" "first|second" "   engine said: "
done
finish "$name"
