"""Drives a reference UCI engine for the perft-suite generators
(tools/make_perft_suite.py, tools/make_perft960.py): the legal moves of a
position, its perft counts, and the position after a move, read from the
engine's "go perft N" and "d" answers."""
import subprocess


class Engine:
    def __init__(self, path, chess960=False):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True, bufsize=1)
        if chess960:
            self.send("setoption name UCI_Chess960 value true")

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def read_until(self, prefix):
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("engine ended")
            line = line.rstrip("\n")
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def moves(self, fen):
        self.send("position fen " + fen)
        self.send("go perft 1")
        return [l.split(":")[0] for l in self.read_until("Nodes searched")
                if ": " in l and not l.startswith("Nodes")]

    def perft(self, fen, depth):
        self.send("position fen " + fen)
        self.send("go perft %d" % depth)
        return int(self.read_until("Nodes searched")[-1].split(":")[1])

    def describe(self, fen, move=None):
        """The FEN after MOVE (or of FEN itself), and whether the side to move is in check."""
        self.send("position fen %s%s" % (fen, " moves " + move if move else ""))
        self.send("d")
        lines = self.read_until("Checkers:")
        new_fen = [l for l in lines if l.startswith("Fen: ")][0][5:]
        in_check = lines[-1].strip() != "Checkers:"
        return new_fen, in_check
