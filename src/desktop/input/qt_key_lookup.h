#pragma once

#include <QStringList>
#include <Qt>
#include <optional>

#include "toy/toy_keys.h"

class QKeyEvent;

// The keyboard map (the core's KeyboardMap in toy/toy_keys.h, with the
// program's own keys of program_keys.h) looked up for this program's Qt keys.
namespace tuvo::desktop {

// The face key that a Qt key presses, by the core's keyboard map (KeyboardMap
// in toy/toy_keys.h): the Qt key is named as the map names it. Besides,
// Ctrl+Q (kOffKeys) presses OFF. Any other key held with Ctrl, Alt or Meta
// presses nothing, nor does Shift+F10 (the menu's key); Shift and the keypad
// are fine otherwise.
std::optional<Key> FaceKeyFor(int qtKey, Qt::KeyboardModifiers modifiers);
std::optional<Key> FaceKeyFor(const QKeyEvent& event);

// The keyboard keys that press `key` in this program, as a person names
// them: the core map's, and Ctrl+Q for OFF.
QStringList KeyboardKeysFor(Key key);

}  // namespace tuvo::desktop
