// Piece activity: mobility, outposts, bad bishops, rook files and the
// seventh rank, and the pressure each piece puts on the enemy king.
// Every value is a credit for `side`; the driver subtracts Black's from
// White's.
#include "ostrel.h"

// Fixed weights of the piece scorers.
const int unattackableBonus = 4;   // a minor that no enemy pawn can ever chase
const int rookCheckUnits = 5;      // a rook eyeing a square that checks the king
const int queenCheckUnits = 10;    // a queen eyeing a square that checks the king
const int queenContactUnits = 30;  // a queen that can safely land next to the king

const U64 bbRank1 = 0x00000000000000FFULL;
const U64 bbRank2 = 0x000000000000FF00ULL;
const U64 bbRank7 = 0x00FF000000000000ULL;
const U64 bbRank8 = 0xFF00000000000000ULL;
const U64 bbSeventh[2] = {bbRank7, bbRank2};
const U64 bbEighth[2] = {bbRank8, bbRank1};

static inline int HasQueen(const sPosition* p, int side) { return p->pcCount[side][Q] > 0; }

// King-zone pressure of one piece of kind `kind` attacking the squares bbAtt.
static inline void AddZoneAttack(int kind, U64 bbAtt, int* attCount, int* woodCount) {
  *attCount += Data.attMultiplier[kind] * PopCntSparse(bbAtt);
  *woodCount += Data.woodCount[kind];
}

void sEvaluator::AddMobility(int pc, int side, int cnt) {
  mgMobility[side] += Data.mobBonusMg[pc][cnt];
  egMobility[side] += Data.mobBonusEg[pc][cnt];
}

void sEvaluator::AddMiscOne(int side, int val) {
  mgMisc[side] += val;
  egMisc[side] += val;
}

void sEvaluator::AddMiscTwo(int side, int mg, int eg) {
  mgMisc[side] += mg;
  egMisc[side] += eg;
}

void sEvaluator::ScoreN(sPosition* p, int* attCount, int* woodCount, int side) {
  int enemy = Opp(side);
  U64 bbZone = bbKingZone[side];
  U64 bbPieces = PcBb(p, side, N);

  while (bbPieces) {
    int sq = BitScan(bbPieces);
    bbPieces &= bbPieces - 1;
    U64 bbAtt = bbKnightAttacks[sq] & ~p->bbCl[side];

    // A knight that no enemy pawn can ever chase away, better still when
    // an own pawn guards it.
    if (!(SqBb(sq) & bbPawnCanControl[enemy])) {
      AddMiscOne(side, unattackableBonus);
      if (SqBb(sq) & bbPawnControl[side]) AddMiscOne(side, Data.outpostKnight[side][sq]);
    }

    // Without a queen, minor pieces near the king threaten little.
    if ((bbAtt & bbZone) && HasQueen(p, side)) AddZoneAttack(N, bbAtt & bbZone, attCount, woodCount);

    // Squares covered by enemy pawns are no real mobility for a knight.
    AddMobility(N, side, PopCnt15(bbAtt & ~bbPawnControl[enemy]));
  }
}

void sEvaluator::ScoreB(sPosition* p, int* attCount, int* woodCount, int side) {
  int enemy = Opp(side);
  int ek = p->kingSquare[enemy];
  U64 bbZone = bbKingZone[side];
  U64 bbOwnPawns = PcBb(p, side, P);
  // The bishop sees through its own queen: they attack along one diagonal.
  U64 bbOcc = Occupied(p) & ~PcBb(p, side, Q);
  U64 bbPieces = PcBb(p, side, B);

  while (bbPieces) {
    int sq = BitScan(bbPieces);
    bbPieces &= bbPieces - 1;
    U64 bbAtt = BishReach(bbOcc, sq);

    if (!(SqBb(sq) & bbPawnCanControl[enemy])) {
      AddMiscOne(side, unattackableBonus);
      if (SqBb(sq) & bbPawnControl[side]) AddMiscOne(side, Data.outpostBishop[side][sq]);
    }

    if (bbBCanAttack[sq][ek] && (bbAtt & bbZone) && HasQueen(p, side))
      AddZoneAttack(B, bbAtt & bbZone, attCount, woodCount);

    // Defended own pieces count as mobility for a bishop.
    AddMobility(B, side, PopCnt15(bbAtt & ~bbPawnControl[enemy]));

    // Own pawns fixed on the bishop's diagonals shut it in.
    if (bbOwnPawns & Data.bbBadBishopMasks[side][sq]) AddMiscOne(side, Data.badBishopPenalty[side][sq]);
  }
}

