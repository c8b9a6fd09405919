# shellcheck shell=bash
# Shared by the xboard match stages (tools/frontend-match.sh,
# tools/frontend-match960.sh and tools/wine-match.sh; sourced after
# tools/checks.sh, not run): the stage's tools and engine, the openings, the
# work folder, starting xboard instances side by side, reading the games
# back from each instance's PGN and debug log, and judging the games of the
# self-play stages. each_game calls fault_of RESULT COMMENT ("" for a game
# that ended as it should) and a handler such as judge_game; a stage whose
# games end otherwise defines its own after sourcing this. Each stage
# sets $limit, the seconds an xboard instance may run.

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

# write_round FIRST COUNT FILE FORMAT ITEM...: the COUNT games for one
# instance, each an ITEM through printf's FORMAT, from the FIRST on, round
# the list.
write_round() {
  local first=$1 count=$2 file=$3 format=$4 k
  shift 4
  local items=("$@")
  : >"$file"
  for ((k = 0; k < count; k++)); do
    # shellcheck disable=SC2059 # the format is the caller's
    printf "$format" "${items[$(((first + k) % ${#items[@]}))]}" >>"$file"
  done
}

# Writes the openings for one instance, from the given one on, round the list.
write_openings() {
  write_round "$1" "$2" "$3" '%s *\n\n' "${openings[@]}"
}

# need_xboard NAME: stage NAME skips unless xboard, polyglot and xvfb are
# installed (as root it installs them) and on the PATH.
need_xboard() {
  local tool
  need_stage frontend || skip_stage "$1" "xboard, polyglot or xvfb cannot be installed here"
  for tool in xboard polyglot xvfb-run; do
    command -v $tool >/dev/null 2>&1 || skip_stage "$1" "the packages are installed, but $tool is not on the PATH"
  done
}

# need_engine NAME: stage NAME fails at once unless $engine is a program;
# $engine becomes its absolute path.
need_engine() {
  if [ ! -x "$engine" ]; then
    fail "no engine at $engine (build it first)"
    finish "$1"
  fi
  engine=$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")
}

# match_work FOLDER: the games and logs go to $work, FOLDER if given (kept),
# else a temporary one removed at the end; the engines' scripts and working
# folders go to $wrappers (removed at the end), whose path holds no blank.
match_work() {
  wrappers=$(mktemp -d /tmp/ostrel-engines.XXXXXX)
  if [ -n "$1" ]; then
    work=$1
    mkdir -p "$work"
    trap 'rm -rf "$wrappers"' EXIT
  else
    work=$(mktemp -d)
    trap 'rm -rf "$work" "$wrappers"' EXIT
  fi
}

# engine_wrapper NAME COMMAND...: prints the name of a script that runs
# COMMAND, for xboard's -fcp and -scp. polyglot splits the engine's command
# on blanks and quotes nothing, so an engine in "/home/me/chess engines/"
# would not start; the script lies in $wrappers, where no blank is.
engine_wrapper() {
  local file=$wrappers/$1
  shift
  {
    echo '#!/bin/bash'
    printf 'exec'
    printf ' %q' "$@"
    echo
  } >"$file"
  chmod +x "$file"
  echo "$file"
}

# engine_folder NAME: prints a folder, made if new, without blanks in its
# path, for xboard's -fd and -sd (polyglot starts the engine there).
engine_folder() {
  mkdir -p "$wrappers/$1"
  echo "$wrappers/$1"
}

# run_xboard DIR GAMES OPTION...: one headless xboard match of GAMES games
# from DIR/openings.pgn, in its own folder: polyglot and xboard may write
# files where they run, and each instance has its own PGN and debug log.
run_xboard() {
  local dir=$1 games=$2
  shift 2
  mkdir -p "$dir"
  (
    cd "$dir" || exit 1
    # xvfb-run passes its authority file to Xvfb unquoted: it goes where
    # no blank is, not to TMPDIR.
    # shellcheck disable=SC2154 # the stage sets $limit
    HOME=$dir timeout -k 10 "$limit" xvfb-run -a -f "$wrappers/$(basename "$dir").Xauthority" xboard -noGUI "$@" \
      -mg "$games" -lgf openings.pgn -lgi -2 \
      -xponder -popupExitMessage false -popupMoveErrors false -autoCallFlag true \
      -saveSettingsOnExit false -matchPause 1000 \
      -sgf games.pgn -debug -nameOfDebugFile debug.log >xboard.out 2>&1
    echo $? >rc
  )
}

