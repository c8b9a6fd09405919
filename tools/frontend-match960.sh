#!/usr/bin/env bash
# Chess960 in a real front end: the engine plays itself in Debian's xboard
# (-variant fischerandom, headless under xvfb-run, through polyglot, which
# turns UCI_Chess960 on), from a few Chess960 starts each played with both
# colours, and the stage fails on any illegal move, any game lost on time,
# any engine that stopped answering or died, and any game that did not
# finish. 6 games at 2 s + 0.05 s a move in two xboard instances; about a
# minute.
#
# Usage: bash tools/frontend-match960.sh [engine]   (default build/ostrel)
# Environment:
#   FRONTEND_MATCH960_GAMES    games per instance (default 3)
#   FRONTEND_MATCH_TIMEOUT     seconds an xboard instance may run (default 300)
#   FRONTEND_MATCH_OUT         keep the games and logs in this folder
# As root it installs xboard, polyglot and xvfb when they are missing;
# without them it skips (a failure under CI=true).
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/checks.sh"
. "$root/tools/match-common.sh"
engine=${1:-$root/build/ostrel}
games=${FRONTEND_MATCH960_GAMES:-3}
limit=${FRONTEND_MATCH_TIMEOUT:-300}
export PATH=$PATH:/usr/games

name="Chess960 front-end match"
need_xboard "$name"
need_engine "$name"
match_work "${FRONTEND_MATCH_OUT:-}"

# Chess960 starts with the king on g, b, f, e and c, most with a rook beside
# it; each twice, the colours swapped.
starts=(
  "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1"
  "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1"
  "rqnbbkrn/pppppppp/8/8/8/8/PPPPPPPP/RQNBBKRN w GAga - 0 1"
  "brqnkrnb/pppppppp/8/8/8/8/PPPPPPPP/BRQNKRNB w FBfb - 0 1"
  "brkbqnnr/pppppppp/8/8/8/8/PPPPPPPP/BRKBQNNR w HBhb - 0 1"
)
write_starts() {
  write_round "$1" "$2" "$3" '[Variant "fischerandom"]\n[SetUp "1"]\n[FEN "%s"]\n\n*\n\n' "${starts[@]}"
}

# polyglot splits the engine's command on blanks: the engine goes through a
# script where no blank is.
program=$(engine_wrapper ostrel "$engine")
total_games=$((2 * games))
instances=()
for n in 1 2; do
  dir=$work/match$n
  mkdir -p "$dir"
  write_starts $(((n - 1) * (games + 1) / 2)) $(((games + 1) / 2)) "$dir/openings.pgn"
  start_instance run_pair "$dir" "$games" "$program" "$program" -variant fischerandom -tc 0:02 -inc 0.05
  instances+=("$dir")
done
wait_instances

for dir in "${instances[@]}"; do
  echo "== $(basename "$dir"): $games Chess960 games at 2 s + 0.05 s, xboard exit status $(cat "$dir/rc" 2>/dev/null || echo none)"
  judge_instance "$dir" "$games"
  echo "   moves sent: $(grep -c -E '>(first|second) *: usermove' "$dir/debug.log" 2>/dev/null); castlings played: $(grep -c -E 'O-O' "$dir/games.pgn" 2>/dev/null)"
  engine_said "$dir" "first|second" "   engine said: "
done
finish "$name"
