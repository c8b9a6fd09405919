// Replays engine moves on the library's own board, so every move the engine
// prints over the pipe is checked against the perft-proven generator.
#pragma once

#include <string>
#include <vector>

#include "ostrel.h"

// Texts of the legal moves of *p, in generation order.
std::vector<std::string> LegalMoveTexts(sPosition* p);
// Makes the move with this text if it is legal and returns true; otherwise
// leaves *p unchanged and returns false.
bool PlayMoveText(sPosition* p, const std::string& text);
