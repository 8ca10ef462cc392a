#pragma once

#include <QSet>
#include <QtGlobal>

class QKeyEvent;

namespace tuvo::desktop {

// Tells a held keyboard key's repeats from new presses, without asking the
// window system's queue what comes next (a peek that loses its race under
// load). A key is known by its native scan code from its press to its
// release, so Shift pressed or let go meanwhile changes nothing.
//
// A press is a repeat when the toolkit says so (Wayland, where the toolkit
// repeats by itself), when its key is already down (an X server with
// detectable auto-repeat sends repeated presses and one release), or when
// the same key was let go at the very same time (an X server without it
// sends a release and a press with one time stamp for every repeat). Events
// without a scan code (made by a program, such as a screen reader's press)
// are repeats only when they say so.
class HeldKeys {
 public:
  // True if `press` repeats a key that is held; otherwise notes its key as down.
  bool pressIsRepeat(const QKeyEvent& press);
  // Notes that the key of `release` is up, unless the release is half of a repeat.
  void released(const QKeyEvent& release);
  // Forgets every key that is down: the window lost or took the keyboard, and
  // the releases of keys held meanwhile went elsewhere.
  void clear();

  bool anyDown() const { return !m_down.isEmpty(); }

 private:
  QSet<quint32> m_down;
  // The last key let go, and when (the window system's time, in ms).
  quint32 m_lastReleased = 0;
  quint64 m_lastReleaseTime = 0;
};

// Asks the X server to send a held key's repeats as presses alone, with a
// single release when the key is let go (XKB's detectable auto-repeat), so
// that no toolkit has to guess which release is real. Does nothing off X11
// or where the server cannot; true if the server does it.
bool UseDetectableAutoRepeat();

}  // namespace tuvo::desktop
