#!/usr/bin/env bash
# A check by hand, as root (it takes minutes; the test command far longer):
# do the README's commands work on a bare Debian 12? In a scratch folder it
#   1. bootstraps Debian bookworm with debootstrap, from the mirror apt uses
#      here (the first bookworm source in /etc/apt/sources.list*), with its
#      updates and security suites as a fresh installation has them; the
#      host's resolver and local certificate authorities go in with it;
#   2. clones this repository (its committed HEAD) into the new root;
#   3. in a chroot: apt-get update, the README's package line (the first
#      code line, without "sudo"), then its first command, with "uci" on
#      standard input: the engine must answer "uciok";
#   4. in the chroot: the README's test command, with CI=true, so a stage
#      that cannot run fails; it installs its own packages.
# Each step's time and result are printed, and a summary at the end.
#
# With --front-ends, step 4 is instead the README's lines for a first game
# in a front end, each as written: the xboard and polyglot install line
# and /usr/games on PATH; its xboard command, which plays two short games
# (the second with -ponder) on a virtual display; cutechess not packaged;
# ChessX, PyChess and Scid installed and started; the page built and served
# as the README says, answering on 127.0.0.1 and not on the machine's own
# address, then reached through the README's ssh tunnel and opened in the
# host's chromium. The check brings its own tools (xvfb, openssh); the
# whole run took 6 to 9 minutes on a busy 15-core machine. Like the rest
# of this script it is run by hand, never by the test command or CI, which
# must stay short.
#
# Usage: sudo bash tools/check-fresh-root.sh [--keep] [--no-tests|--front-ends] [folder]
#   folder      where the new root goes: a new or an empty folder, which is
#               refused otherwise (default: a new one in /var/tmp); what
#               the run put there is removed at the end, nothing else;
#   --keep      leave the root there afterwards (default: removed);
#   --no-tests  stop after the first command;
#   --front-ends  the front-end lines instead of the test command.
# Environment: OSTREL_FRESH_MIRROR overrides the mirror; OSTREL_FRESH_CACHE
# the folder where debootstrap keeps the packages it fetched, for the next
# run (default /var/cache/ostrel-fresh); OSTREL_JOBS is passed on to the
# test command.
set -uo pipefail
# The whole script is one block, read before it runs: bash reads a script
# as it goes, and this one runs for an hour, long enough for a checkout or
# an edit of this file to change what it would read next.
{

root=$(cd "$(dirname "$0")/.." && pwd)
keep=0
tests=1
front_ends=0
target=
for arg in "$@"; do
  case $arg in
    --keep) keep=1 ;;
    --no-tests) tests=0 ;;
    --front-ends) tests=0 front_ends=1 ;;
    -*)
      echo "usage: sudo bash tools/check-fresh-root.sh [--keep] [--no-tests|--front-ends] [folder]"
      exit 2
      ;;
    *) target=$arg ;;
  esac
done
[ "$(id -u)" = 0 ] || {
  echo "debootstrap and chroot need root: sudo bash $0 $*"
  exit 1
}
# The root is removed at the end: never a folder that holds something
# already, which would go with it.
if [ -n "$target" ] && [ -e "$target" ]; then
  if [ ! -d "$target" ] || [ -n "$(ls -A "$target" 2>/dev/null)" ]; then
    echo "$target is not an empty folder: name a new or an empty one (nothing was changed)"
    exit 1
  fi
fi
command -v debootstrap >/dev/null 2>&1 || {
  echo "needs debootstrap: apt-get install -y debootstrap"
  exit 1
}

now() { date +%s; }
took() { echo "$(($(now) - $1)) s"; }
summary=()
note() {
  summary+=("$*")
  echo ">>> $*"
}

