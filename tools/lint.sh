#!/usr/bin/env bash
# The checks of seconds that the test command runs before everything else,
# one a call:
#   "clang-format": the C++ of src/, tests/ and tools/ as .clang-format lays
#     it out;
#   "javascript": the JavaScript of web/ and npm/ as prettier lays it out
#     (.prettierrc.json), and nothing eslint's recommended rules find
#     (web/eslint.config.js); both at the versions pinned in
#     web/package-lock.json, installed by npm ci in web/;
#   "shellcheck": the shell scripts of tools/ and .ci/, free of its warnings.
# A file laid out otherwise fails; OSTREL_FORMAT_STRICT=0 only reports it,
# but not under CI=true. Any finding of eslint or shellcheck fails.
# Usage: bash tools/lint.sh clang-format|javascript|shellcheck
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/checks.sh"

# files PATTERN...: git's list where there is one (new files too, deleted
# ones not), else the folders themselves.
files() {
  cd "$root" || return
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -co --exclude-standard -- "$@" | while IFS= read -r f; do [ -f "$f" ] && echo "$f"; done
  else
    local p
    for p in "$@"; do find . -path "./$p" -type f | sed 's|^\./||'; done | sort -u
  fi
}

# reported_only: a layout difference is only reported (OSTREL_FORMAT_STRICT=0,
# never under CI=true).
reported_only() {
  [ "${OSTREL_FORMAT_STRICT:-1}" = 0 ] && [ "${CI:-}" != true ] && echo "(reported only: OSTREL_FORMAT_STRICT=0)"
}

format_check() {
  command -v clang-format >/dev/null 2>&1 || skip_stage clang-format "clang-format is not installed"
  local f unformatted=()
  while IFS= read -r f; do
    clang-format --dry-run --Werror "$root/$f" >/dev/null 2>&1 || unformatted+=("$f")
  done < <(files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp')
  if [ "${#unformatted[@]}" = 0 ]; then
    pass "all sources follow .clang-format ($(clang-format --version | sed 's/.*version //'))"
    return
  fi
  echo "not formatted as .clang-format says (clang-format -i fixes them):"
  printf '  %s\n' "${unformatted[@]}"
  reported_only || fail "${#unformatted[@]} files differ from .clang-format"
}

# The shell scripts: *.sh, and the files whose first line names a shell.
shell_scripts() {
  local f
  files 'tools/*' '.ci/*' | while IFS= read -r f; do
    case $f in
      *.sh) echo "$f" ;;
      *.*) ;;
      *) head -1 "$root/$f" | grep -qE '^#!.*\b(ba)?sh\b' && echo "$f" ;;
    esac
  done
}

shell_check() {
  command -v shellcheck >/dev/null 2>&1 || skip_stage shellcheck "shellcheck is not installed"
  local scripts out
  mapfile -t scripts < <(shell_scripts)
  # -x follows the scripts each one sources (tools/checks.sh), -P from its folder.
  if out=$(cd "$root" && shellcheck -S warning -x -P SCRIPTDIR "${scripts[@]}" 2>&1); then
    pass "shellcheck $(shellcheck --version | sed -n 's/^version: //p'): nothing found in ${#scripts[@]} scripts of tools/ and .ci/"
  else
    echo "$out" | head -80
    fail "shellcheck: $(echo "$out" | grep -c '^In ') findings in tools/ and .ci/"
  fi
}

case ${1:-} in
  clang-format) format_check ;;
  javascript)
    if web_packages; then
      js_style_check
    else
      fail "npm ci in web/ could not install prettier and eslint"
    fi
    ;;
  shellcheck) shell_check ;;
  *)
    echo "usage: bash tools/lint.sh clang-format|javascript|shellcheck" >&2
    exit 2
    ;;
esac
finish "$1"
