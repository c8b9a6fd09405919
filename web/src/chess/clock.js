// Chess clock arithmetic. Times are milliseconds; "now" is passed in by the
// caller (the page's time source), so the arithmetic is plain and testable.
// Each side is charged exactly the time of its own turns: a turn runs from
// start (or the other side's press) to its own press.
export class GameClock {
  constructor(baseMs, incMs) {
    this.incMs = incMs;
    this.left = { w: baseMs, b: baseMs };
    this.running = null; // the side whose turn is being timed
    this.since = 0; // when that turn began
  }

  start(color, now) {
    this.running = color;
    this.since = now;
  }

  // The side to move ends its turn: its time is charged, and the increment
  // added unless its flag fell; the other side's turn begins now.
  press(now) {
    const color = this.running;
    if (!color) return;
    this.left[color] -= now - this.since;
    if (this.left[color] > 0) this.left[color] += this.incMs;
    this.start(color === 'w' ? 'b' : 'w', now);
  }

  // Stops the clock (the game ended): the running side is charged its time.
  stop(now) {
    if (this.running) this.left[this.running] -= now - this.since;
    this.running = null;
  }

  remaining(color, now) {
    return this.left[color] - (this.running === color ? now - this.since : 0);
  }

  // The side whose time has run out, or null.
  flagged(now) {
    for (const color of ['w', 'b']) if (this.remaining(color, now) <= 0) return color;
    return null;
  }

  // A copy to store: the running turn's time so far is charged, so a page
  // loaded again goes on from there.
  snapshot(now) {
    return {
      incMs: this.incMs,
      left: { w: this.remaining('w', now), b: this.remaining('b', now) },
      running: this.running,
    };
  }

  static restore(data, now) {
    const clock = new GameClock(0, data.incMs);
    clock.left = { ...data.left };
    if (data.running) clock.start(data.running, now);
    return clock;
  }
}

// "4:05"; under ten seconds with tenths ("0:07.3"); never below zero.
export function formatClock(ms) {
  const left = Math.max(0, ms);
  if (left < 10000) {
    const tenths = Math.floor(left / 100);
    return `0:0${Math.floor(tenths / 10)}.${tenths % 10}`;
  }
  const s = Math.floor(left / 1000);
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}