# The Debian URIs apt reads, from one-line and deb822 sources alike: "URI
# suite" for each bookworm suite.
debian_sources() {
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) while ($i !~ /\]$/) i++; if ($2 ~ /^\[/) i++; print $i, $(i + 1) }'
  cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '
    /^[[:space:]]*$/ { flush() }
    /^URIs:/ { uris = $0; sub(/^URIs:[[:space:]]*/, "", uris) }
    /^Suites:/ { suites = $0; sub(/^Suites:[[:space:]]*/, "", suites) }
    function flush(  u, s, nu, ns, i, j) {
      nu = split(uris, u, /[[:space:]]+/); ns = split(suites, s, /[[:space:]]+/)
      for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++) print u[i], s[j]
      uris = suites = ""
    }
    END { flush() }'
}
mirror=${OSTREL_FRESH_MIRROR:-$(debian_sources | awk '$2 == "bookworm" { print $1; exit }')}
security=$(debian_sources | awk '$2 == "bookworm-security" { print $1; exit }')
# debootstrap keeps the .debs it fetched here and takes them again when the
# mirror's checksums still match, so a second run downloads nothing.
cache=${OSTREL_FRESH_CACHE:-/var/cache/ostrel-fresh}
case $cache in /*) ;; *) cache=$(pwd)/$cache ;; esac
[ -n "$mirror" ] || {
  echo "no bookworm source in /etc/apt/sources.list*; name one in OSTREL_FRESH_MIRROR"
  exit 1
}

# made: the folder is this run's own (removed whole), else an empty one that
# was there (emptied, and left).
made=1
if [ -z "$target" ]; then
  fresh=$(mktemp -d /var/tmp/ostrel-fresh.XXXXXX)
elif [ -d "$target" ]; then
  made=0
  fresh=$(cd "$target" && pwd)
else
  mkdir -p "$target" && fresh=$(cd "$target" && pwd) || exit 1
fi
mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -R "${mounted[$i]}" 2>/dev/null || umount -R -l "${mounted[$i]}"
  done
  if [ "$keep" = 1 ]; then
    echo "the root is kept in $fresh"
  elif [ "$made" = 1 ]; then
    rm -rf --one-file-system "$fresh"
  else
    find "$fresh" -mindepth 1 -maxdepth 1 -exec rm -rf --one-file-system {} +
  fi
}
trap cleanup EXIT

t=$(now)
echo "== debootstrap bookworm from $mirror into $fresh (packages kept in $cache)"
mkdir -p "$cache" || exit 1
if ! debootstrap --cache-dir="$cache" bookworm "$fresh" "$mirror" >"$fresh.debootstrap.log" 2>&1; then
  tail -20 "$fresh.debootstrap.log"
  note "debootstrap failed after $(took "$t") (log $fresh.debootstrap.log)"
  exit 1
fi
rm -f "$fresh.debootstrap.log"
note "debootstrap: $(took "$t"), $(du -sh --one-file-system "$fresh" | cut -f1)"
{
  echo "deb $mirror bookworm main"
  echo "deb $mirror bookworm-updates main"
  [ -z "$security" ] || echo "deb $security bookworm-security main"
} >"$fresh/etc/apt/sources.list"
# The network is the host's: its resolver, and the certificate authorities
# its administrator added (a network that inspects TLS needs them; npm
# reaches its registry over TLS), which the ca-certificates package takes in
# when it is installed. None on an ordinary machine.
cp -L /etc/resolv.conf "$fresh/etc/resolv.conf"
mkdir -p "$fresh/usr/local/share/ca-certificates"
cp /usr/local/share/ca-certificates/*.crt "$fresh/usr/local/share/ca-certificates/" 2>/dev/null
# The host's /dev and /sys as they are, their mounts below included (the
# pty's for the tests, /dev/shm for chromium); as slaves, so that nothing
# mounted or unmounted in the root reaches the host.
mount -t proc proc "$fresh/proc" && mounted+=("$fresh/proc")
for m in sys dev; do
  mount --rbind "/$m" "$fresh/$m" && mount --make-rslave "$fresh/$m" && mounted+=("$fresh/$m")
done

git clone -q "$root" "$fresh/root/ostrel" || exit 1
echo "   sources: $(git -C "$fresh/root/ostrel" log --oneline -1)"
# in_root COMMAND: runs a shell command in the new root, in the sources.
in_root() {
  chroot "$fresh" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    ${OSTREL_JOBS:+OSTREL_JOBS=$OSTREL_JOBS} ${CI:+CI=$CI} \
    /bin/bash -c "cd /root/ostrel && $1"
}

# The README's code lines in order: the package line, the first command, the
# test command.
mapfile -t code < <(sed -n 's/^    \([^ ].*\)$/\1/p' "$fresh/root/ostrel/README.md" | head -3)
package_line=${code[0]#sudo }
first_command=${code[1]}
test_command=${code[2]}
echo "   package line: $package_line"
echo "   first command: $first_command"
echo "   test command: $test_command"

# --- the front-end lines (--front-ends) ---------------------------------------

# in_root_bg COMMAND: in_root in the background, in a process group of its
# own (its id in $!), so that the server or tunnel it starts can be ended.
in_root_bg() {
  setsid chroot "$fresh" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd /root/ostrel && $1" &
}
# stop_group PID: ends the process group in_root_bg started.
stop_group() {
  kill -- "-$1" 2>/dev/null
  wait "$1" 2>/dev/null
}

# answer_of PID URL SECONDS PAUSE: the HTTP status of URL once it is 200, or
# the last one seen when PID ends or SECONDS pass (000: no answer).
answer_of() {
  local pid=$1 url=$2 limit=$3 pause=$4 start answer=000
  start=$(now)
  while kill -0 "$pid" 2>/dev/null && [ "$(($(now) - start))" -lt "$limit" ]; do
    answer=$(curl -s -o /dev/null -w '%{http_code}' "$url")
    [ "$answer" = 200 ] && break
    sleep "$pause"
  done
  echo "$answer"
}

# section_code HEADING: the README's code lines under "## HEADING".
section_code() {
  awk -v h="## $1" '/^## / { s = ($0 == h) } s && /^    [^ ]/ { sub(/^    /, ""); print }' \
    "$fresh/root/ostrel/README.md"
}
# quoted PATTERN: the README's first `command` that matches PATTERN.
quoted() {
  grep -o "\`$1[^\`]*\`" "$fresh/root/ostrel/README.md" | head -1 | tr -d '`'
}
# free_port FROM: the first port from FROM up that nothing listens on.
free_port() {
  local p=$1
  while [ -n "$(ss -Hltn "sport = :$p")" ]; do p=$((p + 1)); done
  echo "$p"
}
# fe_step NAME COMMAND [SUMMARY]: runs COMMAND in the root (apt-get
# unattended), its output in $fresh/root/fe-NAME.log (kept with --keep);
# notes the result, its time and, when it passed, what SUMMARY prints.
fe_step() {
  local t log
  log=$fresh/root/fe-$(printf '%s' "$1" | tr -cs 'A-Za-z0-9' - | cut -c1-40 | sed 's/-$//').log
  t=$(now)
  if in_root "export DEBIAN_FRONTEND=noninteractive; $2" >"$log" 2>&1; then
    note "$1: ok, $(took "$t")${3:+; $(eval "$3")}"
  else
    tail -15 "$log"
    note "$1: FAILED after $(took "$t") (log $log)"
    fe_failed=1
  fi
}
unattended() { echo "${1/apt-get install/apt-get install -y -q}"; }

# The install line, /usr/games on PATH, and the README's xboard command,
# which plays one short game against itself and then one with -ponder.
xboard_lines() {
  local lines install xboard one_game
  mapfile -t lines < <(section_code "Using it in a front end")
  install=$(unattended "${lines[0]#sudo }")
  path_line=${lines[1]} # for the other front ends too
  echo "   front-end lines: ${lines[0]} / $path_line"
  # Installed, xboard is "not found" on root's PATH until the PATH line.
  fe_step "install line ($install), then the PATH line" "$install && apt-get install -y -q xvfb xauth &&
    ! command -v xboard && $path_line && command -v xboard polyglot"
  xboard=$(quoted "xboard -fcp") # run in the sources, as the README says
  echo "   xboard command: $xboard"
  # -mg 1: the one game, then xboard exits; the second player is the engine
  # again; 20 s a game and 0.1 s a move each; no sound (there is no card).
  one_game="-scp /root/ostrel/build/ostrel -sd /root/ostrel/build -sUCI -mg 1 -tc 0:20 -inc 0.1"
  one_game+=" -saveSettingsOnExit false -popupExitMessage false -popupMoveErrors false -soundProgram ''"
  local -a games=("xboard game" "xboard game with -ponder")
  local -a extra=("" "-ponder")
  local i
  for i in 0 1; do
    fe_step "${games[$i]}" "$path_line && mkdir -p /root/xb$i && rm -f /root/xb$i/game.pgn &&
      timeout -k 5 300 xvfb-run -a $xboard ${extra[$i]} $one_game -sgf /root/xb$i/game.pgn &&
      grep -E '^\[Result \"(1-0|0-1|1/2-1/2)\"\]' /root/xb$i/game.pgn && grep -q '^1\. ' /root/xb$i/game.pgn" \
      "game_summary /root/xb$i/game.pgn"
  done
}
# game_summary PGN: how a game in the root ended, and its length.
game_summary() {
  local pgn=$fresh$1
  echo "$(grep -o '^\[Result "[^"]*"' "$pgn" | cut -d'"' -f2) ($(grep -oE '\{[^}]*\} (1-0|0-1|1/2-1/2)$' "$pgn" |
    sed 's/^{\([^}]*\)}.*/\1/')), $(grep -v '^\[' "$pgn" | grep -oE '(^| )[0-9]+\.( |$)' | tail -1 | tr -d ' .') moves"
}

