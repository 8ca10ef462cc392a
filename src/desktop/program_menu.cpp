/*
 * Wires the program's own entries of the toy window's menu to the player's choices, records,
 * player removal and class pusher. Windows (keyboard keys, about, progress, dialogs) open at once,
 * while anything that changes the toy (review, built-in words, a player switch or removal, a class
 * list) is queued through the toy window's inTurn, so it runs in order with its input. A choice
 * that fails is told in a window beside the toy. The class entries are wired separately by
 * wireClass; with a null pusher the join entry stays greyed and no class signal is connected.
 */
#include "desktop/program_menu.h"

#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>

#include "class/class_data.h"
#include "class/class_session.h"
#include "desktop/class/class_pusher.h"
#include "desktop/dialogs/info_windows.h"
#include "desktop/lists/list_in_use.h"
#include "desktop/player_choices.h"
#include "desktop/players/player_records.h"
#include "desktop/window/toy_menu.h"
#include "desktop/window/toy_window.h"

namespace tuvo::desktop {

ProgramMenu::ProgramMenu(ToyWindow& toy, PlayerChoices& choices, const ListInUse& list, const PlayerRecords& records,
                         SideWindows& windows, PlayerRemoval removal)
    : QObject(&toy),
      m_toy(toy),
      m_choices(choices),
      m_list(list),
      m_records(records),
      m_windows(windows),
      m_removal(std::move(removal)) {
  const ToyMenu& menu = *m_toy.menu();
  connect(menu.action(ToyMenu::Entry::KeyboardKeys), &QAction::triggered, &m_windows, &SideWindows::showKeyboardKeys);
  connect(menu.action(ToyMenu::Entry::About), &QAction::triggered, &m_windows, &SideWindows::showAbout);
  // Quit ends the program as closing the toy's window does: at once, the
  // toy cut off in mid-sentence if need be, without the farewell (OFF and
  // Ctrl+Q say goodbye).
  connect(menu.action(ToyMenu::Entry::Quit), &QAction::triggered, this, &ProgramMenu::quitChosen);
  wireRecordEntries();
}

// The entries that come with the players' records.
void ProgramMenu::wireRecordEntries() {
  const ToyMenu& menu = *m_toy.menu();
  // startReview gives its reason in `why` when it cannot start, for example when there are too few
  // missed words, and that reason is told as it stands.
  connect(menu.action(ToyMenu::Entry::ReviewMissedWords), &QAction::triggered, this, [this] {
    m_toy.inTurn([this] {
      QString why;
      if (!m_choices.startReview(&why)) m_windows.tell(why);
    });
  });
  connect(menu.action(ToyMenu::Entry::Progress), &QAction::triggered, this, [this] {
    QString why;
    // A null window means the progress could not be opened; `why` then holds the reason.
    if (QWidget* window = m_records.openProgress(&why)) {
      m_windows.showOwn(*window);
    } else {
      m_windows.tell(why);
    }
  });
  QAction* builtIn = menu.action(ToyMenu::Entry::BuiltInWords);
  connect(builtIn, &QAction::triggered, this, [this] { m_toy.inTurn([this] { m_choices.useBuiltInWords(); }); });
  // The entry is greyed while the built-in list is in use; otherwise it names the list in use,
  // read from `m_list` rather than from `listName`.
  const auto showList = [this, builtIn](const QString& listName) {
    const bool own = listName != QLatin1String(PlayerRecords::kBuiltInList);
    builtIn->setEnabled(own);
    builtIn->setText(own ? tr("Use built-in &words (now: %1)").arg(MenuText(m_list.current().shown()))
                         : tr("Use built-in &words"));
  };
  connect(&m_list, &ListInUse::changed, builtIn, showList);
  // Run once now, so the entry is right before the first change is signalled.
  showList(m_list.name());

  connect(menu.playerMenu(), &QMenu::aboutToShow, this, &ProgramMenu::fillPlayerMenu);
  connect(&menu, &ToyMenu::playerChosen, this, &ProgramMenu::choosePlayer);
  connect(&menu, &ToyMenu::newPlayerAsked, this, &ProgramMenu::askNewPlayer);
  connect(&menu, &ToyMenu::removePlayerAsked, this, &ProgramMenu::askRemovePlayer);
}

void ProgramMenu::fillPlayerMenu() {
  const QString current = m_records.playerName();
  QStringList names = m_records.players();
  // A current player whose name is not yet among the stored players is put first, so it can still
  // be ticked; the match ignores case, so "Ana" and "ana" count as one.
  if (!current.isEmpty() && !names.contains(current, Qt::CaseInsensitive)) names.prepend(current);
  m_toy.menu()->showPlayers(names, current);
}

void ProgramMenu::choosePlayer(const QString& name) {
  m_toy.inTurn([this, name] {
    QString problem;
    if (!m_choices.switchPlayer(name, &problem)) m_windows.tell(problem);
  });
}

void ProgramMenu::askNewPlayer() {
  // Parented to the toy window, so it goes with it, and deleted when closed; only an accepted name
  // reaches choosePlayer.
  auto* dialog = new QInputDialog(&m_toy, Qt::Dialog);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(tr("New player \u2013 TUVO"));
  dialog->setLabelText(tr("The new player's name:"));
  dialog->setWindowModality(Qt::NonModal);
  connect(dialog, &QInputDialog::textValueSelected, this, &ProgramMenu::choosePlayer);
  dialog->show();
}

// One window at a time; asked again, it shows the players there are now.
void ProgramMenu::askRemovePlayer() {
  // The QPointer turns null once a closed dialog deletes itself, so a closed window is made anew,
  // while an open one is refilled and shown again.
  if (!m_removeDialog) {
    m_removeDialog = new RemovePlayerDialog(&m_toy);
    m_removeDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_removeDialog, &RemovePlayerDialog::removeChosen, this, &ProgramMenu::removePlayer);
  }
  m_removeDialog->offer(m_records.players(), m_records.playerName());
  m_windows.showOwn(*m_removeDialog);
}

