#pragma once

#include <QString>
#include <Qt>
#include <optional>

#include "app/toy_keys.h"

class QKeyEvent;

namespace tuvo::ui {

// The face key that a keyboard key presses: the letters A to Z in either case
// and the apostrophe their own keys, Backspace ERASE, Return and keypad Enter
// ENTER, the function keys the top row but OFF, F2 GO to F10 ON (F3 REPLAY),
// and Ctrl+Q OFF. Any other key held with Ctrl, Alt or Meta presses nothing,
// nor does Shift+F10 (the menu's key); Shift is fine otherwise. F1 is help.
std::optional<Key> FaceKeyFor(int qtKey, Qt::KeyboardModifiers modifiers);
std::optional<Key> FaceKeyFor(const QKeyEvent& event);

// The keyboard key that presses `key`, as a person names it ("A", "F10",
// "Backspace"); empty for the one face key without a keyboard key.
QString KeyboardKeyName(Key key);

}  // namespace tuvo::ui
