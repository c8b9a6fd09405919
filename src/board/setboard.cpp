// Setting up a position from FEN text, and writing it back.
#include <cstdarg>
#include <cstring>

#include "ostrel.h"

static const char pieceLetters[] = "PpNnBbRrQqKk";
// The castling rights' letters, each at the index of its bit in castleFlags.
static const char castlingLetters[] = "KQkq";

static int PieceCode(char c) {
  const char* found = c ? strchr(pieceLetters, c) : nullptr;
  return found ? (int)(found - pieceLetters) : NO_PC;
}

// Reads the board field; returns the text just after it (its closing blank
// skipped). Stops at the end of the text so it never reads past it.
static const char* ReadBoard(sPosition* p, const char* s) {
  for (int base = 56; base >= 0; base -= 8) {
    int file = 0;
    while (file <= 7 && *s) {
      char c = *s++;
      if (c >= '1' && c <= '8') {
        file += c - '0';
        continue;
      }
      int code = PieceCode(c);
      if (code != NO_PC) {
        AddPiece(p, Cl(code), Tp(code), base + file);
        if (Tp(code) == K) p->kingSquare[Cl(code)] = base + file;
      }
      file++;
    }
    if (*s) s++;  // the rank separator, or the blank after the last rank
  }
  return s;
}

static const char* ReadCastling(sPosition* p, const char* s) {
  if (*s == '-') return s + 1;
  for (int i = 0; i < 4; i++)
    if (*s == castlingLetters[i]) {
      p->castleFlags |= 1 << i;
      s++;
    }
  return s;
}

// The square of side's king on a board being vetted (one king a side by
// then), NO_SQ if it has none.
static int KingOn(const int* pc, int side) {
  int king = NO_SQ;
  for (int sq = 0; sq < 64; sq++)
    if (pc[sq] == Pc(side, K)) king = sq;
  return king;
}

// The rook that one Chess960 castling letter names, or NO_SQ: K and Q (k, q)
// the outermost rook on that side of the king, a file letter the rook on
// that file. *kingSide tells which side of the king it stands.
static int CastlingRook(const int* pc, int side, int kingSq, char letter, int* kingSide) {
  int base = side == WHITE ? A1 : A8;
  int rook = Pc(side, R);
  char lower = (char)(letter | 0x20);
  *kingSide = lower == 'k' || (lower >= 'a' && lower <= 'h' && lower - 'a' > File(kingSq));
  if (kingSq == NO_SQ || Rank(kingSq) != Rank(base) || File(kingSq) == FILE_A || File(kingSq) == FILE_H)
    return NO_SQ;
  if ((side == WHITE) != (letter >= 'A' && letter <= 'Z')) return NO_SQ;
  int sq = NO_SQ;
  if (lower == 'k') {
    for (sq = base + FILE_H; sq > kingSq && pc[sq] != rook; sq--) continue;
  } else if (lower == 'q') {
    for (sq = base; sq < kingSq && pc[sq] != rook; sq++) continue;
  } else if (lower >= 'a' && lower <= 'h') {
    sq = base + (lower - 'a');
  }
  return sq != NO_SQ && sq != kingSq && pc[sq] == rook ? sq : NO_SQ;
}

// Chess960 rights, Shredder (HAha) or X-FEN (KQkq, a file letter for an inner
// rook) alike, in any order; the game's castlings follow from them.
static const char* ReadCastling960(sPosition* p, const char* s) {
  SetStandardCastling();
  if (*s == '-') return s + 1;
  for (; *s && *s != ' '; s++) {
    int side = *s >= 'a' ? BLACK : WHITE, kingSide;
    int rookSq = CastlingRook(p->pc, side, p->kingSquare[side], *s, &kingSide);
    if (rookSq == NO_SQ) continue;
    SetCastlingRook(side, kingSide, p->kingSquare[side], rookSq);
    p->castleFlags |= castlings[side][kingSide ? 0 : 1].right;
  }
  SetCastleKeys(p->castleFlags);
  return s;
}

// The en-passant square counts only when a pawn of the side to move can
// really take there, so transpositions keep equal keys.
static void ReadEpSquare(sPosition* p, const char* s) {
  p->epSquare = NO_SQ;
  if (s[0] < 'a' || s[0] > 'h' || s[1] < '1' || s[1] > '8') return;
  int sq = (s[1] - '1') * 8 + (s[0] - 'a');
  if (bbPawnAttacks[Opp(p->side)][sq] & PcBb(p, p->side, P)) p->epSquare = sq;
}

