#pragma once

#include <QPointF>

class QWidget;

namespace tuvo::desktop {

// Starts the window system's own move of a top-level window from a left
// press that is being handled now; true if the system moves the window until
// the button is let go. False where the system has no move of its own, and
// on X11 also when the button is already up again (the press waited in the
// queue): a move started then would follow the bare pointer. On false the
// caller moves the window itself, by the events that follow the press.
// `pressed` is the press's place on the screen.
bool StartSystemMove(QWidget& window, QPointF pressed);

// True where a move request names the latest input the program received
// rather than the press (Wayland): asked for after the button's release has
// been received, the move would follow the bare pointer until the next
// click. There the move is asked for only once the input already received
// with the press has been handled, and not at all if a release was in it.
bool SystemMoveNamesLatestInput();

// Called when the left button's release reaches the window itself after a
// started move: if the button is up, the window manager may have missed the
// release and still be moving the window, so the move is cancelled. Leaves a
// move alone while the button is still down.
void EndSystemMoveIfButtonUp(QWidget& window);

}  // namespace tuvo::desktop
