#pragma once

// The trace: what a person or a test reads to follow the toy, the same lines
// from every front end. Each line belongs to a category that is turned on by
// its name (the desktop: QT_LOGGING_RULES="tuvo.*=true"; the page: ?trace)
// and reads "category: message":
//   tuvo.keys: click On                        a zone's click handled
//   tuvo.voice: play sounds\words\APPLE.wav    a clip started, as the toy names it
//   tuvo.voice: alert                          the alert tone started
//   tuvo.display: show "SPELL  A"              the display painted with a new text
//   tuvo.program: end: farewell closed         the program ending in order, and why
//   tuvo.record: APPLE right first try        a judged word handed to the player's record
#include <string>
#include <string_view>

#include "toy/toy_keys.h"

namespace tuvo::trace {

enum class Category { Keys, Voice, Display, Program, Record };

// "tuvo.keys" and so on: the name a category is turned on by.
const char* CategoryName(Category category);

struct Line {
  Category category;
  std::string message;

  // The whole line: "tuvo.keys: click On".
  std::string Text() const;
};

Line Click(Key key);
Line Play(std::string_view path);
Line Alert();
Line Show(std::string_view text);
Line End(std::string_view reason);
// A judged word and its outcome as the record names it ("right first try").
Line Record(std::string_view word, std::string_view outcome);

}  // namespace tuvo::trace
