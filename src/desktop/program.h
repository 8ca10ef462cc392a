#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

#include "app/word_list.h"

#include "desktop/dialogs.h"
#include "desktop/toy_window.h"

namespace tuvo {
class Toy;
}

namespace tuvo::ui {

class ClipPlayer;
class OwnWords;
class InputGate;
class QtHost;

// The program's life: the splash first, the toy loading hidden behind it, the
// toy on the splash's word, the farewell after OFF, the end after that.
class Program : public QObject {
  Q_OBJECT
 public:
  // `soundFolders`: where the clips are looked for, in order.
  explicit Program(QStringList soundFolders, QObject* parent = nullptr);
  ~Program() override;

  // The list the toy starts with, instead of the built-in one; call before start().
  void setWordList(Vocabulary words) { m_startWords = std::move(words); }

  // Shows the splash; once it is on screen, makes the toy (hidden and off)
  // and starts reaching the sound server in the background.
  void start();

  // Ends the program as a window-system close of the toy does: at once, or
  // as soon as the key handler that is running has unwound.
  void quit();

  SplashWindow* splash() const { return m_splash; }
  ToyWindow* toyWindow() const { return m_toyWindow; }
  FarewellWindow* farewell() const { return m_farewell; }
  Toy* toy() const { return m_toy.get(); }
  ClipPlayer* player() const { return m_player.get(); }
  OwnWords* ownWords() const { return m_ownWords.get(); }

 signals:
  // The program is done; `exitCode` is what it ends with.
  void finished(int exitCode);

 private:
  // Makes the toy, its window, host and player, unless they are made or the
  // program is ending.
  void makeToy();
  void showToy();
  void useDroppedList(const std::optional<Vocabulary>& words);
  void switchOff();
  void releaseToyWhenIdle();
  void end();

  QStringList m_soundFolders;
  std::unique_ptr<ClipPlayer> m_player;
  std::unique_ptr<OwnWords> m_ownWords;
  std::optional<Vocabulary> m_startWords;
  std::unique_ptr<InputGate> m_gate;
  std::unique_ptr<QtHost> m_host;
  std::unique_ptr<Toy> m_toy;
  QPointer<SplashWindow> m_splash;
  QPointer<ToyWindow> m_toyWindow;
  QPointer<FarewellWindow> m_farewell;
  bool m_switchedOff = false;
  bool m_ending = false;
  bool m_ended = false;
};

}  // namespace tuvo::ui
