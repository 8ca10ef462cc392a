#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

#include "toy/word_list.h"
#include "class/class_data.h"
#include "records/players.h"

#include "desktop/dialogs/splash_and_farewell.h"
#include "desktop/dialogs/info_windows.h"
#include "desktop/lists/list_in_use.h"
#include "desktop/player_choices.h"
#include "desktop/window/toy_window.h"

namespace tuvo {
class Toy;
}

namespace tuvo::sound {
class ClipPlayer;
}  // namespace tuvo::sound

namespace tuvo::desktop {

class ClassPusher;
class OwnWords;
class InputGate;
class PlayerRecords;
class ProgramMenu;
class QtHost;

// The program's life: the splash first, the toy loading hidden behind it, the
// toy on the splash's word, the farewell after OFF, the end after that. It
// makes the toy's collaborators and hands each what it needs: the list in use
// (ListInUse), the player's choices (PlayerChoices), the menu's wiring
// (ProgramMenu) and the small windows beside the toy (SideWindows).
class Program : public QObject {
  Q_OBJECT
 public:
  // `soundFolders`: where the clips are looked for, in order.
  explicit Program(QStringList soundFolders, QObject* parent = nullptr);
  ~Program() override;

  // Keeps the record of `player` (none: the player without a name) from the
  // start, unless `keep` is false; call before start(). Without it the
  // program keeps no record and remembers no list.
  void setPlayer(std::optional<records::PlayerName> player, bool keep);

  // The list the toy starts with, read from the file at `path`, instead of
  // the one the player used last; remembered for the player's next start.
  // Call before start(). `warnings` (what its reading found worth knowing)
  // are shown beside the toy once it is up.
  void setWordList(Vocabulary words, const QString& path, const QStringList& warnings = {});
  // Starts with a review round of the player's missed words instead (see
  // PlayerChoices::startReview); false, with the reason in `why`, if there
  // are too few.
  // Call before start().
  bool setReviewRound(QString* why);
  // Joins the class of `link` as the player, once the toy is made (see
  // ClassPusher::join); nothing when no record is kept. Call before start().
  void setJoin(const classroom::JoinLinkFields& link) { m_startJoin = link; }

  // Shows the splash; once it is on screen, makes the toy (hidden and off)
  // and starts reaching the sound server in the background.
  void start();

  // Ends the program as a window-system close of the toy does: at once, or
  // as soon as the key handler that is running has unwound. `reason` is
  // what the trace says ended it ("window closed", "signal SIGTERM").
  void quit(const QString& reason);

  SplashWindow* splash() const { return m_splash; }
  ToyWindow* toyWindow() const { return m_toyWindow; }
  FarewellWindow* farewell() const { return m_farewell; }
  Toy* toy() const { return m_toy.get(); }
  sound::ClipPlayer* player() const { return m_player.get(); }
  OwnWords* ownWords() const { return m_ownWords.get(); }
  InputGate* gate() const { return m_gate.get(); }
  PlayerRecords& records() const { return *m_records; }
  // Once the toy is made (null before): the list in use, the player's
  // choices, and the small windows beside the toy.
  ListInUse* list() const { return m_list; }
  PlayerChoices* choices() const { return m_choices; }
  // The player's class, once the toy is made; null when no record is kept.
  ClassPusher* classPusher() const { return m_class.get(); }
  SideWindows* sideWindows() const { return m_sideWindows; }
  // The small windows, once shown.
  KeyboardKeysWindow* keyboardKeys() const { return m_sideWindows ? m_sideWindows->keyboardKeys() : nullptr; }
  AboutWindow* about() const { return m_sideWindows ? m_sideWindows->about() : nullptr; }
  ListProblemsWindow* listProblems() const { return m_sideWindows ? m_sideWindows->listProblems() : nullptr; }

 signals:
  // The program is done; `exitCode` is what it ends with.
  void finished(int exitCode);
  // A remembered word list could not be used (PlayerChoices::wordListProblem).
  void wordListProblem(const QString& message);

 private:
  // Makes the toy, its window, host and player, unless they are made or the
  // program is ending.
  void makeToy();
  // Starts the player's class: pushes, lists, and a join asked for at the start.
  void startClass(ProgramMenu& menu);
  void showToy();
  void switchOff();
  void hideToyWindows();
  void releaseToyWhenIdle();
  // Ends the program, first writing `reason` to the trace.
  void end(const QString& reason);

  QStringList m_soundFolders;
  std::unique_ptr<sound::ClipPlayer> m_player;
  std::unique_ptr<OwnWords> m_ownWords;
  std::unique_ptr<PlayerRecords> m_records;
  std::unique_ptr<ClassPusher> m_class;
  std::optional<classroom::JoinLinkFields> m_startJoin;
  std::optional<WordListChoice> m_startList;  // the list to start with, if not the player's own
  QStringList m_startListWarnings;
  std::unique_ptr<InputGate> m_gate;
  std::unique_ptr<QtHost> m_host;
  std::unique_ptr<Toy> m_toy;
  QPointer<SplashWindow> m_splash;
  QPointer<ToyWindow> m_toyWindow;
  QPointer<FarewellWindow> m_farewell;
  // The toy window's children, going with it.
  QPointer<SideWindows> m_sideWindows;
  QPointer<ListInUse> m_list;
  QPointer<PlayerChoices> m_choices;
  bool m_switchedOff = false;
  bool m_ending = false;
  bool m_ended = false;
  QString m_endReason;  // why quit() was asked for, while a handler unwinds
};

}  // namespace tuvo::desktop
