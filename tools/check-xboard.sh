#!/usr/bin/env bash
# A check by hand, as root, on a Debian machine with xboard, polyglot and
# Xvfb installed (not part of the test command: it installs and removes a
# package). It shows that Debian's xboard finds the engine the .deb installs:
#   1. xboard runs once without the package, so its settings carry a date
#      (a one-move game, a mate in one, between two copies of the packaged
#      program unpacked in a scratch folder and named on the command line);
#   2. the .deb is installed;
#   3. xboard starts again (the same one-move game): its list of engines
#      (-firstChessProgramNames in the settings it saves) now holds
#      "/usr/games/ostrel -fUCI";
#   4. one game, Ostrel picked from that list by its name (-fe ostrel),
#      against glaurung (or fairymax), through polyglot, on a virtual display;
#   5. the package is removed again.
# xboard keeps its settings in a scratch folder, never in ~/.xboardrc.
#
# Usage: tools/check-xboard.sh build/ostrel_1.0_amd64.deb
set -u
deb=$(realpath "${1:?usage: $0 path/to/ostrel_<version>_<arch>.deb}")
export PATH=$PATH:/usr/games # xboard and polyglot live there
for tool in xboard polyglot Xvfb dpkg; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "needs $tool"
    exit 1
  }
done
[ "$(id -u)" = 0 ] || {
  echo "installs a package: run as root"
  exit 1
}
dir=$(mktemp -d /tmp/ostrel-xboard.XXXXXX)
settings=$dir/xboardrc
touch "$settings"
dpkg-deb -x "$deb" "$dir/unpacked"
copy=$dir/unpacked/usr/games/ostrel
echo "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1" >"$dir/mate-in-one.fen"
one_move_game() {
  xboard_run -mg 1 -fcp "$copy" -fUCI -scp "$copy" -sUCI -lpf "$dir/mate-in-one.fen" -tc 0:10 -sgf "$dir/$1"
}
if command -v glaurung >/dev/null 2>&1; then
  opponent=(-scp glaurung -sUCI)
else
  opponent=(-scp fairymax)
fi

# xboard ARGS...: one xboard run on its own virtual display.
xboard_run() {
  local xvfb display
  : >"$dir/display"
  Xvfb -displayfd 3 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 50); do
    display=$(cat "$dir/display")
    [ -n "$display" ] && break
    sleep 0.2
  done
  DISPLAY=:$display timeout -k 5 600 xboard -settingsFile "$settings" -saveSettingsFile "$settings" \
    -popupExitMessage false -soundProgram "" "$@" >>"$dir/xboard.log" 2>&1
  echo "   xboard ended with status $?"
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null
}
engine_list() { sed -n '/^-firstChessProgramNames/,/^}/p' "$settings" | sed 's/^/   /'; }

dpkg -s ostrel >/dev/null 2>&1 && dpkg -r ostrel >/dev/null
echo "1. xboard without the package (a one-move game, so that it saves its settings)"
one_move_game before.pgn
engine_list
sleep 1
echo "2. dpkg -i $deb"
dpkg -i "$deb" >/dev/null || exit 1
echo "3. xboard started again"
one_move_game after.pgn
engine_list
listed=$(grep -c '^/usr/games/ostrel -fUCI$' "$settings")
echo "4. one game: -fe ostrel (from the list) against ${opponent[*]}, 40 moves in 20 s"
xboard_run -mg 1 -fe ostrel "${opponent[@]}" -mps 40 -tc 0:20 -sgf "$dir/game.pgn" \
  -debug -nameOfDebugFile "$dir/debug.log"
sed 's/^/   /' "$dir/game.pgn"
grep -m2 -E 'StartChildProcess|feature myname="Ostrel' "$dir/debug.log" | sed 's/^/   /'
echo "5. dpkg -r ostrel"
dpkg -r ostrel >/dev/null
echo "   left behind: $(ls /usr/games/ostrel /usr/share/games/plugins/uci 2>&1 | tr '\n' ' ')"
white=$(sed -n 's/^\[White "\(.*\)"\]$/\1/p' "$dir/game.pgn")
echo "xboard listed Ostrel: $([ "$listed" = 1 ] && echo yes || echo no);" \
  "game: $white against $(sed -n 's/^\[Black "\(.*\)"\]$/\1/p' "$dir/game.pgn")," \
  "$(sed -n 's/^\[Result "\(.*\)"\]$/\1/p' "$dir/game.pgn") (files in $dir)"
[ "$listed" = 1 ] && [ "${white%% *}" = Ostrel ]
