#!/usr/bin/env python3
"""Regenerates tests/data/perft960.epd: Chess960 positions with reference
perft counts from a reference engine found on PATH (default "stockfish"; any
UCI engine with UCI_Chess960, "go perft N" and "d" will do).

The positions: Chess960 starts picked by their standard numbers (king on
every file from b to g, rooks beside the king on either side, both rooks on
one side's corner files), hand-made positions for the castling rules
(rights partly lost, castling into or through check, the rook on the king's
landing square, the king already there, a rook that shields its own king,
an inner rook named by its file), and positions after random legal walks
from some starts (fixed seed). Castling fields are written as Shredder
letters or X-FEN as listed, so that both readers are exercised.

    tools/make_perft960.py [engine] > tests/data/perft960.epd
"""
import random
import sys

from perft_oracle import Engine

DEPTH = 5


def start_rank(n):
    """The back rank of Chess960 start number n (0..959), White's letters."""
    rank = [None] * 8
    rank[(n % 4) * 2 + 1] = "B"
    n //= 4
    rank[(n % 4) * 2] = "B"
    n //= 4
    free = [i for i in range(8) if rank[i] is None]
    rank[free[n % 6]] = "Q"
    n //= 6
    knights = [(0, 1), (0, 2), (0, 3), (0, 4), (1, 2), (1, 3), (1, 4), (2, 3), (2, 4), (3, 4)][n]
    free = [i for i in range(8) if rank[i] is None]
    for k in knights:
        rank[free[k]] = "N"
    free = [i for i in range(8) if rank[i] is None]
    for i, letter in zip(free, "RKR"):
        rank[i] = letter
    return "".join(rank)


def start_fen(n, xfen=False):
    rank = start_rank(n)
    rooks = [i for i, c in enumerate(rank) if c == "R"]
    files = "".join("abcdefgh"[i] for i in reversed(rooks))
    castle = "KQkq" if xfen else files.upper() + files
    return "%s/pppppppp/8/8/8/8/PPPPPPPP/%s w %s - 0 1" % (rank.lower(), rank, castle)


def pick_starts():
    """Start numbers covering the cases that matter, plus the standard 518."""
    ranks = {n: start_rank(n) for n in range(960)}
    wanted = [
        lambda r: r.index("K") == 1,                        # king on b (rook on a beside it)
        lambda r: r.index("K") == 6,                        # king on g (rook on h beside it)
        lambda r: "RKR" in r,                                # rooks beside the king on both sides
        lambda r: "RK" in r and r.index("K") > 1,            # queen-side rook beside the king
        lambda r: "KR" in r and r.index("K") < 6,            # king-side rook beside the king
        lambda r: r[0] == "R" and r[7] == "R",               # rooks in both corners
        lambda r: r.index("K") == 2,
        lambda r: r.index("K") == 3,
        lambda r: r.index("K") == 4,
        lambda r: r.index("K") == 5,
    ]
    picked = [518]
    rng = random.Random(960)
    for test in wanted:
        matches = [n for n in range(960) if test(ranks[n]) and n not in picked]
        picked += rng.sample(matches, 3 if len(matches) >= 3 else len(matches))
    return picked


HAND_MADE = [
    # rights partly lost: White keeps its king side, Black its queen side
    "rk2r3/pppppppp/8/8/8/8/PPPPPPPP/RK2R3 w Ea - 0 1",
    "1r1k2r1/p1pppp1p/8/8/8/8/P1PPPP1P/1R1K2R1 b Gb - 0 1",
    # castling into check (g1 attacked) and through check (e1 attacked)
    "6k1/8/8/8/8/8/6r1/1K5R w H - 0 1",
    "4r1k1/8/8/8/8/8/8/1K5R w H - 0 1",
    "1k6/8/8/8/8/8/2b5/RK6 w A - 0 1",
    # the rook stands on the king's landing square, either side
    "4k1r1/8/8/8/8/8/8/4K1R1 w Gg - 0 1",
    "2r1k3/8/8/8/8/8/8/2R1K3 w Cc - 0 1",
    "1rk5/8/8/8/8/8/8/1RK5 b Bb - 0 1",
    # the king already stands on its landing square
    "6kr/8/8/8/8/8/8/6KR w Hh - 0 1",
    "r1k5/8/8/8/8/8/8/R1K5 w Aa - 0 1",
    # the castling rook shields its own king: after castling it is in check
    "7k/8/8/8/8/8/8/qRK5 w B - 0 1",
    "5k2/8/8/8/8/8/8/5KRq w G - 0 1",
    # two rooks on one side: the inner one named by its file, the outer by K
    "4k3/8/8/8/8/8/8/4KR1R w F - 0 1",
    "4k3/8/8/8/8/8/8/4KR1R w K - 0 1",
    "r1r1k3/8/8/8/8/8/8/R1R1K3 w Cc - 0 1",
    # an enemy piece on the rook's path, a knight on the king's
    "4k3/8/8/8/8/8/8/Rn2K2R w HA - 0 1",
    "4k3/8/8/8/8/8/8/R3K1nR w HA - 0 1",
    # castling and en passant both on offer
    "rkr5/8/8/8/3pP3/8/8/RKR5 b CAca e3 0 1",
]

WALK_STARTS = [0, 1, 191, 344, 518, 705, 959]


def main():
    engine = Engine(sys.argv[1] if len(sys.argv) > 1 else "stockfish", chess960=True)
    fens = [start_fen(n) for n in pick_starts()]
    fens += [start_fen(n, xfen=True) for n in (518, 0, 959)]
    fens += HAND_MADE
    rng = random.Random(9600)
    for n in WALK_STARTS:
        fen = start_fen(n)
        for _ in range(rng.randint(8, 24)):
            moves = engine.moves(fen)
            if not moves:
                break
            fen = engine.describe(fen, rng.choice(moves))[0]
        fens.append(fen)
    for fen in fens:
        counts = [engine.perft(fen, d) for d in range(1, DEPTH + 1)]
        print(fen + "".join(" ;D%d %d" % (d + 1, c) for d, c in enumerate(counts)), flush=True)


if __name__ == "__main__":
    main()