// Sets every field but the repetition list from trusted FEN text (the start
// position, or text that SetPositionChecked has already vetted). The clocks
// are not read: the fifty-move count starts afresh.
void SetPosition(sPosition* p, const char* epd) {
  p->phase = 0;
  p->castleFlags = 0;
  p->reversibleMoves = 0;
  p->head = 0;
  memset(p->bbCl, 0, sizeof(p->bbCl));
  memset(p->bbTp, 0, sizeof(p->bbTp));
  memset(p->pcCount, 0, sizeof(p->pcCount));
  memset(p->pieceMat, 0, sizeof(p->pieceMat));
  memset(p->pstMg, 0, sizeof(p->pstMg));
  memset(p->pstEg, 0, sizeof(p->pstEg));
  for (int sq = 0; sq < 64; sq++) p->pc[sq] = NO_PC;

  const char* s = ReadBoard(p, epd);
  p->side = *s == 'w' ? WHITE : BLACK;
  if (*s) s++;
  if (*s) s++;
  if (chess960) {
    s = ReadCastling960(p, s);
  } else {
    SetStandardCastling();
    s = ReadCastling(p, s);
  }
  if (*s) s++;
  ReadEpSquare(p, s);

  p->hashKey = TransTable.InitHashKey(p);
  p->pawnKey = TransTable.InitPawnKey(p);
}

// ---------------------------------------------------------------------------
// Vetting FEN text from outside
// ---------------------------------------------------------------------------

struct sFenFields {
  const char* start[6];
  int length[6];
  int count;
};

static void Refuse(char* why, int whySize, const char* format, ...) {
  if (!why || whySize <= 0) return;
  va_list args;
  va_start(args, format);
  vsnprintf(why, (size_t)whySize, format, args);
  va_end(args);
}

// A stray carriage return or tab from the front end separates like a blank.
static int IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Finds up to six blank-separated fields; 0 when there are more.
static int SplitFields(const char* epd, sFenFields* f) {
  f->count = 0;
  const char* s = epd;
  for (;;) {
    while (IsBlank(*s)) s++;
    if (!*s) return 1;
    if (f->count == 6) return 0;
    f->start[f->count] = s;
    while (*s && !IsBlank(*s)) s++;
    f->length[f->count] = (int)(s - f->start[f->count]);
    f->count++;
  }
}

