#pragma once

#include <QObject>
#include <QPointer>
#include <random>

#include "toy/host.h"

class QEventLoop;

namespace tuvo::sound {
class ClipPlayer;
}  // namespace tuvo::sound

namespace tuvo::desktop {

class OwnWords;
class DisplayWidget;
class InputGate;
class PlayerRecords;

// The program's Host: clips through the clip player, the display through the
// display widget, waits in the Qt event loop with the toy's input held at the
// input gate. OFF is announced with switchOffRequested(); whoever owns the
// windows answers it.
class QtHost : public QObject, public Host {
  Q_OBJECT
 public:
  QtHost(sound::ClipPlayer& player, OwnWords& ownWords, DisplayWidget& display, InputGate& gate, PlayerRecords& records,
         QObject* parent = nullptr);

  void StartClip(const std::string& path) override;
  void Alert() override;
  void Wait(double seconds) override;
  void PumpEvents() override;
  void RepaintDisplay(const std::string& text) override;
  void SeedRandom() override;
  double Random() override;
  void SwitchOff() override;
  // Hands the record to the player's record keeper, which writes it on a
  // thread of its own.
  void RecordPlay(const PlayRecord& record) override;

  // Returns once the clip `name` is ready to play (an own word may still be
  // in the making), with the toy's input held as in a wait.
  void waitForClip(const QString& name);

  // From here on no clip starts, nothing is painted and every wait returns
  // at once, so that a handler still on the stack unwinds quickly.
  void shutDown();

 signals:
  // OFF was pressed: show the farewell and close the toy window, destroying
  // nothing that the running handler still uses. Emitted once, synchronously.
  void switchOffRequested();

 private:
  sound::ClipPlayer& m_player;
  OwnWords& m_ownWords;
  DisplayWidget& m_display;
  InputGate& m_gate;
  PlayerRecords& m_records;
  bool m_shutDown = false;
  QPointer<QEventLoop> m_waitLoop;  // the loop of the running wait, if any
  std::mt19937_64 m_random;
};

}  // namespace tuvo::desktop
