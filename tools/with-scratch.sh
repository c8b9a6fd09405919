#!/usr/bin/env bash
# Runs a stage's command with a temporary folder of its own (TMPDIR),
# removed when the command ends, so that what the programs it starts leave
# there (browser profiles, the sound server's folders that wine and
# chromium make, lintian's caches) is not left behind in /tmp. The wine
# prefixes stay where they are (/tmp/ostrel-wine-<uid>, /tmp/ostrel-wine64-<uid>):
# kept on purpose, for the next run. The status is the command's.
# Usage: bash tools/with-scratch.sh COMMAND...
set -u
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-stage.XXXXXX") || exit 1
TMPDIR=$scratch "$@"
rc=$?
rm -rf "$scratch"
exit "$rc"
