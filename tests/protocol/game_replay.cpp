/*
 * Both functions generate captures and then quiet moves, and judge legality by making a candidate
 * on the board and asking IllegalPosition.
 */
#include "protocol/game_replay.h"

std::vector<std::string> LegalMoveTexts(sPosition* p) {
  int list[2 * MAX_MOVES];  // captures and quiet moves together
  int* last = GenerateQuiet(p, GenerateCaptures(p, list));
  std::vector<std::string> texts;
  for (int* m = list; m < last; m++) {
    UNDO u;
    DoMove(p, *m, &u);
    bool legal = !IllegalPosition(p);
    // Undone before the legality branch, so the next candidate starts from the same position
    // either way.
    UndoMove(p, *m, &u);
    if (!legal) continue;
    char text[6];
    MoveToStr(*m, text);
    texts.push_back(text);
  }
  return texts;
}

bool PlayMoveText(sPosition* p, const std::string& text) {
  int list[2 * MAX_MOVES];  // captures and quiet moves together
  int* last = GenerateQuiet(p, GenerateCaptures(p, list));
  for (int* m = list; m < last; m++) {
    char mt[6];
    MoveToStr(*m, mt);
    if (text != mt) continue;
    UNDO u;
    DoMove(p, *m, &u);
    if (!IllegalPosition(p)) {
      TrimRepetitionList(p);
      return true;
    }
    // The text matched an illegal move, so it is taken back before the search goes on.
    UndoMove(p, *m, &u);
  }
  return false;
}
