// Playing styles from the engine's own evaluation weights (percent; 100 is
// its normal judgement). "Own" is the engine's side, "Opp" the player's.
//
//   PERSONALITIES  [{ id, name, about, options: { OwnMobility, OppMobility, OwnAttack, OppAttack } }]
//   personalityCommands(id) -> ['setoption name OwnMobility value 100', ...]
//       all four options every time, so a change of style never inherits the last one.
//   styleOptionLines(values) -> the four options at the given values (100 where none):
//       the player's own Settings, for the engine to go back to after a game's style
//   NEUTRAL_STYLE  the four at 100: the engine's own judgement, for review and learning

// prettier-ignore
export const PERSONALITIES = [
  { id: 'balanced', name: 'Balanced', about: 'The engine\'s own judgement.',
    options: { OwnMobility: 100, OppMobility: 100, OwnAttack: 100, OppAttack: 100 } },
  { id: 'aggressive', name: 'Aggressive', about: 'Goes for your king, and worries less about its own.',
    options: { OwnMobility: 100, OppMobility: 100, OwnAttack: 170, OppAttack: 80 } },
  { id: 'solid', name: 'Solid', about: 'Keeps its king safe first and takes no risks for an attack.',
    options: { OwnMobility: 100, OppMobility: 100, OwnAttack: 80, OppAttack: 160 } },
  { id: 'active', name: 'Active', about: 'Wants its pieces free and busy, even at the cost of a pawn.',
    options: { OwnMobility: 170, OppMobility: 100, OwnAttack: 110, OppAttack: 100 } },
  { id: 'restrictive', name: 'Restrictive', about: 'Takes squares away from your pieces and waits for you to go wrong.',
    options: { OwnMobility: 90, OppMobility: 170, OwnAttack: 100, OppAttack: 110 } },
];

const STYLE_OPTIONS = ['OwnMobility', 'OppMobility', 'OwnAttack', 'OppAttack'];

export function styleOptionLines(values) {
  return STYLE_OPTIONS.map((name) => `setoption name ${name} value ${values[name] ?? 100}`);
}

export const NEUTRAL_STYLE = styleOptionLines({});

export function personalityCommands(id) {
  const p = PERSONALITIES.find((x) => x.id === id) ?? PERSONALITIES[0];
  return styleOptionLines(p.options);
}