void sEvaluator::ScoreR(sPosition* p, int* attCount, int* woodCount, int side) {
  int enemy = Opp(side);
  int ek = p->kingSquare[enemy];
  U64 bbZone = bbKingZone[side];
  U64 bbOwnPawns = PcBb(p, side, P);
  U64 bbEnemyPawns = PcBb(p, enemy, P);
  // The rook sees through its own rooks and queens: doubled heavy pieces.
  U64 bbOcc = Occupied(p) & ~(PcBb(p, side, R) | PcBb(p, side, Q));
  U64 bbPieces = PcBb(p, side, R);

  while (bbPieces) {
    int sq = BitScan(bbPieces);
    bbPieces &= bbPieces - 1;
    U64 bbAtt = RookReach(bbOcc, sq);

    // A rook outpost needs both: out of reach of enemy pawns and guarded.
    if (!(SqBb(sq) & bbPawnCanControl[enemy]) && (SqBb(sq) & bbPawnControl[side]))
      AddMiscOne(side, Data.outpostRook[side][sq]);

    // File: an own pawn ahead blocks it, whatever lies behind the rook.
    U64 bbFront = GetFrontSpan(SqBb(sq), side);
    if (!(bbFront & bbOwnPawns)) {
      if (bbFront & bbEnemyPawns) {
        AddMiscTwo(side, Data.rookSemiOpenMg, Data.rookSemiOpenEg);
        if (bbFront & bbZone) *attCount += Data.rookSemiOpenAttack;
      } else {
        AddMiscTwo(side, Data.rookOpenMg, Data.rookOpenEg);
        if (bbFront & bbZone) *attCount += Data.rookOpenAttack;
      }
    }

    // The seventh rank counts when there are pawns to eat there or the
    // enemy king is confined to its last rank.
    if ((SqBb(sq) & bbSeventh[side]) && ((bbEnemyPawns & bbSeventh[side]) || (SqBb(ek) & bbEighth[side])))
      AddMiscTwo(side, Data.rookSeventhMg, Data.rookSeventhEg);

    if (bbAtt & kingStraightChecks[enemy]) *attCount += rookCheckUnits;

    if (bbRCanAttack[sq][ek] && (bbAtt & bbZone) && HasQueen(p, side))
      AddZoneAttack(R, bbAtt & bbZone, attCount, woodCount);

    AddMobility(R, side, PopCnt15(bbAtt));
  }
}

void sEvaluator::ScoreQ(sPosition* p, int* attCount, int* woodCount, int side) {
  int enemy = Opp(side);
  int ek = p->kingSquare[enemy];
  U64 bbZone = bbKingZone[side];
  U64 bbOcc = Occupied(p);
  U64 bbOwnSliders = PcBb(p, side, B) | PcBb(p, side, R);
  U64 bbPieces = PcBb(p, side, Q);

  while (bbPieces) {
    int sq = BitScan(bbPieces);
    bbPieces &= bbPieces - 1;
    U64 bbAtt = QueenReach(bbOcc, sq);

    // A queen that can land next to the king without losing material.
    U64 bbContact = bbAtt & bbKingAttacks[ek];
    while (bbContact) {
      int contactSq = BitScan(bbContact);
      bbContact &= bbContact - 1;
      if (SwapAtLeast(p, sq, contactSq, 0)) {
        *attCount += queenContactUnits;
        break;
      }
    }

    if (bbAtt & (kingDiagChecks[enemy] | kingStraightChecks[enemy])) *attCount += queenCheckUnits;

    // A lone queen cannot mate: it joins the attack only once another
    // piece (counted before it) already aims at the zone.
    if (bbQCanAttack[sq][ek] && (*woodCount > 0 || p->pcCount[side][Q] > 1)) {
      U64 bbZoneAtt = bbAtt;
      if (bbAtt && bbOwnSliders) {
        U64 bbXray = bbOcc & ~(bbOwnSliders | SqBb(sq));
        bbZoneAtt = LineReach(HOR, bbXray, sq) | LineReach(VER, bbXray, sq);
      }
      if (bbZoneAtt & bbZone) AddZoneAttack(Q, bbZoneAtt & bbZone, attCount, woodCount);
    }

    AddMobility(Q, side, PopCnt(bbAtt));
  }
}

// Queens last: their king-attack test reads the attackers counted before
// them. One function with every scorer inlined, so that the copy with the
// population count instruction covers them all.
OSTREL_POPCNT_CLONES static void ScoreAllPieces(sEvaluator* e, sPosition* p) {
  int* att = e->attCount;
  int* wood = e->woodCount;
  e->ScoreN(p, &att[WHITE], &wood[WHITE], WHITE);
  e->ScoreN(p, &att[BLACK], &wood[BLACK], BLACK);
  e->ScoreB(p, &att[WHITE], &wood[WHITE], WHITE);
  e->ScoreB(p, &att[BLACK], &wood[BLACK], BLACK);
  e->ScoreR(p, &att[WHITE], &wood[WHITE], WHITE);
  e->ScoreR(p, &att[BLACK], &wood[BLACK], BLACK);
  e->ScoreQ(p, &att[WHITE], &wood[WHITE], WHITE);
  e->ScoreQ(p, &att[BLACK], &wood[BLACK], BLACK);
}

void sEvaluator::ScorePieces(sPosition* p) { ScoreAllPieces(this, p); }
