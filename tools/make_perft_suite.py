#!/usr/bin/env python3
"""Regenerates tests/data/perft_suite.epd: varied positions with reference
perft counts from a reference engine binary found on PATH (default
"stockfish"; any UCI engine answering "go perft N" and "d" will do).

Positions come from random legal walks (fixed seed) out of a handful of
start positions, then a balanced pick: castling rights of every kind, en
passant available, promotions, checks, endgames.

    tools/make_perft_suite.py [engine] > tests/data/perft_suite.epd
"""
import random
import sys

from perft_oracle import Engine

SEEDS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
    "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "k7/4PPPP/8/8/8/8/pppp4/7K w - - 0 1",
    "3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1",
    "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1",
    "rnbqkb1r/ppppp1pp/7n/4Pp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 4 5",
    "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1",
    "r3k3/1p3p2/8/8/8/8/1P3P2/4K2R w Kq - 0 1",
    "8/5k2/8/3Pp3/8/8/8/4K3 w - e6 0 1",
    "2r1k2r/8/8/8/8/8/8/R3K1R1 b Qk - 0 1",
]


def features(fen, moves, in_check):
    board, side, castle, ep = fen.split()[:4]
    pieces = sum(c.isalpha() for c in board)
    tags = set()
    if castle != "-":
        tags.add("castle:" + castle)
    if ep != "-":
        tags.add("ep")
    if any(len(m) == 5 for m in moves):
        tags.add("promotion")
    if in_check:
        tags.add("check")
    if pieces <= 10:
        tags.add("endgame")
    if not moves:
        tags.add("no moves")
    return tags


def main():
    engine = Engine(sys.argv[1] if len(sys.argv) > 1 else "stockfish")
    rng = random.Random(20240611)
    candidates = {}
    def add(fen, in_check):
        key = " ".join(fen.split()[:4])
        if key not in candidates:
            candidates[key] = (fen, features(fen, engine.moves(fen), in_check))
    for seed in SEEDS:
        add(*engine.describe(seed))
        for walk in range(40):
            fen, in_check = seed, False
            for ply in range(rng.randint(0, 30)):
                moves = engine.moves(fen)
                if not moves:
                    break
                fen, in_check = engine.describe(fen, rng.choice(moves))
            add(fen, in_check)
            # Random walks rarely leave an en-passant capture on the board:
            # try the double steps at the walk's end as well.
            for move in engine.moves(fen):
                if move[0] == move[2] and abs(int(move[1]) - int(move[3])) == 2 \
                        and move[1] in "27":
                    after, check = engine.describe(fen, move)
                    if after.split()[3] != "-":
                        add(after, check)
                        break

    # Every seed, then for each feature the positions that carry it, round robin.
    picked = []
    seen = set()
    def take(key):
        if key not in seen:
            seen.add(key)
            picked.append(candidates[key][0])
    for seed in SEEDS:
        take(" ".join(engine.describe(seed)[0].split()[:4]))
    keys = sorted(candidates)
    rng.shuffle(keys)
    wanted = {"ep": 14, "promotion": 16, "check": 16, "endgame": 18, "no moves": 2}
    for tag, count in wanted.items():
        for key in [k for k in keys if tag in candidates[k][1]][:count]:
            take(key)
    castles = {}
    for key in keys:
        for tag in candidates[key][1]:
            if tag.startswith("castle:"):
                castles.setdefault(tag, []).append(key)
    for tag in sorted(castles):
        for key in castles[tag][:3]:
            take(key)
    for key in keys:
        if len(picked) >= 130:
            break
        take(key)

    budget = 30000000  # the deepest count kept per position
    for fen in picked:
        counts = []
        for depth in range(1, 6):
            n = engine.perft(fen, depth)
            if depth == 5 and n > budget:
                break
            counts.append(n)
        print(fen + "".join(" ;D%d %d" % (d + 1, n) for d, n in enumerate(counts)))
    engine.send("quit")


if __name__ == "__main__":
    main()
