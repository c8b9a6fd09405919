// The game review: judge.js (winning chances, accuracy, judgements),
// game.js (a game's positions and the review built from their analyses),
// driver.js (the engine run over a game, with progress and cancel) and
// pgn.js (the annotated PGN export).
export * from './judge.js';
export * from './game.js';
export * from './driver.js';
export * from './pgn.js';
