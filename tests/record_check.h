// From-scratch recomputation of every derived field of a position, free of
// any test framework, so that the unit tests and the fuzz targets hold the
// incremental make and unmake (and the FEN reader) to the same account.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "ostrel.h"

// Everything but the repetition list and the key that a make stores beyond
// head: the part of the record a make followed by an unmake must restore.
inline bool SameLiveRecord(const sPosition& a, const sPosition& b) {
  return memcmp(&a, &b, offsetof(sPosition, repetitionList)) == 0 &&
         memcmp(a.repetitionList, b.repetitionList, a.head * sizeof(U64)) == 0;
}

// The first field of *p that disagrees with a recomputation from its squares,
// side, castling rights and en-passant square; empty when all agree.
inline std::string RecordFault(sPosition* p) {
  U64 bbCl[2] = {0, 0}, bbTp[6] = {0, 0, 0, 0, 0, 0};
  int pcCount[2][6] = {}, pieceMat[2] = {0, 0}, pstMg[2] = {0, 0}, pstEg[2] = {0, 0};
  int phase = 0, kingSquare[2] = {NO_SQ, NO_SQ};
  for (int sq = 0; sq < 64; sq++) {
    int code = p->pc[sq];
    if (code == NO_PC) continue;
    if (code < 0 || code > NO_PC) return "bad code on " + std::to_string(sq);
    int cl = Cl(code), tp = Tp(code);
    bbCl[cl] |= SqBb(sq);
    bbTp[tp] |= SqBb(sq);
    pcCount[cl][tp]++;
    pieceMat[cl] += Data.matValue[tp];
    phase += Data.phaseValue[tp];
    pstMg[cl] += Data.pstMg[cl][tp][sq];
    pstEg[cl] += Data.pstEg[cl][tp][sq];
    if (tp == K) kingSquare[cl] = sq;
  }
  if (memcmp(bbCl, p->bbCl, sizeof bbCl)) return "bbCl";
  if (memcmp(bbTp, p->bbTp, sizeof bbTp)) return "bbTp";
  if (memcmp(pcCount, p->pcCount, sizeof pcCount)) return "pcCount";
  if (memcmp(pieceMat, p->pieceMat, sizeof pieceMat)) return "pieceMat";
  if (memcmp(pstMg, p->pstMg, sizeof pstMg)) return "pstMg";
  if (memcmp(pstEg, p->pstEg, sizeof pstEg)) return "pstEg";
  if (phase != p->phase) return "phase";
  if (memcmp(kingSquare, p->kingSquare, sizeof kingSquare)) return "kingSquare";
  if (p->epSquare != NO_SQ && (Rank(p->epSquare) != (p->side == WHITE ? RANK_6 : RANK_3) ||
                               !(bbPawnAttacks[Opp(p->side)][p->epSquare] & PcBb(p, p->side, P))))
    return "epSquare";
  if (p->hashKey != TransTable.InitHashKey(p)) return "hashKey";
  if (p->pawnKey != TransTable.InitPawnKey(p)) return "pawnKey";
  return "";
}
