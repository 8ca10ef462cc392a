// Lists every clip file the toy can play, one a line: the path as the toy
// names it, a tab, and what the clip says. The voice recipe renders from it.
#include <cstdio>

#include "toy/voice/clips.h"

int main() {
  for (const auto& entry : tuvo::ClipCatalogue()) {
    std::printf("%s\t%s\n", entry.path.c_str(), entry.speech.c_str());
  }
  return 0;
}
