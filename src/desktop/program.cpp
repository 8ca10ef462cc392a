#include "desktop/program.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <functional>

#include "toy/toy.h"
#include "art/artwork.h"
#include "sound/clip_player.h"
#include "desktop/class/class_pusher.h"
#include "desktop/dialogs/splash_and_farewell.h"
#include "desktop/input/held_keys.h"
#include "desktop/dialogs/info_windows.h"
#include "desktop/input/input_gate.h"
#include "desktop/lists/list_in_use.h"
#include "desktop/lists/own_words.h"
#include "desktop/player_choices.h"
#include "desktop/players/player_records.h"
#include "desktop/program_menu.h"
#include "desktop/qt_host.h"
#include "desktop/window/toy_window.h"
#include "desktop/base/trace.h"
#include "speech/engine_path.h"

namespace tuvo::desktop {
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

void Program::setWordList(Vocabulary words, const QString& path, const QStringList& warnings) {
  m_startList = WordListChoice::File(std::move(words), path);
  m_startListWarnings = warnings;
}

bool Program::setReviewRound(QString* why) {
  std::optional<Vocabulary> words = m_records->reviewList(why);
  if (!words) return false;
  m_startList = WordListChoice::Review(std::move(*words));
  return true;
}

Program::~Program() {
  // The class's thread first: it calls back into the windows.
  m_class.reset();
  delete m_toyWindow.data();
  delete m_splash.data();
  delete m_farewell.data();
  m_toy.reset();
  m_host.reset();
  m_gate.reset();
}

void Program::start() {
  InstallFontSubstitutes();
  // A held key then comes as presses and one release: nothing in the program
  // (a key zone's Space, which acts on the release, least of all) mistakes a
  // repeat for a new press.
  UseDetectableAutoRepeat();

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
  QApplication::setWindowIcon(art::AppIcon());
  m_player = std::make_unique<sound::ClipPlayer>(m_soundFolders);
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
  m_sideWindows = new SideWindows(*m_toyWindow);
  m_list = new ListInUse(*m_toy, *m_ownWords, *m_records, m_toyWindow);
  m_choices = new PlayerChoices(*m_toy, *m_list, *m_records, *m_sideWindows, m_toyWindow);
  connect(m_choices, &PlayerChoices::wordListProblem, this, &Program::wordListProblem);
  connect(m_toyWindow, &ToyWindow::wordListDropped, m_choices, &PlayerChoices::useDroppedList);
  // Nothing a parent must know goes to the terminal alone: a list taken with
  // warnings (PlayerChoices), and the record's troubles, are said beside the toy too.
  connect(m_records.get(), &PlayerRecords::recordNotice, m_sideWindows, &SideWindows::tellInPassing);
  auto* menu = new ProgramMenu(*m_toyWindow, *m_choices, *m_list, *m_records, *m_sideWindows,
                               PlayerRemoval(QString::fromStdString(records::PlayersFolder())));
  connect(menu, &ProgramMenu::quitChosen, this, [this] { quit(QStringLiteral("Quit chosen in the menu")); });
  startClass(*menu);
  // After the menu, which shows the list in use and tells a remembered list's
  // trouble. A list the program was started with is the player's from now on.
  if (m_startList) {
    m_list->use(*m_startList, ListInUse::Remember::Yes);
    m_sideWindows->tellListWarnings(m_startList->path, m_startListWarnings);
  } else {
    m_choices->useRememberedList();
  }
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
  Trace(trace::End(reason.toStdString()));
  m_ending = true;
  if (m_host) m_host->shutDown();
  if (m_player) m_player->stop();
  hideToyWindows();
  for (QWidget* window : {static_cast<QWidget*>(m_splash.data()), static_cast<QWidget*>(m_farewell.data())}) {
    if (window) window->hide();
  }
  emit finished(0);
}

void Program::startClass(ProgramMenu& menu) {
  if (!m_records->keeps()) {
    if (m_startJoin) std::fputs("tuvo: --join: no record is kept (--no-record), so there is nothing to send to a class\n", stderr);
    menu.wireClass(nullptr);
    return;
  }
  m_class = std::make_unique<ClassPusher>();
  ClassPusher* pusher = m_class.get();
  m_choices->setClassPusher(pusher);
  menu.wireClass(pusher);
  connect(m_records.get(), &PlayerRecords::wordRecorded, pusher, &ClassPusher::wordJudged);
  connect(m_records.get(), &PlayerRecords::playerChanged, pusher,
          [this, pusher] { pusher->setPlayer(m_records->folder(), m_records->recordPath()); });
  connect(pusher, &ClassPusher::statusChanged, m_sideWindows, &SideWindows::setClassStatus);
  connect(pusher, &ClassPusher::problem, m_sideWindows, [this](const QString& message) {
    std::fprintf(stderr, "tuvo: %s\n", qUtf8Printable(message));
    if (m_sideWindows) m_sideWindows->tellInPassing(message.left(1).toUpper() + message.mid(1) + QLatin1Char('.'));
  });
  connect(pusher, &ClassPusher::notice, m_sideWindows, [this](const QString& sentence) {
    std::fprintf(stderr, "tuvo: %s\n", qUtf8Printable(sentence));
    if (m_sideWindows) m_sideWindows->tellInPassing(sentence);
  });
  connect(pusher, &ClassPusher::joined, m_sideWindows, [this](const QString& problem, bool again) {
    const QString message =
        !problem.isEmpty() ? QStringLiteral("the class could not be joined: ") + problem
        : again ? QStringLiteral("this player's new class card is in use: the words kept here meanwhile, and those they play from now on, are sent to the class's server")
                : QStringLiteral("this player is in the class now: the words they play from now on are sent to the class's server");
    std::fprintf(stderr, "tuvo: %s\n", qUtf8Printable(message));
    if (m_sideWindows) m_sideWindows->tellInPassing(message.left(1).toUpper() + message.mid(1) + QLatin1Char('.'));
  });
  // A list change waits its turn among the toy's input, as one from the menu does.
  connect(pusher, &ClassPusher::listsChanged, this, [this](bool useNewest) {
    if (!m_toyWindow) return;
    m_toyWindow->inTurn([this, useNewest] {
      if (m_choices) m_choices->takeClassLists(useNewest);
    });
  });
  pusher->setPlayer(m_records->folder(), m_records->recordPath(), m_startJoin);
}

}  // namespace tuvo::desktop
