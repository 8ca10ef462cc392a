#include "desktop/program_menu.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>

#include "desktop/info_windows.h"
#include "desktop/list_in_use.h"
#include "desktop/player_choices.h"
#include "desktop/player_records.h"
#include "desktop/toy_menu.h"
#include "desktop/toy_window.h"

namespace tuvo::desktop {

ProgramMenu::ProgramMenu(ToyWindow& toy, PlayerChoices& choices, const ListInUse& list, const PlayerRecords& records,
                         SideWindows& windows)
    : QObject(&toy), m_toy(toy), m_choices(choices), m_list(list), m_records(records), m_windows(windows) {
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
  connect(menu.action(ToyMenu::Entry::ReviewMissedWords), &QAction::triggered, this, [this] {
    m_toy.inTurn([this] {
      QString why;
      if (!m_choices.startReview(&why)) m_windows.tell(why);
    });
  });
  connect(menu.action(ToyMenu::Entry::Progress), &QAction::triggered, this, [this] {
    QString why;
    if (QWidget* window = m_records.openProgress(&why)) {
      m_windows.showOwn(*window);
    } else {
      m_windows.tell(why);
    }
  });
  QAction* builtIn = menu.action(ToyMenu::Entry::BuiltInWords);
  connect(builtIn, &QAction::triggered, this, [this] { m_toy.inTurn([this] { m_choices.useBuiltInWords(); }); });
  const auto showList = [builtIn](const QString& listName) {
    const bool own = listName != QLatin1String(PlayerRecords::kBuiltInList);
    builtIn->setEnabled(own);
    builtIn->setText(own ? tr("Use built-in &words (now: %1)").arg(MenuText(listName)) : tr("Use built-in &words"));
  };
  connect(&m_list, &ListInUse::changed, builtIn, showList);
  showList(m_list.name());

  connect(menu.playerMenu(), &QMenu::aboutToShow, this, &ProgramMenu::fillPlayerMenu);
  connect(&menu, &ToyMenu::playerChosen, this, &ProgramMenu::choosePlayer);
  connect(&menu, &ToyMenu::newPlayerAsked, this, &ProgramMenu::askNewPlayer);
}

void ProgramMenu::fillPlayerMenu() {
  const QString current = m_records.playerName();
  QStringList names = m_records.players();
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
  auto* dialog = new QInputDialog(&m_toy, Qt::Dialog);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(tr("New player \u2013 TUVO"));
  dialog->setLabelText(tr("The new player's name:"));
  dialog->setWindowModality(Qt::NonModal);
  connect(dialog, &QInputDialog::textValueSelected, this, &ProgramMenu::choosePlayer);
  dialog->show();
}

}  // namespace tuvo::desktop
