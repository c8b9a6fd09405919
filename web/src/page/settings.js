// The Settings panel's engine options: which of the engine's "option" lines
// the page offers, and which of them are its tuning. The form that shows
// them is view/settings-form.js's; the values are kept by the caller (stored
// across reloads) and sent to the engine again when it starts.
export function parseOption(line) {
  const m = /^option name (.+?) type (\w+)(?: default (\S+))?(?: min (-?\d+))?(?: max (-?\d+))?/.exec(line);
  return m ? { name: m[1], type: m[2], def: m[3], min: m[4], max: m[5] } : null;
}

// Options the engine offers other front ends that the page has no use for:
// it ponders, keeps time, shows its analysis and sets its levels its own way,
// and plays standard chess only.
const NOT_ON_THE_PAGE = new Set([
  'Ponder',
  'MultiPV',
  'UCI_Chess960',
  'UCI_LimitStrength',
  'UCI_Elo',
  'Move Overhead',
  'UCI_ShowWDL',
  'Skill Level',
]);
export function pageOption(option) {
  return option !== null && !NOT_ON_THE_PAGE.has(option.name);
}

// The engine's tuning: its search's pruning and its evaluation's weights.
// They are there for those who want to try them, folded under Advanced: a
// player choosing a game needs none of them.
const TUNING = new Set([
  'OwnMobility',
  'OppMobility',
  'OwnAttack',
  'OppAttack',
  'LMRbase',
  'LMRstep',
  'FutilityDepth',
  'FutilityBase',
  'FutilityStep',
]);
export const isTuning = (option) => TUNING.has(option.name);
