#include "ui/system_move.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <optional>

#include <xcb/xcb.h>

namespace tuvo::ui {
namespace {

xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// Whether the left button is down at the X server now; nothing off X11.
std::optional<bool> LeftButtonDown(xcb_connection_t* connection, xcb_window_t window) {
  xcb_query_pointer_reply_t* reply =
      xcb_query_pointer_reply(connection, xcb_query_pointer(connection, window), nullptr);
  if (!reply) return std::nullopt;
  const bool down = (reply->mask & XCB_BUTTON_MASK_1) != 0;
  std::free(reply);
  return down;
}

xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window) {
  xcb_get_geometry_reply_t* reply =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  if (!reply) return XCB_NONE;
  const xcb_window_t root = reply->root;
  std::free(reply);
  return root;
}

// Asks the window manager to end a move of `window` it is running (the
// extended window manager hints' _NET_WM_MOVERESIZE_CANCEL).
void SendCancel(xcb_connection_t* connection, xcb_window_t window) {
  const char name[] = "_NET_WM_MOVERESIZE";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
  const xcb_window_t root = RootOf(connection, window);
  if (atom && atom->atom != XCB_ATOM_NONE && root != XCB_NONE) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom->atom;
    event.data.data32[2] = 11;  // _NET_WM_MOVERESIZE_CANCEL
    event.data.data32[3] = 1;   // the left button
    event.data.data32[4] = 1;   // asked for by a normal program
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
  }
  std::free(atom);
}

}  // namespace

SystemMove StartSystemMove(QWidget& window) {
  QWindow* handle = window.windowHandle();
  if (!handle) return SystemMove::Unavailable;
  // The press may have waited in the queue while the button went up again.
  if (xcb_connection_t* connection = X11Connection()) {
    if (LeftButtonDown(connection, static_cast<xcb_window_t>(handle->winId())) == false) return SystemMove::ButtonUp;
  }
  return handle->startSystemMove() ? SystemMove::Started : SystemMove::Unavailable;
}

void EndSystemMoveIfButtonUp(QWidget& window) {
  QWindow* handle = window.windowHandle();
  xcb_connection_t* connection = X11Connection();
  if (!handle || !connection) return;
  const auto id = static_cast<xcb_window_t>(handle->winId());
  if (LeftButtonDown(connection, id) == false) SendCancel(connection, id);
}

}  // namespace tuvo::ui
