#pragma once

class QWidget;

namespace tuvo::ui {

// Moves a top-level window so that it sits in the middle of its screen's
// available area (the primary screen's if it has none yet). Leaves the window
// where it is when there is no screen at all.
void MoveToScreenCentre(QWidget& window);

}  // namespace tuvo::ui
