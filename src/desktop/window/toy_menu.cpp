#include "desktop/window/toy_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QShortcut>
#include <QWidget>
#include <QPair>
#include <algorithm>

namespace tuvo::desktop {

ToyMenu::ToyMenu(QWidget& window) : QMenu(&window), m_window(window) {
  setObjectName(QStringLiteral("toyMenu"));
  setTitle(tr("TUVO"));
  // The popup's own name, as the window system and a screen reader see it.
  setWindowTitle(tr("TUVO menu"));
  using Sequences = QList<QKeySequence>;
  add(Entry::OpenWordList, tr("&Open word list\u2026"), {QKeySequence(Qt::CTRL | Qt::Key_O)});
  // Its text names the list in use; the program keeps it up to date.
  add(Entry::BuiltInWords, tr("Use built-in &words"))->setEnabled(false);
  addSeparator();
  add(Entry::ReviewMissedWords, tr("&Review missed words"));
  add(Entry::Progress, tr("&Progress\u2026"));
  m_playerMenu = addMenu(tr("Pla&yer"));
  m_playerMenu->setObjectName(QStringLiteral("playerMenu"));
  add(Entry::JoinClass, tr("&Join a class\u2026"));
  addSeparator();
  add(Entry::ZoomIn, tr("Zoom &in"), Sequences{QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  add(Entry::ZoomOut, tr("Zoom o&ut"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
  add(Entry::ActualSize, tr("&Actual size"), {QKeySequence(Qt::CTRL | Qt::Key_0)});
  addSeparator();
  add(Entry::KeyboardKeys, tr("&Keyboard keys\u2026"), {QKeySequence(Qt::Key_F1)});
  add(Entry::About, tr("A&bout TUVO"));
  addSeparator();
  add(Entry::Quit, tr("&Quit"));

  // A right click on the face or on any key, which let the click pass to the window.
  m_window.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&m_window, &QWidget::customContextMenuRequested, this,
          [this](QPoint position) { openAt(m_window.mapToGlobal(position)); });
  // Shortcuts are matched before any key goes to a widget: the menu opens at
  // once, even while the toy holds its keys back.
  for (const QKeySequence& keys : openingKeys()) {
    connect(new QShortcut(keys, &m_window), &QShortcut::activated, this, &ToyMenu::openFromKeyboard);
  }
}

QAction* ToyMenu::add(Entry entry, const QString& text, const QList<QKeySequence>& shortcuts) {
  QAction* action = addAction(text);
  action->setShortcuts(shortcuts);
  // The entry's shortcut works on the toy window with the menu closed too.
  m_window.addAction(action);
  m_actions[static_cast<int>(entry)] = action;
  return action;
}

void ToyMenu::showPlayers(const QStringList& names, const QString& current) {
  m_playerMenu->clear();
  delete m_players;
  // One player at a time: the entries are radio buttons, and choosing the
  // checked one leaves it checked.
  m_players = new QActionGroup(this);
  m_players->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
  const auto addPlayer = [this, &current](const QString& text, const QString& name) {
    QAction* entry = m_playerMenu->addAction(text);
    entry->setCheckable(true);
    entry->setChecked(name.compare(current, Qt::CaseInsensitive) == 0);
    m_players->addAction(entry);
    connect(entry, &QAction::triggered, this, [this, name] { emit playerChosen(name); });
  };
  addPlayer(tr("(no name)"), QString());
  for (const QString& name : names) addPlayer(MenuText(name), name);
  m_playerMenu->addSeparator();
  connect(m_playerMenu->addAction(tr("&New player\u2026")), &QAction::triggered, this, &ToyMenu::newPlayerAsked);
  QAction* remove = m_playerMenu->addAction(tr("&Remove player\u2026"));
  remove->setEnabled(std::any_of(names.begin(), names.end(),
                                 [&current](const QString& name) { return name.compare(current, Qt::CaseInsensitive) != 0; }));
  connect(remove, &QAction::triggered, this, &ToyMenu::removePlayerAsked);
}

void ToyMenu::showClassLists(const QList<QPair<QString, QString>>& lists, const QString& current) {
  for (QAction* entry : m_classLists) {
    removeAction(entry);
    entry->deleteLater();
  }
  m_classLists.clear();
  // Below "Use built-in words", before the separator that follows it.
  const QList<QAction*> all = actions();
  const int at = all.indexOf(action(Entry::BuiltInWords));
  QAction* before = at >= 0 && at + 1 < all.size() ? all.at(at + 1) : nullptr;
  for (const auto& [id, name] : lists) {
    auto* entry = new QAction(tr("Class: %1").arg(MenuText(name)), this);
    entry->setCheckable(true);
    entry->setChecked(id == current);
    connect(entry, &QAction::triggered, this, [this, id = id] { emit classListChosen(id); });
    insertAction(before, entry);
    m_classLists << entry;
  }
}

QList<QKeySequence> ToyMenu::openingKeys() {
  return {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)};
}

void ToyMenu::openAt(QPoint globalPosition) {
  if (isVisible()) hide();
  popup(globalPosition);
}

void ToyMenu::openFromKeyboard() {
  const QWidget* focus = m_window.focusWidget();
  QPoint place;
  if (focus && focus != &m_window && focus->isVisible()) {
    place = focus->mapToGlobal(QPoint(0, focus->height()));
  } else {
    place = m_window.mapToGlobal(QPoint(m_window.width() / 4, m_window.height() / 4));
  }
  openAt(place);
  // A keyboard user starts on the first entry.
  if (QAction* first = actions().value(0)) setActiveAction(first);
}

QString MenuText(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }

}  // namespace tuvo::desktop
