#pragma once

class QWidget;

namespace tuvo::ui {

// The window system's own move of a top-level window, for a drag that starts
// with a left press on it.
enum class SystemMove {
  Started,      // the window system moves the window until the button is let go
  Unavailable,  // the system has no move of its own: the caller moves the window
  ButtonUp,     // the press is over already: a move started now would follow
                // the bare pointer, so none is started
};

// Starts the system move from a press that is being handled now.
SystemMove StartSystemMove(QWidget& window);

// Called when the left button's release reaches the window itself after a
// started move: if the button is up, the window manager may have missed the
// release and still be moving the window, so the move is cancelled. Leaves a
// move alone while the button is still down.
void EndSystemMoveIfButtonUp(QWidget& window);

}  // namespace tuvo::ui
