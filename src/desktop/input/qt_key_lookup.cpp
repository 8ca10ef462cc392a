#include "desktop/input/qt_key_lookup.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <string>

#include "desktop/input/program_keys.h"

namespace tuvo::desktop {
namespace {

// The keyboard map's name for a Qt key, or an empty string for a key the map
// has no name for. Qt's codes for letters, digits and the apostrophe are
// their ASCII codes.
std::string KeyboardName(int qtKey) {
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) ||
      qtKey == Qt::Key_Apostrophe) {
    return std::string(1, static_cast<char>(qtKey));
  }
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35) return "F" + std::to_string(qtKey - Qt::Key_F1 + 1);
  switch (qtKey) {
    case Qt::Key_Backspace: return "Backspace";
    case Qt::Key_Return: return "Return";
    case Qt::Key_Enter: return "Enter";
    default: return {};
  }
}

}  // namespace

std::optional<Key> FaceKeyFor(int qtKey, Qt::KeyboardModifiers modifiers) {
  modifiers &= ~Qt::KeypadModifier;
  static const QKeySequence off = QKeySequence::fromString(QString::fromLatin1(kOffKeys.data(), kOffKeys.size()));
  if (QKeySequence(QKeyCombination(modifiers, Qt::Key(qtKey))) == off) return Key::Off;
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return std::nullopt;
  // Shift+F10 opens the menu, as in every desktop program.
  if (qtKey == Qt::Key_F10 && (modifiers & Qt::ShiftModifier)) return std::nullopt;
  return KeyOfKeyboard(KeyboardName(qtKey));
}

std::optional<Key> FaceKeyFor(const QKeyEvent& event) { return FaceKeyFor(event.key(), event.modifiers()); }

QStringList KeyboardKeysFor(Key key) {
  QStringList keys;
  if (key == Key::Off) keys << QString::fromLatin1(kOffKeys.data(), kOffKeys.size());
  for (const std::string_view name : KeyboardKeysOf(key)) {
    keys << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
  }
  return keys;
}

}  // namespace tuvo::desktop
