#include "desktop/program.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <functional>

#include "app/toy.h"
#include "art/artwork.h"
#include "sound/clip_player.h"
#include "desktop/dialogs.h"
#include "desktop/info_windows.h"
#include "desktop/own_words.h"
#include "speech/engine_path.h"
#include "desktop/input_gate.h"
#include "desktop/player_records.h"
#include "desktop/qt_host.h"
#include "desktop/toy_menu.h"
#include "desktop/toy_window.h"
#include "desktop/trace.h"

namespace tuvo::ui {
namespace {

// Runs `then` from the event loop, while `context` lives, once `window` has
// been exposed, that is after its first picture is on screen.
class AfterFirstPaint : public QObject {
 public:
  AfterFirstPaint(QWindow* window, QObject* context, std::function<void()> then)
      : QObject(window), m_context(context), m_then(std::move(then)) {
    window->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, m_context, std::move(m_then));
      deleteLater();
    }
    return false;
  }

 private:
  QObject* m_context;
  std::function<void()> m_then;
};

}  // namespace

Program::Program(QStringList soundFolders, QObject* parent)
    : QObject(parent),
      m_soundFolders(std::move(soundFolders)),
      m_records(std::make_unique<PlayerRecords>(QString::fromStdString(records::PlayersFolder()), std::nullopt, false)) {}

void Program::setPlayer(std::optional<records::PlayerName> player, bool keep) {
  m_records = std::make_unique<PlayerRecords>(QString::fromStdString(records::PlayersFolder()), std::move(player), keep);
}

void Program::setWordList(Vocabulary words, const QString& path) {
  m_startWords = std::move(words);
  m_startPath = QFileInfo(path).absoluteFilePath();
  m_startListName = QFileInfo(path).fileName();
}

bool Program::setReviewRound(QString* why) {
  std::optional<Vocabulary> words = m_records->reviewList(why);
  if (!words) return false;
  m_startWords = std::move(words);
  m_startPath.clear();
  m_startListName = QString::fromLatin1(PlayerRecords::kReviewList);
  return true;
}

Program::~Program() {
  delete m_toyWindow.data();
  delete m_splash.data();
  delete m_farewell.data();
  m_toy.reset();
  m_host.reset();
  m_gate.reset();
}

void Program::start() {
  InstallFontSubstitutes();

  // The splash goes up before anything else is made.
  m_splash = new SplashWindow;
  connect(m_splash, &SplashWindow::dismissed, this, &Program::showToy);
  m_splash->showCentred();

  // The toy is made once the splash is on screen, and the sound server
  // reached; a dismissal that comes first makes the toy itself, and the first
  // clip reaches the server if the splash never shows.
  QWindow* window = m_splash->windowHandle();
  if (!window) {
    makeToy();
    return;
  }
  new AfterFirstPaint(window, this, [this] {
    makeToy();
    if (m_player) m_player->start();
  });
}

void Program::makeToy() {
  if (m_player || m_ending) return;
  QApplication::setWindowIcon(AppIcon());
  m_player = std::make_unique<ClipPlayer>(m_soundFolders);
  m_ownWords = std::make_unique<OwnWords>(
      *m_player, speech::WordSpeaker::Options{
                     speech::EnginePath(QCoreApplication::applicationDirPath().toStdString()),
                     speech::WordSpeaker::DefaultCacheDir()});
  m_gate = std::make_unique<InputGate>();
  m_toyWindow = new ToyWindow(*m_gate);
  m_host = std::make_unique<QtHost>(*m_player, *m_ownWords, *m_toyWindow->display(), *m_gate, *m_records);
  connect(m_host.get(), &QtHost::switchOffRequested, this, &Program::switchOff);
  m_toy = std::make_unique<Toy>(*m_host);
  m_toyWindow->setToy(m_toy.get());
  m_toy->Load();
  m_toyWindow->applyOutline();
  m_toyWindow->restoreView();
  connect(m_toyWindow, &ToyWindow::clicksFinished, this, &Program::releaseToyWhenIdle);
  connect(m_toyWindow, &ToyWindow::closeRequested, this, [this] { quit(QStringLiteral("window closed")); });
  connect(m_toyWindow, &ToyWindow::wordListDropped, this, &Program::useDroppedList);
  wireMenu();
  // After the menu, which shows the list in use and tells a remembered list's trouble.
  if (m_startWords) {
    const bool review = m_startPath.isEmpty();
    useList(*m_startWords, m_startListName, m_startPath, !review);
  } else {
    useRememberedList();
  }
}

// The menu's entries that are the program's: the windows and Quit act at
// once; the zoom and the word list are the toy window's own.
void Program::wireMenu() {
  const ToyMenu& menu = *m_toyWindow->menu();
  connect(menu.action(ToyMenu::Entry::KeyboardKeys), &QAction::triggered, this, &Program::showKeyboardKeys);
  connect(menu.action(ToyMenu::Entry::About), &QAction::triggered, this, &Program::showAbout);
  // Quit ends the program as closing the toy's window does: at once, the
  // toy cut off in mid-sentence if need be, without the farewell (OFF and
  // Ctrl+Q say goodbye).
  connect(menu.action(ToyMenu::Entry::Quit), &QAction::triggered, this, [this] { quit(QStringLiteral("Quit chosen in the menu")); });
  wireRecordEntries();
}

