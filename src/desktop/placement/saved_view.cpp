/*
 * Loads and saves the toy's zoom and window position under the keys toy/zoom and toy/position. If
 * the settings cannot be opened, the load returns the default view and the save writes nothing.
 */
#include "desktop/placement/saved_view.h"

#include <QSettings>
#include <algorithm>

#include "desktop/base/settings_file.h"

namespace tuvo::desktop {

ToyView LoadToyView() {
  ToyView view;
  const std::unique_ptr<QSettings> settings = OpenSettings();
  if (!settings) return view;
  bool ok = false;
  const int zoom = settings->value(QStringLiteral("toy/zoom")).toInt(&ok);
  // A zoom outside the allowed range is clamped: 50 becomes 100 and 400 becomes 300. A value that
  // is not a number leaves the default of 100.
  if (ok) view.zoomPercent = std::clamp(zoom, kZoomMinPercent, kZoomMaxPercent);
  const QVariant position = settings->value(QStringLiteral("toy/position"));
  // Only a value stored as a point counts; anything else leaves the position empty.
  if (position.canConvert<QPoint>() && position.typeId() == QMetaType::QPoint) view.position = position.toPoint();
  return view;
}

void SaveToyView(const ToyView& view) {
  const std::unique_ptr<QSettings> settings = OpenSettings();
  if (!settings) return;
  settings->setValue(QStringLiteral("toy/zoom"), view.zoomPercent);
  // With no position, the one saved earlier is left untouched.
  if (view.position) settings->setValue(QStringLiteral("toy/position"), *view.position);
}

}  // namespace tuvo::desktop
