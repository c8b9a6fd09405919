// Short sounds for the board, made with Web Audio (nothing is fetched), and
// a mute switch kept across reloads.
//
//   const sounds = createSounds();   // or createSounds({ storage, makeContext })
//   sounds.play('move' | 'capture' | 'check' | 'end');
//   sounds.muted; sounds.setMuted(true);   // saved under localStorage 'ostrel.muted'
//   soundFor(san, gameOver) -> the sound's name for a move in SAN
//
// The audio context is made on the first sound, after a click or a key has
// allowed the page to make sound at all.

export const MUTE_KEY = 'ostrel.muted';

// Each sound: tones of [frequency in Hz, start s, length s, wave, volume].
// prettier-ignore
export const TONES = {
  move: [[520, 0, 0.06, 'triangle', 0.25]],
  capture: [[300, 0, 0.05, 'square', 0.12], [180, 0.03, 0.09, 'triangle', 0.3]],
  check: [[660, 0, 0.08, 'sine', 0.25], [880, 0.09, 0.1, 'sine', 0.25]],
  end: [[523, 0, 0.18, 'sine', 0.2], [659, 0.12, 0.18, 'sine', 0.2], [784, 0.24, 0.35, 'sine', 0.2]],
};

export function soundFor(san, gameOver = false) {
  if (gameOver) return 'end';
  if (san.includes('+') || san.includes('#')) return 'check';
  if (san.includes('x')) return 'capture';
  return 'move';
}

export function createSounds({ storage = globalThis.localStorage, makeContext } = {}) {
  const make =
    makeContext ??
    (() => {
      const Ctx = globalThis.AudioContext ?? globalThis.webkitAudioContext;
      return Ctx ? new Ctx() : null;
    });
  let muted = false;
  try {
    muted = storage?.getItem(MUTE_KEY) === '1';
  } catch {
    // storage refused (private mode): sounds stay on for this visit
  }
  let ctx = null;

  function tone(freq, start, length, wave, volume) {
    const t = ctx.currentTime + start;
    const osc = ctx.createOscillator();
    const gain = ctx.createGain();
    osc.type = wave;
    osc.frequency.setValueAtTime(freq, t);
    gain.gain.setValueAtTime(volume, t);
    // A quick fade avoids the click of a tone cut off mid-wave.
    gain.gain.exponentialRampToValueAtTime(0.001, t + length);
    osc.connect(gain).connect(ctx.destination);
    osc.start(t);
    osc.stop(t + length + 0.02);
  }

  return {
    get muted() {
      return muted;
    },
    setMuted(value) {
      muted = Boolean(value);
      try {
        storage?.setItem(MUTE_KEY, muted ? '1' : '0');
      } catch {
        // not saved; the switch still holds for this visit
      }
    },
    play(name) {
      if (muted || !TONES[name]) return false;
      if (!ctx) ctx = make();
      if (!ctx) return false;
      if (ctx.state === 'suspended' && ctx.resume) ctx.resume();
      for (const t of TONES[name]) tone(...t);
      return true;
    },
  };
}
