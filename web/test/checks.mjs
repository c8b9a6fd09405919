// What both web tests share: a check that prints "ok ..." or "FAIL ...", and
// the counts behind the "<name>: N passed, M failed" line that the test
// script adds to its totals.
export const tally = { passed: 0, failed: 0 };

export function check(ok, what) {
  if (ok) tally.passed++;
  else tally.failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'}  ${what}`);
  return ok;
}

export function summary(name) {
  console.log(`${name}: ${tally.passed} passed, ${tally.failed} failed`);
}

// The end of a check script: its summary line, and a status that fails when
// any check did or the script itself says so.
export function finish(name, ok = true) {
  summary(name);
  process.exit(tally.failed === 0 && ok ? 0 : 1);
}
