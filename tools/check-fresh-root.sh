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
# Usage: sudo bash tools/check-fresh-root.sh [--keep] [--no-tests] [folder]
#   folder      where the new root goes: a new or an empty folder, which is
#               refused otherwise (default: a new one in /var/tmp); what
#               the run put there is removed at the end, nothing else;
#   --keep      leave the root there afterwards (default: removed);
#   --no-tests  stop after the first command.
# Environment: OSTREL_FRESH_MIRROR overrides the mirror; OSTREL_FRESH_CACHE
# the folder where debootstrap keeps the packages it fetched, for the next
# run (default /var/cache/ostrel-fresh); OSTREL_JOBS is passed on to the
# test command.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
keep=0
tests=1
target=
for arg in "$@"; do
  case $arg in
    --keep) keep=1 ;;
    --no-tests) tests=0 ;;
    -*)
      echo "usage: sudo bash tools/check-fresh-root.sh [--keep] [--no-tests] [folder]"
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

echo
echo "Fresh Debian bookworm root ($fresh):"
printf '  %s\n' "${summary[@]}"
[ "${rc:-0}" = 0 ]
