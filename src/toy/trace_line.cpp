/*
 * Builds trace lines: each helper pairs a category with a message, and Line::Text joins the
 * category's name and the message with a colon and a space, as in "tuvo.voice: alert".
 */
#include "toy/trace_line.h"

namespace tuvo::trace {

const char* CategoryName(Category category) {
  switch (category) {
    case Category::Keys:
      return "tuvo.keys";
    case Category::Voice:
      return "tuvo.voice";
    case Category::Display:
      return "tuvo.display";
    case Category::Record:
      return "tuvo.record";
    case Category::Program:
      break;
  }
  // Program, and any value outside the enum, falls through to "tuvo.program".
  return "tuvo.program";
}

std::string Line::Text() const { return std::string(CategoryName(category)) + ": " + message; }

Line Click(Key key) { return {Category::Keys, "click " + std::string(KeyName(key))}; }

Line Play(std::string_view path) { return {Category::Voice, "play " + std::string(path)}; }

Line Alert() { return {Category::Voice, "alert"}; }

// The text is put in quotes as given, with nothing escaped.
Line Show(std::string_view text) { return {Category::Display, "show \"" + std::string(text) + '"'}; }

Line End(std::string_view reason) { return {Category::Program, "end: " + std::string(reason)}; }

Line Record(std::string_view word, std::string_view outcome) {
  return {Category::Record, std::string(word) + ' ' + std::string(outcome)};
}

}  // namespace tuvo::trace
