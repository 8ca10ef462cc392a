#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <functional>
#include <random>

#include "app/host.h"

class QEventLoop;

namespace tuvo::ui {

class ClipPlayer;
class OwnWords;

// The program's Host: clips through the clip player, waits in the Qt event
// loop with user input held back, paints through the toy window.
class QtHost : public Host {
 public:
  struct Hooks {
    // Sets the display's text and paints it before returning.
    std::function<void(const QString&)> paintDisplay;
    // Shows the farewell window and closes the toy window; must not destroy
    // anything a running handler still uses.
    std::function<void()> switchOff;
    // Start and end holding the toy's input back (calls nest).
    std::function<void()> holdInput;
    std::function<void()> unholdInput;
    // Delivers held input, in order, each handler to its end.
    std::function<void()> releaseHeldInput;
    // True while held input waits to be delivered.
    std::function<bool()> hasHeldInput;
  };

  QtHost(ClipPlayer& player, OwnWords& ownWords, Hooks hooks);

  void StartClip(const std::string& path) override;
  void Alert() override;
  void Wait(double seconds) override;
  void PumpEvents() override;
  void RepaintDisplay(const std::string& text) override;
  void SeedRandom() override;
  double Random() override;
  double Now() override;
  void SwitchOff() override;

  // Returns once the clip `name` is ready to play (an own word may still be
  // in the making), with the toy's input held as in a wait.
  void waitForClip(const QString& name);

  // From here on no clip starts, nothing is painted and every wait returns
  // at once, so that a handler still on the stack unwinds quickly.
  void shutDown();

 private:
  ClipPlayer& m_player;
  OwnWords& m_ownWords;
  Hooks m_hooks;
  bool m_shutDown = false;
  QPointer<QEventLoop> m_waitLoop;  // the loop of the running wait, if any
  QElapsedTimer m_clock;
  std::mt19937_64 m_random;
};

}  // namespace tuvo::ui
