// Writes the page's case-folding table, case_folding.js, into the file it is
// given; web/assemble.sh takes it. The page compares players' names as the
// desktop does (records/players.h): NFC, then full case folding, then NFC
// again. Browsers have NFC (String.normalize) but no case folding: their
// toLowerCase leaves "ß" and "ς" as they are and toLocaleLowerCase depends on
// the locale. So the folding comes from the desktop's own ICU: every code
// point whose full, default (not Turkic) folding by u_strFoldCase is not
// itself.
//
// The ES module exports the table as `caseFolding`, a Map from code point to
// its folding (a string), and the longest name a player may have as
// `maxNameLength`. It is kept compact: code
// points that fold by one common offset, each or every other one in a row
// (A-Z, and the upper and lower pairs that alternate), are written as one run.
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/uversion.h>

#include <cstdio>

#include "records/players.h"
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Folding {
  UChar32 from;
  std::vector<UChar32> to;
};

std::vector<UChar32> FoldOf(UChar32 c) {
  UChar in[2];
  int32_t inLength = 0;
  U16_APPEND_UNSAFE(in, inLength, c);
  UChar out[16];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = u_strFoldCase(out, 16, in, inLength, U_FOLD_CASE_DEFAULT, &status);
  std::vector<UChar32> points;
  if (U_FAILURE(status)) return points;
  for (int32_t i = 0; i < length;) {
    UChar32 p;
    U16_NEXT(out, i, length, p);
    points.push_back(p);
  }
  return points;
}

// A run: `count` code points from `start`, `step` apart, each folding to
// itself plus `delta`.
struct Run {
  UChar32 start;
  int count;
  int step;
  int delta;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tuvo-case-folding OUTPUT.js\n");
    return 2;
  }
  std::vector<Folding> foldings;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (U_IS_SURROGATE(c)) continue;
    std::vector<UChar32> to = FoldOf(c);
    if (to.empty() || (to.size() == 1 && to[0] == c)) continue;
    foldings.push_back({c, std::move(to)});
  }

  std::vector<Run> runs;
  std::vector<const Folding*> multi;
  for (const Folding& f : foldings) {
    if (f.to.size() != 1) {
      multi.push_back(&f);
      continue;
    }
    const int delta = f.to[0] - f.from;
    if (!runs.empty()) {
      Run& last = runs.back();
      const UChar32 next = last.start + last.count * last.step;
      const UChar32 end = last.start + (last.count - 1) * last.step;
      if (last.delta == delta && last.count > 1 && f.from == next) {
        ++last.count;
        continue;
      }
      if (last.delta == delta && last.count == 1 && (f.from - end == 1 || f.from - end == 2)) {
        last.step = f.from - end;
        ++last.count;
        continue;
      }
    }
    runs.push_back({f.from, 1, 1, delta});
  }

  std::string js =
      "// The case folding of every code point whose full, default folding is not\n"
      "// itself, from ICU " U_ICU_VERSION " (Unicode " U_UNICODE_VERSION
      "), written by tuvo-case-folding: do not edit.\n"
      "// web/fold_name.js compares players' names by it.\n"
      "// start, count, step, delta: `count` code points from `start`, `step`\n"
      "// apart, each folding to itself plus `delta`.\n"
      "const runs = [";
  for (std::size_t i = 0; i < runs.size(); ++i) {
    js += (i ? "," : "") + std::to_string(runs[i].start) + "," + std::to_string(runs[i].count) + "," +
          std::to_string(runs[i].step) + "," + std::to_string(runs[i].delta);
  }
  js +=
      "];\n"
      "// code point, length, the code points it folds to.\n"
      "const multi = [";
  for (std::size_t i = 0; i < multi.size(); ++i) {
    js += (i ? "," : "") + std::to_string(multi[i]->from) + "," + std::to_string(multi[i]->to.size());
    for (const UChar32 p : multi[i]->to) js += "," + std::to_string(p);
  }
  js +=
      "];\n"
      "export const caseFolding = new Map();\n"
      "for (let i = 0; i < runs.length; i += 4) {\n"
      "  for (let k = 0; k < runs[i + 1]; ++k) {\n"
      "    const c = runs[i] + k * runs[i + 2];\n"
      "    caseFolding.set(c, String.fromCodePoint(c + runs[i + 3]));\n"
      "  }\n"
      "}\n"
      "for (let i = 0; i < multi.length; i += 2 + multi[i + 1]) {\n"
      "  caseFolding.set(multi[i], String.fromCodePoint(...multi.slice(i + 2, i + 2 + multi[i + 1])));\n"
      "}\n"
      "// The longest name a player may have, in characters (records/players.h).\n"
      "export const maxNameLength = " + std::to_string(tuvo::records::kMaxPlayerNameLength) + ";\n"
      "export const unicodeVersion = '" U_UNICODE_VERSION "';\n";

  const std::string path = argv[1];
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << js;
    if (!out.flush()) {
      std::fprintf(stderr, "tuvo-case-folding: cannot write %s\n", temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "tuvo-case-folding: cannot write %s\n", path.c_str());
    return 1;
  }
  std::fprintf(stderr, "tuvo-case-folding: %zu code points (%zu runs, %zu to several) in %s\n", foldings.size(),
               runs.size(), multi.size(), path.c_str());
  return 0;
}
