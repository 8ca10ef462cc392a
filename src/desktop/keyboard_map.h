#pragma once

#include <Qt>
#include <optional>

#include "app/toy_keys.h"

class QKeyEvent;

namespace tuvo::ui {

// The face key that a Qt key presses, by the core's keyboard map (KeyboardMap
// in app/toy_keys.h): the Qt key is named as the map names it. A key held
// with Ctrl, Alt or Meta presses nothing; Shift and the keypad are fine.
std::optional<Key> FaceKeyFor(int qtKey, Qt::KeyboardModifiers modifiers);
std::optional<Key> FaceKeyFor(const QKeyEvent& event);

}  // namespace tuvo::ui
