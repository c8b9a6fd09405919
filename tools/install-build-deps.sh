#!/bin/sh
# Installs what building the engine needs on Debian or Ubuntu: CMake, make
# and g++. Run as root it installs them (with apt-get update first: a fresh
# container has no package lists); run as another user it runs itself again
# under sudo. Does nothing when they are all there already.
#
# Usage: sh tools/install-build-deps.sh   (or bash, or ./tools/...)
set -eu

packages="cmake make g++"

missing=
for p in $packages; do
  dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null | grep -q '^ii' || missing="$missing $p"
done
if [ -z "$missing" ]; then
  echo "cmake, make and g++ are installed"
  exit 0
fi

if [ "$(id -u)" != 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    exec sudo sh "$0" "$@"
  fi
  echo "installing$missing needs root, and there is no sudo here; as root run:"
  echo "  apt-get update && apt-get install -y$missing"
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
# Other work on the machine may hold the package lock for a while.
# shellcheck disable=SC2086 # one word a package
apt-get -o DPkg::Lock::Timeout=600 update && apt-get -o DPkg::Lock::Timeout=600 install -y $missing