// The entries that come with the players' records, wired here and nowhere
// else. The review round, a list change and a player switch act on the toy,
// so they run in its turn, as keys do; "Progress…" opens its window at once.
void Program::wireRecordEntries() {
  const ToyMenu& menu = *m_toyWindow->menu();
  connect(menu.action(ToyMenu::Entry::ReviewMissedWords), &QAction::triggered, this, [this] {
    m_toyWindow->inTurn([this] {
      QString why;
      if (!startReview(&why)) tell(why);
    });
  });
  connect(menu.action(ToyMenu::Entry::Progress), &QAction::triggered, this, [this] {
    QString why;
    if (!openProgress(&why)) tell(why);
  });
  QAction* builtIn = menu.action(ToyMenu::Entry::BuiltInWords);
  connect(builtIn, &QAction::triggered, this, [this] { m_toyWindow->inTurn([this] { useBuiltInWords(); }); });
  const auto showList = [builtIn](const QString& listName) {
    const bool own = listName != QLatin1String(PlayerRecords::kBuiltInList);
    builtIn->setEnabled(own);
    builtIn->setText(own ? tr("Use built-in &words (now: %1)").arg(MenuText(listName)) : tr("Use built-in &words"));
  };
  connect(this, &Program::listChanged, builtIn, showList);
  showList(listInUse());
  connect(this, &Program::wordListProblem, this, &Program::tell);

  QMenu* playerMenu = menu.playerMenu();
  connect(playerMenu, &QMenu::aboutToShow, this, [this, playerMenu] {
    playerMenu->clear();
    const QString current = currentPlayer();
    QStringList names = players();
    if (!current.isEmpty() && !names.contains(current, Qt::CaseInsensitive)) names.prepend(current);
    QAction* unnamed = playerMenu->addAction(tr("(no name)"));
    unnamed->setCheckable(true);
    unnamed->setChecked(current.isEmpty());
    connect(unnamed, &QAction::triggered, this, [this] { choosePlayer(QString()); });
    for (const QString& name : names) {
      QAction* entry = playerMenu->addAction(MenuText(name));
      entry->setCheckable(true);
      entry->setChecked(name.compare(current, Qt::CaseInsensitive) == 0);
      connect(entry, &QAction::triggered, this, [this, name] { choosePlayer(name); });
    }
    playerMenu->addSeparator();
    connect(playerMenu->addAction(tr("&New player\u2026")), &QAction::triggered, this, &Program::askNewPlayer);
  });
}

// A player switch waits its turn among the toy's input.
void Program::choosePlayer(const QString& name) {
  m_toyWindow->inTurn([this, name] {
    QString problem;
    if (!switchPlayer(name, &problem)) tell(problem);
  });
}

// Asks for a new player's name in a window that does not stop the toy.
void Program::askNewPlayer() {
  auto* dialog = new QInputDialog(m_toyWindow, Qt::Dialog);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(tr("New player \u2013 TUVO"));
  dialog->setLabelText(tr("The new player's name:"));
  dialog->setWindowModality(Qt::NonModal);
  connect(dialog, &QInputDialog::textValueSelected, this, &Program::choosePlayer);
  dialog->show();
}

// Says `message` in a small window that does not stop the toy.
void Program::tell(const QString& message) {
  if (!m_toyWindow || message.isEmpty()) return;
  auto* box = new QMessageBox(QMessageBox::Information, tr("TUVO"), message, QMessageBox::Ok, m_toyWindow);
  box->setTextFormat(Qt::PlainText);  // it quotes file names and players' names as they are
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  box->show();
}

void Program::showKeyboardKeys() {
  if (!m_toyWindow) return;
  if (!m_keyboardKeys) m_keyboardKeys = new KeyboardKeysWindow(KeyboardRows(), m_toyWindow);
  m_keyboardKeys->showBeside(m_toyWindow);
}

void Program::showAbout() {
  if (!m_toyWindow) return;
  if (!m_about) m_about = new AboutWindow(m_toyWindow);
  m_about->showBeside(m_toyWindow);
}

void Program::quit(const QString& reason) {
  // The toy stops talking at once: every wait returns and nothing more is
  // played or painted; the program ends when no handler is on the stack.
  if (!m_ending) m_endReason = reason;
  m_ending = true;
  if (m_host) m_host->shutDown();
  if (m_player) m_player->stop();
  if (!m_toyWindow || m_toyWindow->clickDepth() == 0) end(m_endReason);
}

