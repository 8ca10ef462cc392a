/*
 * Yields a dialog item's text with only the first version mark replaced by the program's version.
 */
#include "art/dialog_layout.h"

#include "toy/about.h"

namespace tuvo::art {

std::string DialogText(const DialogItem& item) {
  std::string text(item.text);
  if (const auto at = text.find(kVersionMark); at != std::string::npos) {
    text.replace(at, kVersionMark.size(), about::kVersion);
  }
  return text;
}

}  // namespace tuvo::art
