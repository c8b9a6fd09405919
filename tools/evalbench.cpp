// Evaluation speed: full evaluations (Return with the widest window) per
// second over a list of positions, one FEN per line (fields before the first
// ';' are read).
//
//   ostrel_evalbench [file.epd] [rounds]
//
// The default file is tests/data/perft_suite.epd below the current
// directory; every round evaluates every position once.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ostrel.h"

static std::vector<sPosition> ReadPositions(const char* path) {
  std::vector<sPosition> positions;
  FILE* f = fopen(path, "r");
  if (!f) return positions;
  char line[4096];
  while (fgets(line, sizeof(line), f)) {
    char* cut = strpbrk(line, ";\r\n");
    if (cut) *cut = '\0';
    if (strspn(line, " ") == strlen(line)) continue;
    sPosition p;
    SetPosition(&p, line);
    positions.push_back(p);
  }
  fclose(f);
  return positions;
}

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "tests/data/perft_suite.epd";
  long rounds = argc > 2 ? atol(argv[2]) : 20000;

  Init();
  std::vector<sPosition> positions = ReadPositions(path);
  if (positions.empty()) {
    printf("no positions read from %s\n", path);
    return 1;
  }

  // Percentages as a search started with White to move would set them; with
  // the default options they are 100 for both sides either way.
  Data.InitAsymmetric(WHITE);

  long long checksum = 0;
  for (sPosition& p : positions) checksum += Eval.Return(&p, -INF, INF);  // warm the caches

  auto start = std::chrono::steady_clock::now();
  for (long r = 0; r < rounds; r++)
    for (sPosition& p : positions) checksum += Eval.Return(&p, -INF, INF);
  auto stop = std::chrono::steady_clock::now();

  double seconds = std::chrono::duration<double>(stop - start).count();
  double count = (double)rounds * (double)positions.size();
  printf("positions %zu, rounds %ld, evaluations %.0f\n", positions.size(), rounds, count);
  printf("time %.3f s, %.0f evaluations per second, %.1f ns each (checksum %lld)\n", seconds, count / seconds,
         seconds * 1e9 / count, checksum);
  return 0;
}
