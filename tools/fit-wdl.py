#!/usr/bin/env python3
"""Fits the win/draw/loss model of "UCI_ShowWDL" on self-play positions.

    tools/fit-wdl.py positions.txt [more.txt ...]

Each line of the input is "<score cp> <material> <ply> <result>" from the
side to move's view, as tools/wdl-selfplay.cpp writes them (result 1 win,
0 draw, -1 loss). The constants in the engine come from 10000 games, four
runs side by side (about 30 minutes):

    for s in 1 2 3 4; do build/ostrel_wdl_selfplay 2500 10000 $s > games$s.txt & done; wait
    tools/fit-wdl.py games1.txt games2.txt games3.txt games4.txt

The model: the chance to win is a logistic curve of the score,
1 / (1 + exp(-(s - a) / b)), the chance to lose its mirror image
1 / (1 + exp((s + a) / b)), and the draw takes the rest. a (how far above
even a score must be before a win is likelier than a draw) and b (how
quickly the odds turn) are fitted either as constants or as straight lines
in the material on the board, m / 78 (78: all pieces and pawns). The fit
maximises the likelihood of the games' results (Nelder-Mead on counts
binned by score and material), prints the mean log-loss of both forms and
the constants for src/protocol/report.cpp.
"""
import math
import sys
from collections import defaultdict

SCORE_LIMIT = 1500  # beyond this the result is settled; such positions only add noise
SCORE_BIN = 10  # centipawns: scores are binned for speed, at the bin's centre
FULL_MATERIAL = 78.0


def load(paths):
    bins = defaultdict(lambda: [0, 0, 0])  # (score, material) -> losses, draws, wins
    games = 0
    for path in paths:
        with open(path) as f:
            for line in f:
                parts = line.split()
                if len(parts) != 4:
                    continue  # a line cut short by a stopped run
                score, material, ply, result = map(int, parts)
                if ply == 8:
                    games += 1  # the first position after the opening
                if abs(score) > SCORE_LIMIT:
                    continue
                centre = SCORE_BIN * round(score / SCORE_BIN)
                bins[(centre, material)][result + 1] += 1
    return bins, games


def sigmoid(x):
    if x < -60:
        return 0.0
    if x > 60:
        return 1.0
    return 1.0 / (1.0 + math.exp(-x))


def odds(params, score, t):
    a0, a1, b0, b1 = params
    a = a0 + a1 * t
    b = max(b0 + b1 * t, 1.0)
    win = sigmoid((score - a) / b)
    loss = sigmoid((-score - a) / b)
    return win, max(1.0 - win - loss, 0.0), loss


def log_loss(params, bins):
    total, count = 0.0, 0
    eps = 1e-9
    for (score, material), (losses, draws, wins) in bins.items():
        win, draw, loss = odds(params, score, material / FULL_MATERIAL)
        total -= wins * math.log(win + eps) + draws * math.log(draw + eps) + losses * math.log(loss + eps)
        count += wins + draws + losses
    return total / count


def nelder_mead(f, start, step, iterations=600):
    n = len(start)
    simplex = [list(start)]
    for i in range(n):
        p = list(start)
        p[i] += step[i]
        simplex.append(p)
    values = [f(p) for p in simplex]
    for _ in range(iterations):
        order = sorted(range(n + 1), key=lambda i: values[i])
        simplex = [simplex[i] for i in order]
        values = [values[i] for i in order]
        centre = [sum(p[i] for p in simplex[:-1]) / n for i in range(n)]
        worst = simplex[-1]
        reflected = [c + (c - w) for c, w in zip(centre, worst)]
        fr = f(reflected)
        if fr < values[0]:
            expanded = [c + 2 * (c - w) for c, w in zip(centre, worst)]
            fe = f(expanded)
            simplex[-1], values[-1] = (expanded, fe) if fe < fr else (reflected, fr)
        elif fr < values[-2]:
            simplex[-1], values[-1] = reflected, fr
        else:
            contracted = [c + 0.5 * (w - c) for c, w in zip(centre, worst)]
            fc = f(contracted)
            if fc < values[-1]:
                simplex[-1], values[-1] = contracted, fc
            else:
                best = simplex[0]
                simplex = [best] + [[b + 0.5 * (x - b) for b, x in zip(best, p)] for p in simplex[1:]]
                values = [values[0]] + [f(p) for p in simplex[1:]]
    i = min(range(n + 1), key=lambda i: values[i])
    return simplex[i], values[i]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    bins, games = load(sys.argv[1:])
    positions = sum(sum(c) for c in bins.values())
    totals = [sum(c[i] for c in bins.values()) for i in range(3)]
    print(f"{games} games, {positions} positions (losses {totals[0]}, draws {totals[1]}, wins {totals[2]})")

    flat = lambda p: log_loss([p[0], 0.0, p[1], 0.0], bins)
    (a, b), flat_loss = nelder_mead(flat, [100.0, 60.0], [30.0, 20.0])
    print(f"constant a, b:    a = {a:.1f}, b = {b:.1f}, log-loss {flat_loss:.5f}")

    full = lambda p: log_loss(p, bins)
    params, full_loss = nelder_mead(full, [a, 0.0, b, 0.0], [30.0, 30.0, 20.0, 20.0], 1200)
    a0, a1, b0, b1 = params
    print(f"a, b in material: a = {a0:.1f} + {a1:.1f} t, b = {b0:.1f} + {b1:.1f} t (t = material / 78), "
          f"log-loss {full_loss:.5f}")
    for material in (78, 40, 20, 8):
        t = material / FULL_MATERIAL
        row = " ".join(f"{s:+5d}: {'/'.join(str(round(1000 * x)) for x in odds(params, s, t))}"
                       for s in (0, 50, 100, 200, 400))
        print(f"  material {material:2d}  {row}")
    print("\nfor src/protocol/report.cpp:")
    print(f"static const double WDL_CENTRE = {a0:.1f};")
    print(f"static const double WDL_CENTRE_PER_MATERIAL = {a1:.1f};")
    print(f"static const double WDL_SPREAD = {b0:.1f};")
    print(f"static const double WDL_SPREAD_PER_MATERIAL = {b1:.1f};")


if __name__ == "__main__":
    main()
