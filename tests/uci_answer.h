// The engine's answer to "uci" at start-up after its first line ("id name"
// with the version): the protocol tests and the Windows driver both check it.
// The eleven option lines come first and never change; the options the
// engine adds follow them.
#pragma once

static const char* const kUciAnswerAfterName[] = {
    "id author the Ostrel developers",
    "option name OwnMobility type spin default 100 min 0 max 300",
    "option name OppMobility type spin default 100 min 0 max 300",
    "option name OwnAttack type spin default 100 min 0 max 300",
    "option name OppAttack type spin default 100 min 0 max 300",
    "option name LMRbase type spin default 6 min 1 max 100",
    "option name LMRstep type spin default 4 min 0 max 100",
    "option name FutilityDepth type spin default 4 min 0 max 8",
    "option name FutilityBase type spin default 100 min 0 max 1000",
    "option name FutilityStep type spin default 20 min 0 max 100",
    "option name Hash type spin default 16 min 1 max 4096",
    "option name Clear Hash type button",
    "option name Ponder type check default false",
    "option name MultiPV type spin default 1 min 1 max 256",
    "option name UCI_Chess960 type check default false",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default 1400 min 1400 max 2075",
    "option name Move Overhead type spin default 10 min 0 max 5000",
    "option name UCI_ShowWDL type check default false",
    "option name Skill Level type spin default 20 min 0 max 20",
    "uciok",
};
