#include "ui/keyboard_map.h"

#include <QKeyEvent>
#include <array>

namespace tuvo::ui {
namespace {

// The top row of the face but OFF, left to right, on F2 to F10.
constexpr std::array<Key, 9> kFunctionRow{Key::Go,   Key::Replay, Key::Repeaet, Key::Clue, Key::Word,
                                          Key::Code, Key::Letter, Key::Sayit,   Key::On};

}  // namespace

std::optional<Key> FaceKeyFor(int qtKey, Qt::KeyboardModifiers modifiers) {
  modifiers &= ~Qt::KeypadModifier;
  // The desktop's own quit, as OFF: the toy says goodbye.
  if (qtKey == Qt::Key_Q && modifiers == Qt::ControlModifier) return Key::Off;
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return std::nullopt;
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<Key>(static_cast<int>(Key::A) + (qtKey - Qt::Key_A));
  // Shift+F10 opens the menu, as in every desktop program.
  if (qtKey == Qt::Key_F10 && (modifiers & Qt::ShiftModifier)) return std::nullopt;
  if (qtKey >= Qt::Key_F2 && qtKey <= Qt::Key_F10) return kFunctionRow[qtKey - Qt::Key_F2];
  switch (qtKey) {
    case Qt::Key_Apostrophe: return Key::Comma;
    case Qt::Key_Backspace: return Key::Erase;
    case Qt::Key_Return:
    case Qt::Key_Enter: return Key::Enter;
    default: return std::nullopt;
  }
}

std::optional<Key> FaceKeyFor(const QKeyEvent& event) { return FaceKeyFor(event.key(), event.modifiers()); }

QString KeyboardKeyName(Key key) {
  if (const char letter = KeyLetter(key)) return QString(QLatin1Char(letter));
  for (std::size_t i = 0; i < kFunctionRow.size(); ++i) {
    if (kFunctionRow[i] == key) return QStringLiteral("F%1").arg(i + 2);
  }
  switch (key) {
    case Key::Off: return QStringLiteral("Ctrl+Q");
    case Key::Comma: return QStringLiteral("'");
    case Key::Erase: return QStringLiteral("Backspace");
    case Key::Enter: return QStringLiteral("Return");
    default: return {};
  }
}

}  // namespace tuvo::ui