void ProgramMenu::removePlayer(const QString& name) {
  m_toy.inTurn([this, name] {
    QString problem;
    // The current player's name is read when the turn comes, not when removal was asked, so a
    // player switch queued before it counts.
    if (!m_removal.remove(name, m_records.playerName(), &problem)) m_windows.tell(problem);
  });
}

void ProgramMenu::wireClass(ClassPusher* pusher) {
  m_class = pusher;
  const ToyMenu& menu = *m_toy.menu();
  QAction* join = menu.action(ToyMenu::Entry::JoinClass);
  join->setEnabled(pusher != nullptr);
  if (!pusher) {
    join->setToolTip(tr("Playing without a record: there is nothing to send to a class."));
    return;
  }
  connect(join, &QAction::triggered, this, &ProgramMenu::askJoin);
  connect(&menu, &ToyMenu::classListChosen, this, [this](const QString& id) {
    m_toy.inTurn([this, id] {
      if (!m_choices.useClassList(id)) m_windows.tell(tr("That class list is no longer there."));
    });
  });
  // Refilled both when the class's lists change and when the list in use changes, so the tick
  // follows the list in use.
  connect(pusher, &ClassPusher::listsChanged, this, &ProgramMenu::fillClassLists);
  connect(&m_list, &ListInUse::changed, this, &ProgramMenu::fillClassLists);
}

void ProgramMenu::fillClassLists() {
  QList<QPair<QString, QString>> lists;
  for (const ClassList& list : m_class->lists()) lists.append({list.id, list.name});
  const WordListChoice& current = m_list.current();
  // A class list's path is the class-list prefix followed by its id, so the id is what follows the
  // prefix; any other list gives an empty id, and no class list is ticked.
  const QString id = current.isClass() ? current.path.mid(static_cast<int>(classroom::kClassListPrefix.size())) : QString();
  m_toy.menu()->showClassLists(lists, id);
}

void ProgramMenu::askJoin() {
  auto* dialog = new QInputDialog(&m_toy, Qt::Dialog);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setObjectName(QStringLiteral("joinClassDialog"));
  dialog->setWindowTitle(tr("Join a class \u2013 TUVO"));
  dialog->setLabelText(tr("Paste the join link from the class's join card.\n"
                          "This player's words from now on are sent to the class's server."));
  // The link holds the player's secret: it is never shown.
  dialog->setTextEchoMode(QLineEdit::Password);
  dialog->setWindowModality(Qt::NonModal);
  connect(dialog, &QInputDialog::textValueSelected, this, &ProgramMenu::joinWith);
  dialog->show();
}

void ProgramMenu::joinWith(const QString& link) {
  // Without a pusher no record is kept, so a link is dropped without a word.
  if (!m_class) return;
  const std::string text = link.toStdString();
  const std::string problem = classroom::JoinLinkProblem(text);
  // An empty problem means the link is usable, and the parse below is then taken as succeeding;
  // the message says what is wrong without quoting the link.
  if (!problem.empty()) {
    m_windows.tell(tr("This link cannot be used to join a class: %1.").arg(QString::fromStdString(problem)));
    return;
  }
  m_class->join(*classroom::ParseJoinLink(classroom::TrimmedLink(text)));
}

}  // namespace tuvo::desktop
