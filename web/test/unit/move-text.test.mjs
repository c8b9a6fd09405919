// Typed moves: the spellings a player may type, and the wrong ones refused
// with the reason.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { parseMoveText } from '../../src/chess/move-text.js';
import { START_FEN } from '../../src/chess/rules.js';

const promo = '1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1';
const castle = 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1';
const bishops = 'rnbqkbnr/pppp1ppp/8/4p3/2P5/1P6/P2PPPPP/RNBQKBNR w KQkq - 0 1'; // b-pawn and bishop

for (const [fen, text, san] of [
  [START_FEN, 'e4', 'e4'],
  [START_FEN, 'Nf3', 'Nf3'],
  [START_FEN, 'nf3', 'Nf3'],
  [START_FEN, 'g1f3', 'Nf3'],
  [START_FEN, 'e2-e4', 'e4'],
  [START_FEN, 'Nf3+', 'Nf3'],
  [castle, '0-0', 'O-O'],
  [castle, 'o-o-o', 'O-O-O'],
  [castle, 'O-O+', 'O-O'],
  [castle, 'e1h1', 'O-O'],
  [promo, 'a8Q', 'a8=Q'],
  [promo, 'a8=q', 'a8=Q'],
  [promo, 'axb8=N', 'axb8=N'],
  [promo, 'axb8n', 'axb8=N'],
  [promo, 'a7a8r', 'a8=R'],
  [bishops, 'Bb2', 'Bb2'],
  [bishops, 'b4', 'b4'],
])
  test(`"${text}" reads as ${san} in ${fen}`, () => assert.equal(parseMoveText(text, fen).move?.san, san));

for (const [fen, text, why] of [
  [START_FEN, 'xx', 'not a legal move'],
  [START_FEN, 'Ke2', 'not a legal move'],
  [promo, 'a8', 'which piece'],
  [promo, 'a7a8', 'which piece'],
  [castle.replace('KQkq', 'kq'), '0-0', 'not legal'],
  [START_FEN, '', 'Type a move'],
])
  test(`"${text}" is refused with "${why}" in ${fen}`, () =>
    assert.match(parseMoveText(text, fen).error, new RegExp(why)));