# run_pair DIR GAMES FIRST SECOND OPTION...: one xboard match of GAMES
# games between the scripts FIRST and SECOND (from engine_wrapper), both
# engines started in a folder of their own for DIR.
run_pair() {
  local dir=$1 games=$2 first=$3 second=$4 folder
  shift 4
  folder=$(engine_folder "$(basename "$dir")")
  run_xboard "$dir" "$games" -fcp "$first" -fd "$folder" -fUCI -scp "$second" -sd "$folder" -sUCI "$@"
}

# start_instance COMMAND...: runs COMMAND in the background once fewer than
# $parallel instances are running (at most one per two of OSTREL_JOBS).
# shellcheck disable=SC2154 # $jobs is tools/checks.sh's
parallel=$((jobs / 2 > 0 ? jobs / 2 : 1))
start_instance() {
  local last=$SECONDS
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
    sleep 0.5
    if ((SECONDS - last >= 20)); then
      last=$SECONDS
      echo "   ... $(games_ended)"
    fi
  done
  "$@" &
  sleep 1 # xvfb-run -a picks a free display; starting at once could pick the same one
}

# How far the matches are, from xboard's debug logs, where every game's end
# is sent to the engines; $total_games is the stage's.
match_started=$(now)
games_ended() {
  # shellcheck disable=SC2154 # the stage sets $total_games
  echo "$(cat "$work"/match*/debug.log 2>/dev/null | grep -c '^[0-9]* >first *: result ') of $total_games games in xboard ended, $(since "$match_started")"
}
# wait_instances: waits for the instances still running, saying how far
# they are every 20 s.
wait_instances() {
  # shellcheck disable=SC2046 # one word a process
  wait_reporting games_ended $(jobs -p)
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

# each_game DIR HANDLER: calls HANDLER WHITE BLACK RESULT COMMENT FAULT for
# each game that ended in instance DIR, in order, with $played its number;
# FAULT is fault_of's, or the PGN's result when it differs from the one
# xboard sent. Leaves $played at the number of games that ended.
each_game() {
  local dir=$1 handler=$2 saved result comment white black saved_result fault
  mapfile -t saved < <(pgn_games "$dir/games.pgn")
  played=0
  while IFS='|' read -r result comment; do
    played=$((played + 1))
    IFS='|' read -r white black saved_result <<<"${saved[$((played - 1))]:-?|?|none}"
    fault=$(fault_of "$result" "$comment")
    [ "$saved_result" = "$result" ] || fault=${fault:-"the PGN says $saved_result"}
    "$handler" "$white" "$black" "$result" "$comment" "$fault"
  done < <(ended_games "$dir/debug.log")
}

# The colour whose fault ended the game: the side that scored nothing.
culprit_of() {
  case $1 in
    1-0) echo Black ;;
    0-1) echo White ;;
    *) echo both ;;
  esac
}

# What went wrong in a game of the self-play stages, from its result and
# last comment ("" if nothing).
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

# One game of the self-play stages: a fault fails it, unless it was the
# opponent's ($opponent, when the stage has one, plays second).
# shellcheck disable=SC2317 # run by each_game
judge_game() {
  local white=$1 black=$2 result=$3 comment=$4 fault=$5 verdict=ok side first_colour
  if [ -n "$fault" ]; then
    side=$(culprit_of "$result")
    verdict="FAIL: $fault ($side)"
    # The first engine has White in odd games: xboard alternates colours.
    first_colour=White
    ((played % 2 == 1)) || first_colour=Black
    if [ -n "${opponent:-}" ] && [ "$side" != both ] && [ "$side" != "$first_colour" ]; then
      verdict="opponent's fault, not counted: $fault ($side)"
    fi
  fi
  echo "   game $played: $white - $black $result {$comment} $verdict"
  case $verdict in FAIL*) failed=$((failed + 1)) ;; *) passed=$((passed + 1)) ;; esac
}

# judge_instance DIR WANTED: judges each game of instance DIR, and fails
# those of the WANTED that did not finish, with xboard's last words.
judge_instance() {
  each_game "$1" judge_game
  if [ "$played" -lt "$2" ]; then
    echo "   FAIL: $(($2 - played)) of $2 games did not finish; xboard said:"
    xboard_said "$1" "     "
    failed=$((failed + $2 - played))
  fi
}

# xboard_said DIR INDENT: xboard's last words, for games that did not finish.
xboard_said() {
  grep -v -E 'ALSA|aplay' "$1/xboard.out" | tail -5 | sed "s/^/$2/"
}

# engine_said DIR ENGINES PREFIX: an engine that died or complained (ENGINES
# as the debug log names them, "first" or "first|second"): polyglot passes
# it on as an error.
engine_said() {
  grep -E "<($2) *: *(tellusererror|Illegal|Error)" "$1/debug.log" 2>/dev/null | head -5 |
    sed "s/^/$3/"
}