# cutechess has no package; ChessX, PyChess and Scid install and start (each
# still running after 20 s on a virtual display).
other_front_ends() {
  local packages gui
  fe_step "cutechess not packaged" "! apt-cache show cutechess cutechess-cli >/dev/null 2>&1"
  # shellcheck disable=SC2016 # the backquotes are the README's, to match
  packages=$(grep '^- ChessX, PyChess, Scid (' "$fresh/root/ostrel/README.md" |
    grep -o '`[^`]*`' | head -3 | tr -d '`' | sed 's/^apt-get install //' | paste -sd ' ')
  fe_step "install ChessX, PyChess, Scid (apt-get install $packages)" "apt-get install -y -q $packages"
  for gui in $packages; do
    fe_step "$gui starts" "$path_line && command -v $gui && export HOME=/root/$gui-home &&
      mkdir -p \$HOME && { timeout 20 xvfb-run -a $gui; [ \$? = 124 ]; }"
  done
}

# The page: the package line and the README's two lines as written (the
# port moved only when another program holds 8080 on this machine), then
# the server asked on 127.0.0.1, on the machine's own address, and through
# the README's ssh tunnel to another port.
page_lines() {
  local lines install serve port t pid code address
  mapfile -t lines < <(section_code "The page" | head -2)
  install=$(unattended "$(quoted "apt-get install emscripten")")
  fe_step "page packages ($install)" "$install"
  fe_step "web build (${lines[0]})" "${lines[0]}"
  port=$(free_port 8080)
  serve=${lines[1]//8080/$port}
  echo "   serve line: $serve"
  t=$(now)
  in_root_bg "$serve" >"$fresh/root/fe-serve.log" 2>&1
  pid=$!
  code=$(answer_of "$pid" "http://127.0.0.1:$port/" 900 2)
  if [ "$code" = 200 ]; then
    note "npm ci, page build and serve.mjs: ok, $(took "$t"); http://127.0.0.1:$port/ answers 200"
  else
    tail -15 "$fresh/root/fe-serve.log"
    note "serve line: FAILED after $(took "$t"), status $code (log $fresh/root/fe-serve.log)"
    fe_failed=1
  fi
  address=$(hostname -I | awk '{ print $1 }')
  if [ -n "$address" ] && curl -s -m 5 -o /dev/null "http://$address:$port/"; then
    note "serve.mjs answers on $address too: FAILED (the README says 127.0.0.1 only)"
    fe_failed=1
  else
    note "serve.mjs does not answer on ${address:-its own address}: ok"
  fi
  [ "$code" = 200 ] && ssh_tunnel "$port"
  stop_group "$pid"
}

# ssh_tunnel PORT: the README's "ssh -L" line, run in the root against an
# sshd there on a free port; the page must come through the tunnel.
ssh_tunnel() {
  local port=$1 line sshport fwd sshd tunnel code
  line=$(quoted "ssh -L")
  fe_step "openssh for the tunnel" "apt-get install -y -q openssh-server openssh-client &&
    mkdir -p /run/sshd /root/.ssh && ssh-keygen -q -N '' -t ed25519 -f /root/.ssh/id_ed25519 &&
    cat /root/.ssh/id_ed25519.pub >>/root/.ssh/authorized_keys"
  sshport=$(free_port 2222)
  fwd=$(free_port 18080)
  in_root_bg "/usr/sbin/sshd -D -p $sshport -o ListenAddress=127.0.0.1" >"$fresh/root/fe-sshd.log" 2>&1
  sshd=$!
  sleep 2
  # This machine is the other one here: the forward goes to a free port,
  # and "user@this-machine" is root on 127.0.0.1, through that sshd.
  line=${line/-L 8080:/-L $fwd:}
  line=${line//8080/$port}
  line=${line/user@this-machine/-p $sshport -N -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o ExitOnForwardFailure=yes root@127.0.0.1}
  echo "   tunnel: $line"
  in_root_bg "$line" >"$fresh/root/fe-tunnel.log" 2>&1
  tunnel=$!
  code=$(answer_of "$tunnel" "http://127.0.0.1:$fwd/" 30 1)
  if [ "$code" = 200 ]; then
    note "ssh -L tunnel: ok; the page answers 200 on 127.0.0.1:$fwd, $(curl -sI "http://127.0.0.1:$fwd/" |
      grep -ciE '^cross-origin-(opener|embedder)-policy') isolation headers"
    browser_look "$fwd"
  else
    cat "$fresh/root/fe-tunnel.log" "$fresh/root/fe-sshd.log" | tail -15
    note "ssh -L tunnel: FAILED, status $code"
    fe_failed=1
  fi
  stop_group "$tunnel"
  stop_group "$sshd"
}

# browser_look PORT: with the host's chromium, the page through the tunnel
# runs its engine in shared memory, as over HTTPS (plain http elsewhere
# than 127.0.0.1 would give the slower message mode).
browser_look() {
  local profile dom
  command -v chromium >/dev/null 2>&1 || {
    echo "   (no chromium on this machine: the page is not opened in a browser)"
    return
  }
  profile=$(mktemp -d /tmp/ostrel-fresh-chromium.XXXXXX)
  dom=$(timeout 90 chromium --headless=new --no-sandbox --disable-gpu --user-data-dir="$profile" \
    --virtual-time-budget=8000 --dump-dom "http://127.0.0.1:$1/" 2>/dev/null)
  rm -rf "$profile"
  if grep -q 'id="engine-mode"[^>]*>shared memory<' <<<"$dom"; then
    note "the page through the tunnel, in chromium: ok, the engine in shared memory"
  else
    note "the page through the tunnel, in chromium: FAILED, engine mode $(grep -o 'id="engine-mode"[^>]*>[^<]*<' <<<"$dom" | sed 's/.*>\(.*\)</\1/')"
    fe_failed=1
  fi
}

try_front_ends() {
  local tool
  fe_failed=0
  # The host asks the root's server and ends what it started there.
  for tool in curl ss setsid; do
    command -v "$tool" >/dev/null 2>&1 || {
      note "front ends: needs $tool on this machine"
      return 1
    }
  done
  echo "== the front-end lines (logs $fresh/root/fe-*.log)"
  xboard_lines
  other_front_ends
  page_lines
  [ "$fe_failed" = 0 ]
}

t=$(now)
echo "== apt-get update and the package line"
if in_root "export DEBIAN_FRONTEND=noninteractive; apt-get update -qq && ${package_line/apt-get install/apt-get install -y -q}" \
  >"$fresh/root/packages.log" 2>&1; then
  note "package line ($package_line): ok, $(took "$t"); $(grep -c '^Setting up' "$fresh/root/packages.log") packages set up"
else
  tail -20 "$fresh/root/packages.log"
  note "package line ($package_line): FAILED after $(took "$t")"
  exit 1
fi

t=$(now)
echo "== the first command, with uci and quit on its standard input"
in_root "printf 'uci\nquit\n' | { $first_command; }" >"$fresh/root/first.log" 2>&1
rc=$?
if [ "$rc" = 0 ] && grep -qx uciok "$fresh/root/first.log"; then
  note "first command: ok, $(took "$t"); the engine answered uci ($(grep '^id name' "$fresh/root/first.log"))"
else
  tail -30 "$fresh/root/first.log"
  note "first command: FAILED (status $rc) after $(took "$t")"
  exit 1
fi

if [ "$tests" = 1 ]; then
  t=$(now)
  echo "== the test command under CI=true (it installs its own packages; the log is $fresh/root/test.log)"
  CI=true in_root "$test_command" >"$fresh/root/test.log" 2>&1
  rc=$?
  grep -E '^=== |Test +#|^[0-9]+% tests passed|^[[:space:]]+[0-9]+ - ' "$fresh/root/test.log" | tail -60
  total=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+$' "$fresh/root/test.log" | tail -1)
  note "test command (CI=true $test_command): status $rc after $(took "$t"); ${total:-no summary line}"
  log=$fresh/root/test.log
  if [ "$keep" = 0 ]; then
    cp "$log" "$fresh.test.log"
    log=$fresh.test.log
  fi
  echo "   its log: $log"
fi

if [ "$front_ends" = 1 ]; then
  try_front_ends
  rc=$?
fi

echo
echo "Fresh Debian bookworm root ($fresh):"
printf '  %s\n' "${summary[@]}"
[ "${rc:-0}" = 0 ]
exit
}
