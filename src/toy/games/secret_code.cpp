#include <array>

#include "toy/toy.h"

namespace tuvo {
namespace {

// The code pairs the 26 letters into 13 pairs; each letter of a pair is the
// other's code, so coding twice gives the text back and no letter codes to
// itself.
constexpr std::array<char, 26> kCode = [] {
  constexpr const char* kPairs[] = {"AQ", "BX", "CJ", "DM", "ET", "FW", "GL",
                                    "HV", "IZ", "KO", "NS", "PU", "RY"};
  std::array<char, 26> code{};
  for (const char* pair : kPairs) {
    code[pair[0] - 'A'] = pair[1];
    code[pair[1] - 'A'] = pair[0];
  }
  return code;
}();

}  // namespace

// CODE: Secret Code on an empty line.
void Toy::CodeClick() {
  if (SwitchedOn != 1) return;
  PlayOnChime();
  SetDisplay("");
  Mode = kCodeMode;
}

// Replaces a capital letter by its code letter; anything else stays.
void Toy::EncodeLetter(std::string& letter) {
  EncodedLetter.clear();
  const std::string entry = letter;
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (entry.size() == 1 && entry[0] == c) EncodedLetter = std::string(1, kCode[c - 'A']);
  }
  if (EncodedLetter.empty()) EncodedLetter = entry;
  letter = EncodedLetter;
}

// ENTER in Secret Code: codes the display place by place, shows it, chimes.
void Toy::EncodeDisplay() {
  const int n = static_cast<int>(display_.size());
  for (LoopIndex = 1; LoopIndex <= n; LoopIndex = static_cast<std::int16_t>(LoopIndex + 1)) {
    const std::size_t at = static_cast<std::size_t>(LoopIndex - 1);
    WorkText = display_.substr(at, 1);
    EncodeLetter(WorkText);
    SetDisplay(display_.substr(0, at) + WorkText + display_.substr(at + 1));
  }
  RepaintDisplayNow();
  PlayOnChime();
}

}  // namespace tuvo
