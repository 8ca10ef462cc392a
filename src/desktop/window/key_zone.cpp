#include "desktop/window/key_zone.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "art/face_layout.h"
#include "desktop/input/qt_key_lookup.h"

namespace tuvo::desktop {
namespace {

// What a screen reader finds: a button it can press. Its press comes as
// Space on the zone, through the same input path as a key: while the toy
// speaks it waits in line with clicks instead of running in the middle of
// the toy's sequence.
class KeyZoneAccessible : public QAccessibleWidget {
 public:
  explicit KeyZoneAccessible(KeyZone* zone) : QAccessibleWidget(zone, QAccessible::Button) {}

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    if (name != pressAction()) return;
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent space(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
      QCoreApplication::sendEvent(widget(), &space);
    }
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QAccessibleInterface* KeyZoneAccessibleFactory(const QString&, QObject* object) {
  if (auto* zone = qobject_cast<KeyZone*>(object)) return new KeyZoneAccessible(zone);
  return nullptr;
}

}  // namespace

KeyZone::KeyZone(Key key, QWidget* parent) : QAbstractButton(parent), m_key(key) {
  // Before anything asks for the zone's accessible face, which is kept.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(KeyZoneAccessibleFactory);
    return true;
  }();
  Q_UNUSED(factoryInstalled);
  setObjectName(controlName(key));
  setGeometry(art::ZoneRect(key));
  // Tab reaches every zone but OFF, in table order, so that Tab then Space
  // never ends the game; a click and a screen reader still press OFF. A
  // click leaves the focus alone.
  setFocusPolicy(key == Key::Off ? Qt::NoFocus : Qt::TabFocus);
  setAttribute(Qt::WA_NoSystemBackground);
  setAccessibleName(spokenName(key));
  setAccessibleDescription(keyboardHint(key));
}

QString KeyZone::keyboardHint(Key key) {
  const QStringList keyboardKeys = KeyboardKeysFor(key);
  if (keyboardKeys.isEmpty()) return tr("No keyboard key");
  return tr("Keyboard: %1").arg(keyboardKeys.join(tr(" or ")));
}

QString KeyZone::controlName(Key key) { return Latin1(KeyName(key)); }

QString KeyZone::spokenName(Key key) { return Latin1(AccessibleName(key)); }

// Nothing but a focus ring, so that a keyboard user sees where Space presses.
void KeyZone::paintEvent(QPaintEvent*) {
  if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal width = std::max<qreal>(2.0, height() / 12.0);
  painter.setPen(QPen(QColor(255, 255, 255), width));
  painter.setBrush(Qt::NoBrush);
  const qreal inset = width / 2 + 0.5;
  const qreal radius = height() / 5.0;
  painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
}

// Every press on a zone is the zone's: other buttons are swallowed here so
// that they never reach the face and start a drag.
void KeyZone::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    QAbstractButton::mousePressEvent(event);
  }
  event->accept();
}

void KeyZone::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    QAbstractButton::mouseReleaseEvent(event);
  }
  event->accept();
}

}  // namespace tuvo::desktop
