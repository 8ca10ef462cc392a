// What the desktop's widget tests share: a shown toy window with a real toy
// behind it, and a message handler that keeps the offscreen platform quiet.
#pragma once

#include <QSettings>
#include <QTest>
#include <string>
#include <vector>

#include "toy/host.h"
#include "toy/toy.h"
#include "art/face_layout.h"
#include "desktop/input/input_gate.h"
#include "desktop/window/display_widget.h"
#include "desktop/window/key_zone.h"
#include "desktop/window/toy_window.h"

namespace tuvo::desktop::test {

// A host that records what the toy does and never waits.
class RecordingHost : public tuvo::Host {
 public:
  explicit RecordingHost(DisplayWidget& display) : m_display(display) {}
  void StartClip(const std::string& path) override { clips.push_back(path); }
  void Alert() override { clips.push_back("alert"); }
  void Wait(double) override {}
  void PumpEvents() override {}
  void RepaintDisplay(const std::string& text) override {
    m_display.paintNow(QString::fromStdString(text));
  }
  void SeedRandom() override {}
  double Random() override { return 0.25; }
  void SwitchOff() override { switchedOff = true; }

  std::vector<std::string> clips;
  bool switchedOff = false;

 private:
  DisplayWidget& m_display;
};

// A toy window with a real toy behind it, shown and ready for clicks.
struct Rig {
  Rig() : window(gate), host(*window.display()), toy(host) {
    window.setToy(&toy);
    toy.Load();
    window.applyOutline();
    window.showToy();
  }
  // A click as the window system delivers it: to whatever lies at `pos`.
  void click(QPoint pos) { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, pos); }
  void click(Key key) { click(art::ScaledRect(art::ZoneRect(key), window.scale()).center()); }
  // A keyboard key as the window system delivers it, to the active window.
  void type(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window.windowHandle(), key, modifiers);
  }

  InputGate gate;
  ToyWindow window;
  RecordingHost host;
  tuvo::Toy toy;
};

inline QString Name(Key key) { return KeyZone::controlName(key); }

// Forgets the zoom and place a test saved, so that each test starts afresh.
inline void ClearSavedView() { QSettings(QStringLiteral("tuvo"), QStringLiteral("tuvo")).clear(); }

inline QtMessageHandler g_defaultHandler = nullptr;
// The offscreen platform cannot shape or raise windows and there is no sound
// server here; say nothing about either.
inline void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support")) ||
      message.contains(QLatin1String("PulseAudio")) || message.contains(QLatin1String("audio device")))
    return;
  g_defaultHandler(type, context, message);
}

}  // namespace tuvo::desktop::test