// Reads the board field into pc[]; 0 with a reason when it is not eight
// ranks of eight squares in the known letters.
static int CheckBoard(const char* s, int length, int* pc, char* why, int whySize) {
  int rank = 7, file = 0;
  for (int sq = 0; sq < 64; sq++) pc[sq] = NO_PC;
  for (int i = 0; i < length; i++) {
    char c = s[i];
    if (c == '/') {
      if (file != 8) {
        Refuse(why, whySize, "fen refused: rank %d does not hold eight squares", rank + 1);
        return 0;
      }
      if (rank == 0) {
        Refuse(why, whySize, "fen refused: more than eight ranks");
        return 0;
      }
      rank--;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else if (PieceCode(c) != NO_PC) {
      if (file < 8) pc[rank * 8 + file] = PieceCode(c);
      file++;
    } else {
      Refuse(why, whySize, "fen refused: bad character '%c' in the board", c);
      return 0;
    }
    if (file > 8) {
      Refuse(why, whySize, "fen refused: rank %d holds more than eight squares", rank + 1);
      return 0;
    }
  }
  if (file != 8) {
    Refuse(why, whySize, "fen refused: rank %d does not hold eight squares", rank + 1);
    return 0;
  }
  if (rank != 0) {
    Refuse(why, whySize, "fen refused: fewer than eight ranks");
    return 0;
  }
  return 1;
}

static int Excess(int count, int usual) { return count > usual ? count - usual : 0; }

// Kings, pawns and promoted pieces as a game can have them.
static int CheckMaterial(const int* pc, char* why, int whySize) {
  static const char* colorName[2] = {"white", "black"};
  int count[2][6] = {};
  for (int sq = 0; sq < 64; sq++) {
    if (pc[sq] == NO_PC) continue;
    count[Cl(pc[sq])][Tp(pc[sq])]++;
    if (Tp(pc[sq]) == P && (Rank(sq) == RANK_1 || Rank(sq) == RANK_8)) {
      Refuse(why, whySize, "fen refused: pawn on %c%c", 'a' + File(sq), '1' + Rank(sq));
      return 0;
    }
  }
  for (int cl = WHITE; cl <= BLACK; cl++) {
    const int* n = count[cl];
    int promoted = Excess(n[N], 2) + Excess(n[B], 2) + Excess(n[R], 2) + Excess(n[Q], 1);
    if (n[K] != 1) {
      Refuse(why, whySize, "fen refused: %s has %d kings", colorName[cl], n[K]);
      return 0;
    }
    if (n[P] > 8) {
      Refuse(why, whySize, "fen refused: %s has %d pawns", colorName[cl], n[P]);
      return 0;
    }
    if (promoted > 8 - n[P]) {
      Refuse(why, whySize, "fen refused: %s has more promoted pieces than missing pawns", colorName[cl]);
      return 0;
    }
  }
  return 1;
}

static int CheckCastling(const char* s, int length, int* flags, char* why, int whySize) {
  *flags = 0;
  if (length == 1 && s[0] == '-') return 1;
  for (int i = 0; i < length; i++) {
    const char* found = s[i] ? strchr(castlingLetters, s[i]) : nullptr;
    if (!found) {
      Refuse(why, whySize, "fen refused: bad castling field");
      return 0;
    }
    *flags |= 1 << (int)(found - castlingLetters);
  }
  return 1;
}

// Chess960: each letter (KQkq or a file, either colour) names one rook; a
// letter whose king or rook is not where castling needs them drops its right
// with a message, as in standard chess. rookSq gets each right's rook.
static int CheckCastling960(const char* s, int length, const int* pc, int* flags, int* rookSq,
                            char messages[4][80], char* why, int whySize) {
  *flags = 0;
  for (int i = 0; i < 4; i++) messages[i][0] = 0;
  if (length == 1 && s[0] == '-') return 1;
  for (int i = 0; i < length; i++) {
    char c = s[i], lower = (char)(c | 0x20);
    if (!(lower == 'k' || lower == 'q' || (lower >= 'a' && lower <= 'h'))) {
      Refuse(why, whySize, "fen refused: bad castling field");
      return 0;
    }
    int side = c >= 'a' ? BLACK : WHITE, kingSide = 0;
    int rook = CastlingRook(pc, side, KingOn(pc, side), c, &kingSide);
    int right = 2 * side + (kingSide ? 0 : 1);
    if (rook == NO_SQ) {
      snprintf(messages[right], 80, "info string castling right %c dropped: no king and rook to castle with",
               c);
      continue;
    }
    *flags |= 1 << right;
    rookSq[right] = rook;
  }
  return 1;
}

// A right whose king or rook has left home cannot be used; castling with it
// would move a rook that is not there.
static int DropCastling(const int* pc, int flags, char messages[4][80]) {
  static const int kingHome[4] = {E1, E1, E8, E8};
  static const int rookHome[4] = {H1, A1, H8, A8};
  for (int i = 0; i < 4; i++) {
    messages[i][0] = 0;
    if (!(flags & (1 << i))) continue;
    int cl = i < 2 ? WHITE : BLACK;
    int sq = -1;
    const char* missing = nullptr;
    if (pc[kingHome[i]] != Pc(cl, K)) {
      sq = kingHome[i];
      missing = "king";
    } else if (pc[rookHome[i]] != Pc(cl, R)) {
      sq = rookHome[i];
      missing = "rook";
    }
    if (!missing) continue;
    flags &= ~(1 << i);
    snprintf(messages[i], 80, "info string castling right %c dropped: no %s on %c%c", castlingLetters[i],
             missing, 'a' + File(sq), '1' + Rank(sq));
  }
  return flags;
}

// Gives the en-passant square, or NO_SQ when the field is "-" or does not
// fit a double step just played by the side not to move. -1 when the field
// is not a square at all.
static int CheckEpSquare(const char* s, int length, const int* pc, int side) {
  if (length == 1 && s[0] == '-') return NO_SQ;
  if (length != 2 || s[0] < 'a' || s[0] > 'h' || s[1] < '1' || s[1] > '8') return -1;
  int sq = (s[1] - '1') * 8 + (s[0] - 'a');
  int passedRank = side == WHITE ? RANK_6 : RANK_3;
  int forward = side == WHITE ? -8 : 8;  // towards the pawn that moved
  if (Rank(sq) != passedRank) return NO_SQ;
  if (pc[sq] != NO_PC || pc[sq - forward] != NO_PC) return NO_SQ;
  if (pc[sq + forward] != Pc(Opp(side), P)) return NO_SQ;
  return sq;
}

static int IsNumber(const char* s, int length) {
  for (int i = 0; i < length; i++)
    if (s[i] < '0' || s[i] > '9') return 0;
  return length > 0;
}

static void WriteBoard(const int* pc, char* out) {
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      int code = pc[rank * 8 + file];
      if (code == NO_PC) {
        empty++;
        continue;
      }
      if (empty) *out++ = (char)('0' + empty);
      empty = 0;
      *out++ = pieceLetters[code];
    }
    if (empty) *out++ = (char)('0' + empty);
    if (rank) *out++ = '/';
  }
  *out = 0;
}

