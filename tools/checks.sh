# Shared by the test stages in tools/ (sourced, not run): the pass and fail
# counters behind each stage's "<name>: N passed, M failed" line, which
# tools/test-all.sh adds to its totals, and a clock for the timings shown.
passed=0
failed=0
pass() {
  passed=$((passed + 1))
  echo "ok    $*"
}
fail() {
  failed=$((failed + 1))
  echo "FAIL  $*"
}
# check "what" "expected" "got": passes when the two texts are the same,
# otherwise shows how they differ.
check() {
  if [ "$2" = "$3" ]; then
    pass "$1"
  else
    fail "$1:"
    diff <(echo "$2") <(echo "$3") | sed 's/^/      /'
  fi
}

now() { date +%s.%N; }
# The time since a reading of now, in seconds with one decimal.
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f s", b - a }'; }
