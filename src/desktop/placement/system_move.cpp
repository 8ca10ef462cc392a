#include "desktop/placement/system_move.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <xcb/xcb.h>

#include "desktop/placement/window_place.h"

namespace tuvo::desktop {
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

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// Whether the running window manager says it moves windows on request.
bool ManagerMovesWindows(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t moveResize) {
  const xcb_atom_t supported = Atom(connection, "_NET_SUPPORTED");
  if (supported == XCB_ATOM_NONE || moveResize == XCB_ATOM_NONE) return false;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
  if (!reply) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
  const int count = xcb_get_property_value_length(reply) / static_cast<int>(sizeof(xcb_atom_t));
  const bool found = std::find(atoms, atoms + count, moveResize) != atoms + count;
  std::free(reply);
  return found;
}

// Sends the window manager a move request for `window` (the extended window
// manager hints' _NET_WM_MOVERESIZE): `action` 8 starts a move by the left
// button from the root point x, y; 11 cancels a move under way.
void SendMoveResize(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t moveResize, xcb_window_t window,
                    std::uint32_t action, std::int32_t x, std::int32_t y) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = moveResize;
  event.data.data32[0] = static_cast<std::uint32_t>(x);
  event.data.data32[1] = static_cast<std::uint32_t>(y);
  event.data.data32[2] = action;
  event.data.data32[3] = 1;  // the left button
  event.data.data32[4] = 1;  // asked for by a normal program
  xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(connection);
}

}  // namespace

// The platforms where the compositor alone places windows (Wayland) are the
// ones whose move request carries the serial of the latest input received.
bool SystemMoveNamesLatestInput() { return !WindowsCanBePlaced(); }

bool StartSystemMove(QWidget& window, QPointF pressed) {
  QWindow* handle = window.windowHandle();
  if (!handle) return false;
  xcb_connection_t* connection = X11Connection();
  if (!connection) return handle->startSystemMove();
  // On X11 the request names the pointer's place at the press, so that the
  // manager moves the window by exactly what the pointer moved since, even
  // when the press was handled late.
  const auto id = static_cast<xcb_window_t>(handle->winId());
  const xcb_window_t root = RootOf(connection, id);
  const xcb_atom_t moveResize = Atom(connection, "_NET_WM_MOVERESIZE");
  if (root == XCB_NONE || !ManagerMovesWindows(connection, root, moveResize)) return false;
  if (LeftButtonDown(connection, id) != true) return false;
  const QPoint at = (pressed * handle->devicePixelRatio()).toPoint();
  // The press's grab of the pointer is ours; the manager needs it.
  xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
  SendMoveResize(connection, root, moveResize, id, 8, at.x(), at.y());
  return true;
}

void EndSystemMoveIfButtonUp(QWidget& window) {
  QWindow* handle = window.windowHandle();
  xcb_connection_t* connection = X11Connection();
  if (!handle || !connection) return;
  const auto id = static_cast<xcb_window_t>(handle->winId());
  const xcb_window_t root = RootOf(connection, id);
  if (root == XCB_NONE || LeftButtonDown(connection, id) != false) return;
  SendMoveResize(connection, root, Atom(connection, "_NET_WM_MOVERESIZE"), id, 11, 0, 0);
}

}  // namespace tuvo::desktop
