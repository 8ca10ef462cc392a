#pragma once

#include <QString>
#include <Qt>
#include <optional>

#include "app/toy_keys.h"

class QKeyEvent;

namespace tuvo::ui {

// The face key that a keyboard key presses: the letters A to Z in either case
// and the apostrophe their own keys, Backspace ERASE, Return and keypad Enter
// ENTER, and the function keys the top row, F1 OFF to F10 ON (F3 REPLAY). A
// key held with Ctrl, Alt or Meta presses nothing; Shift is fine.
std::optional<Key> FaceKeyFor(int qtKey, Qt::KeyboardModifiers modifiers);
std::optional<Key> FaceKeyFor(const QKeyEvent& event);

// The keyboard key that presses `key`, as a person names it ("A", "F10",
// "Backspace"); empty for the one face key without a keyboard key.
QString KeyboardKeyName(Key key);

}  // namespace tuvo::ui
