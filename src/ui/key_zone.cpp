/*
 * Makes one invisible button for each face key and places it over that key's area of the face
 * picture. The toy window connects each zone's click to the toy. Each zone takes its object name
 * from KeyName and a translated spoken name for accessibility. It never takes keyboard focus, and
 * only the left button can press or click it.
 */
#include "ui/key_zone.h"

#include <QMouseEvent>

#include "ui/face_layout.h"

namespace tuvo::ui {

KeyZone::KeyZone(Key key, QWidget* parent) : QAbstractButton(parent), m_key(key) {
  setObjectName(controlName(key));
  setGeometry(ZoneRect(key));
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_NoSystemBackground);
  setAccessibleName(spokenName(key));
}

QString KeyZone::controlName(Key key) {
  const std::string_view name = KeyName(key);
  // The length is passed explicitly because a string_view need not end in a null byte.
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

QString KeyZone::spokenName(Key key) {
  // Any key with a letter is named by that letter. Keys outside this switch get an empty spoken
  // name.
  if (const char letter = KeyLetter(key)) return tr("Letter %1").arg(QLatin1Char(letter));
  switch (key) {
    case Key::Off: return tr("Off");
    case Key::Go: return tr("Go");
    case Key::Replay: return tr("Replay");
    case Key::Repeaet: return tr("Repeat");
    case Key::Clue: return tr("Clue");
    case Key::Word: return tr("Mystery word");
    case Key::Code: return tr("Secret code");
    case Key::Letter: return tr("Letter game");
    case Key::Sayit: return tr("Say it");
    case Key::On: return tr("Spell on");
    case Key::Comma: return tr("Apostrophe");
    case Key::Hash: return tr("Module select");
    case Key::Erase: return tr("Erase");
    case Key::Enter: return tr("Enter");
    default: return {};
  }
}

// Draws nothing, so the face picture the window paints shows through. WA_NoSystemBackground keeps
// Qt from filling the zone first.
void KeyZone::paintEvent(QPaintEvent*) {}

// Every press on a zone is the zone's: other buttons are swallowed here so
// that they never reach the face and start a drag.
void KeyZone::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    QAbstractButton::mousePressEvent(event);
  }
  event->accept();
}

// Only a left release reaches the button, so only the left button can complete a click.
void KeyZone::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    QAbstractButton::mouseReleaseEvent(event);
  }
  event->accept();
}

}  // namespace tuvo::ui
