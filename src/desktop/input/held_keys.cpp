/*
 * Keeps the scan codes of keys down and the last release, to tell a held key's repeats from new
 * presses.
 */
#include "desktop/input/held_keys.h"

#include <QKeyEvent>

namespace tuvo::desktop {

bool HeldKeys::pressIsRepeat(const QKeyEvent& press) {
  if (press.isAutoRepeat()) return true;
  const quint32 code = press.nativeScanCode();
  // Untracked: a program-made press is a repeat only when it says so.
  if (code == 0) return false;
  if (m_down.contains(code)) return true;
  const bool pairedWithRelease =
      code == m_lastReleased && press.timestamp() != 0 && press.timestamp() == m_lastReleaseTime;
  m_down.insert(code);
  m_lastReleased = 0;
  return pairedWithRelease;
}

void HeldKeys::released(const QKeyEvent& release) {
  if (release.isAutoRepeat()) return;
  const quint32 code = release.nativeScanCode();
  if (code == 0) return;
  m_down.remove(code);
  m_lastReleased = code;
  m_lastReleaseTime = release.timestamp();
}

void HeldKeys::clear() {
  m_down.clear();
  m_lastReleased = 0;
}

}  // namespace tuvo::desktop
