#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

#include "app/word_list.h"
#include "records/players.h"

#include "desktop/dialogs.h"
#include "desktop/info_windows.h"
#include "desktop/toy_window.h"

namespace tuvo {
class Toy;
}

namespace tuvo::ui {

class ClipPlayer;
class OwnWords;
class InputGate;
class PlayerRecords;
class QtHost;

// The program's life: the splash first, the toy loading hidden behind it, the
// toy on the splash's word, the farewell after OFF, the end after that.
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
  // Call before start().
  void setWordList(Vocabulary words, const QString& path);
  // Starts with a review round of the player's missed words instead (see
  // startReview); false, with the reason in `why`, if there are too few.
  // Call before start().
  bool setReviewRound(QString* why);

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
  ClipPlayer* player() const { return m_player.get(); }
  OwnWords* ownWords() const { return m_ownWords.get(); }
  PlayerRecords& records() const { return *m_records; }

  // For the toy's menu. The players who have a record, A to Z.
  QStringList players() const;
  // The player whose record is kept ("" for the player without a name).
  QString currentPlayer() const;
  // Plays as `name` from now on (a new name adds the player), with the list
  // that player used last; false, with the reason in `problem`, for a name
  // no player may have.
  bool switchPlayer(const QString& name, QString* problem);
  bool addPlayer(const QString& name, QString* problem) { return switchPlayer(name, problem); }
  // A review round of the words the player missed in the last 30 days; false,
  // with the reason in `why`, when there are fewer than four.
  bool startReview(QString* why);
  // Opens the progress window of the player (its module is loaded the first
  // time); false, with the reason in `why`, if it cannot be opened.
  bool openProgress(QString* why);
  // The name of the list in use: "built-in", an own list's file name, or
  // "review".
  QString listInUse() const;
  // Goes back to the toy's own words, for this start and the player's next.
  void useBuiltInWords();
  InputGate* gate() const { return m_gate.get(); }
  // The small windows, once shown.
  KeyboardKeysWindow* keyboardKeys() const { return m_keyboardKeys; }
  AboutWindow* about() const { return m_about; }
  ListProblemsWindow* listProblems() const { return m_listProblems; }

  // "Keyboard keys" (F1) and "About TUVO", shown beside the toy.
  void showKeyboardKeys();
  void showAbout();

 signals:
  // The program is done; `exitCode` is what it ends with.
  void finished(int exitCode);
  // A word list could not be used (told on standard error too), for the
  // window that shows list problems.
  void wordListProblem(const QString& message);
  // Another player's record is kept, or another list is in use.
  void playerChanged(const QString& name);
  void listChanged(const QString& listName);

 private:
  // Makes the toy, its window, host and player, unless they are made or the
  // program is ending.
  void makeToy();
  void showToy();
  void wireMenu();
  void wireRecordEntries();
  void choosePlayer(const QString& name);
  void askNewPlayer();
  void tell(const QString& message);
  void useDroppedList(const LoadedWordList& list, const QString& path);
  // Makes `words` the toy's list, named `listName` in the record; `path` is
  // remembered as the player's list unless the list is a review round.
  void useList(const Vocabulary& words, const QString& listName, const QString& path, bool remember);
  // The list the player used last, or the built-in words if it has gone bad.
  void useRememberedList();
  void switchOff();
  void hideToyWindows();
  void releaseToyWhenIdle();
  // Ends the program, first writing `reason` to the trace.
  void end(const QString& reason);

  QStringList m_soundFolders;
  std::unique_ptr<ClipPlayer> m_player;
  std::unique_ptr<OwnWords> m_ownWords;
  std::unique_ptr<PlayerRecords> m_records;
  std::optional<Vocabulary> m_startWords;
  QString m_startPath;      // the file of m_startWords; empty for a review round
  QString m_startListName;
  std::unique_ptr<InputGate> m_gate;
  std::unique_ptr<QtHost> m_host;
  std::unique_ptr<Toy> m_toy;
  QPointer<SplashWindow> m_splash;
  QPointer<ToyWindow> m_toyWindow;
  QPointer<FarewellWindow> m_farewell;
  QPointer<KeyboardKeysWindow> m_keyboardKeys;
  QPointer<AboutWindow> m_about;
  QPointer<ListProblemsWindow> m_listProblems;
  bool m_switchedOff = false;
  bool m_ending = false;
  bool m_ended = false;
  QString m_endReason;  // why quit() was asked for, while a handler unwinds
};

}  // namespace tuvo::ui