// In Chess960 the letters are X-FEN: K, Q, k, q for a right whose rook is
// the outermost on its side of the king, so that standard positions and
// nearly every Chess960 start read as in standard chess; the rook's file
// letter only where another rook stands beyond it, as "K" would name that one.
static char CastlingLetter(const int* pc, int i, const int* rookSq) {
  if (!chess960) return castlingLetters[i];
  int side = i >> 1, kingSide;
  const char* letters = side == WHITE ? "KQ" : "kq";
  if (CastlingRook(pc, side, KingOn(pc, side), letters[i & 1], &kingSide) == rookSq[i]) return letters[i & 1];
  return (char)((side == WHITE ? 'A' : 'a') + File(rookSq[i]));
}

static void WriteFlags(const int* pc, int side, int flags, const int* rookSq, int epSquare, char* out) {
  *out++ = ' ';
  *out++ = side == WHITE ? 'w' : 'b';
  *out++ = ' ';
  if (!flags) *out++ = '-';
  for (int i = 0; i < 4; i++)
    if (flags & (1 << i)) *out++ = CastlingLetter(pc, i, rookSq);
  *out++ = ' ';
  if (epSquare == NO_SQ) {
    *out++ = '-';
  } else {
    *out++ = (char)('a' + File(epSquare));
    *out++ = (char)('1' + Rank(epSquare));
  }
  *out = 0;
}

int SetPositionChecked(sPosition* p, const char* epd, char* why, int whySize) {
  sFenFields f;
  int pc[64];
  int flags;
  char messages[4][80];
  char fen[128];

  if (!epd || !SplitFields(epd, &f)) {
    Refuse(why, whySize, "fen refused: more than six fields");
    return 0;
  }
  if (f.count < 4) {
    Refuse(why, whySize, "fen refused: board, side, castling and en passant fields are needed");
    return 0;
  }
  if (!CheckBoard(f.start[0], f.length[0], pc, why, whySize)) return 0;
  if (!CheckMaterial(pc, why, whySize)) return 0;
  if (f.length[1] != 1 || (f.start[1][0] != 'w' && f.start[1][0] != 'b')) {
    Refuse(why, whySize, "fen refused: side to move must be w or b");
    return 0;
  }
  int side = f.start[1][0] == 'w' ? WHITE : BLACK;
  int rookSq[4] = {H1, A1, H8, A8};
  if (chess960) {
    if (!CheckCastling960(f.start[2], f.length[2], pc, &flags, rookSq, messages, why, whySize)) return 0;
  } else if (!CheckCastling(f.start[2], f.length[2], &flags, why, whySize)) {
    return 0;
  }
  int epSquare = CheckEpSquare(f.start[3], f.length[3], pc, side);
  if (epSquare < 0) {
    Refuse(why, whySize, "fen refused: bad en passant field");
    return 0;
  }
  for (int i = 4; i < f.count; i++)
    if (!IsNumber(f.start[i], f.length[i])) {
      Refuse(why, whySize, "fen refused: the move clocks must be numbers");
      return 0;
    }
  if (!chess960) flags = DropCastling(pc, flags, messages);

  // Rebuilt from the vetted fields, the text is well formed for the fast reader.
  WriteBoard(pc, fen);
  WriteFlags(pc, side, flags, rookSq, epSquare, fen + strlen(fen));
  // The trial sets up the castlings too: a refusal gives back the game's own.
  sCastlingState kept;
  SaveCastling(&kept);
  sPosition trial;
  SetPosition(&trial, fen);
  if (IllegalPosition(&trial)) {
    RestoreCastling(&kept);
    Refuse(why, whySize, "fen refused: the side not to move is in check");
    return 0;
  }
  for (int i = 0; i < 4; i++)
    if (messages[i][0]) Print("%s\n", messages[i]);
  SetPosition(p, fen);
  return 1;
}

// Writes the four fields as the engine holds them; fen needs 90 characters.
void BoardToFen(sPosition* p, char* fen) {
  WriteBoard(p->pc, fen);
  int rookSq[4];
  for (int i = 0; i < 4; i++) rookSq[i] = castlings[i >> 1][i & 1].rookFrom;
  WriteFlags(p->pc, p->side, p->castleFlags, rookSq, p->epSquare, fen + strlen(fen));
}
