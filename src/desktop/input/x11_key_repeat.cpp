// UseDetectableAutoRepeat(), apart from held_keys.cpp: Xlib's headers define
// names (KeyPress, None, Bool) that Qt's own headers use.
#include <QGuiApplication>

#include "desktop/input/held_keys.h"

#include <X11/XKBlib.h>

namespace tuvo::desktop {

bool UseDetectableAutoRepeat() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return false;
  // The setting is the connection's own, and Qt's connection is this one.
  Bool supported = False;
  return XkbSetDetectableAutoRepeat(display, True, &supported) && supported;
}

}  // namespace tuvo::desktop