// A list that cannot be used changes nothing: the toy beeps, and the lines
// OpenWordList told on standard error (as with --words) show in a window of
// their own too, for whoever started the toy from the desktop's menu.
void Program::useDroppedList(const LoadedWordList& list, const QString& path) {
  if (!m_toy || m_switchedOff) return;
  if (list.words) {
    useList(*list.words, QFileInfo(path).fileName(), QFileInfo(path).absoluteFilePath(), true);
    if (m_listProblems) m_listProblems->hide();
    return;
  }
  if (!m_listProblems) m_listProblems = new ListProblemsWindow(m_toyWindow);
  m_listProblems->setProblems(list.problems + list.warnings);
  m_listProblems->showBeside(m_toyWindow);
  m_toy->RefuseWords();
}

void Program::showToy() {
  makeToy();
  if (m_toyWindow && !m_switchedOff) m_toyWindow->showToy();
  if (m_splash) {
    m_splash->hide();
    m_splash->deleteLater();
  }
}

// Runs inside OFF's handler: nothing that the handler still uses is destroyed
// here; the toy and its window go once the outermost click has returned.
void Program::switchOff() {
  if (m_switchedOff) return;
  m_switchedOff = true;
  m_farewell = new FarewellWindow;
  connect(m_farewell, &FarewellWindow::finished, this, [this] { end(QStringLiteral("farewell closed")); });
  m_farewell->showCentred();
  hideToyWindows();
}

void Program::hideToyWindows() {
  if (!m_toyWindow) return;
  // The small windows and the file dialog belong to the toy window, and go
  // with it.
  for (QWidget* window : m_toyWindow->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (window->isWindow()) window->hide();
  }
  m_toyWindow->hide();
}

void Program::releaseToyWhenIdle() {
  if (m_ending) {
    end(m_endReason);
    return;
  }
  if (!m_switchedOff || !m_toyWindow) return;
  m_toyWindow->setToy(nullptr);
  m_toyWindow->deleteLater();
  QTimer::singleShot(0, this, [this] {
    m_toy.reset();
    m_host.reset();
  });
}

void Program::end(const QString& reason) {
  if (m_ended) return;
  m_ended = true;
  qCDebug(lcProgram).noquote() << "end:" << reason;
  m_ending = true;
  if (m_host) m_host->shutDown();
  if (m_player) m_player->stop();
  hideToyWindows();
  for (QWidget* window : {static_cast<QWidget*>(m_splash.data()), static_cast<QWidget*>(m_farewell.data())}) {
    if (window) window->hide();
  }
  emit finished(0);
}

void Program::useList(const Vocabulary& words, const QString& listName, const QString& path, bool remember) {
  m_ownWords->use(words);
  m_toy->UseWords(words);
  m_records->setListName(listName);
  if (remember) m_records->rememberList(path);
  emit listChanged(listName);
}

void Program::useRememberedList() {
  const QString path = m_records->rememberedList();
  if (path.isEmpty()) return;
  if (const LoadedWordList list = OpenWordList(path); list.words) {
    useList(*list.words, QFileInfo(path).fileName(), path, false);
    return;
  }
  // Its problems are on standard error already; the player starts afresh.
  const QString who = m_records->playerName().isEmpty() ? QStringLiteral("the last time") : QStringLiteral("by ") + m_records->playerName();
  const QString message = QStringLiteral("the word list used %1 (%2) cannot be used any more; the toy plays its own words").arg(who, path);
  std::fprintf(stderr, "tuvo: %s\n", qUtf8Printable(message));
  emit wordListProblem(message);
  m_records->rememberList(QString());
  m_records->setListName(QString::fromLatin1(PlayerRecords::kBuiltInList));
}

QStringList Program::players() const { return m_records->players(); }

QString Program::currentPlayer() const { return m_records->playerName(); }

bool Program::switchPlayer(const QString& name, QString* problem) {
  if (!m_records->switchPlayer(name, problem)) return false;
  if (m_toy && !m_switchedOff) {
    // The new player's own list, or the built-in words.
    useList(Vocabulary(), QString::fromLatin1(PlayerRecords::kBuiltInList), QString(), false);
    useRememberedList();
  }
  emit playerChanged(m_records->playerName());
  return true;
}

bool Program::startReview(QString* why) {
  if (!m_toy || m_switchedOff) return false;
  const std::optional<Vocabulary> words = m_records->reviewList(why);
  if (!words) return false;
  useList(*words, QString::fromLatin1(PlayerRecords::kReviewList), QString(), false);
  return true;
}

bool Program::openProgress(QString* why) {
  QWidget* window = m_records->openProgress(why);
  if (!window) return false;
  // A window of the toy's, as the program's other windows are: the desktop
  // keeps it with the toy, and a tiling compositor floats it beside the toy
  // rather than giving it the screen.
  if (m_toyWindow) window->setParent(m_toyWindow, Qt::Window);
  ShowBeside(*window, m_toyWindow);
  return true;
}

QString Program::listInUse() const { return m_records->listName(); }

void Program::useBuiltInWords() {
  if (!m_toy || m_switchedOff) return;
  useList(Vocabulary(), QString::fromLatin1(PlayerRecords::kBuiltInList), QString(), true);
}

}  // namespace tuvo::ui
