/*
 * Removes a player by handing their folder to a Trash function, the desktop's trash unless another
 * is given, after checks that refuse the player without a name, the player playing now and names
 * with no real folder. Players are compared by the key records::CheckPlayerName gives, not by
 * their spelling. The dialog only lists players to offer and emits the name chosen; it removes
 * nothing itself.
 */
#include "desktop/players/player_removal.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "records/players.h"

namespace tuvo::desktop {
namespace {

// The key names are compared by ("" for a name no player may have).
std::string KeyOf(const QString& name) {
  // Two spellings of one player give the same key, so they compare equal.
  const records::NameCheck check = records::CheckPlayerName(name.toStdString());
  return check.name ? check.name->key : std::string();
}

}  // namespace

bool PlayerRemoval::MoveToDesktopTrash(const QString& path, QString* error) {
  QFile file(path);
  // On failure errorString may be empty; remove gives its own reason then.
  if (file.moveToTrash()) return true;
  if (error) *error = file.errorString();
  return false;
}

PlayerRemoval::PlayerRemoval(QString playersFolder, Trash trash)
    : m_playersFolder(std::move(playersFolder)), m_trash(std::move(trash)) {}

bool PlayerRemoval::remove(const QString& name, const QString& current, QString* problem) const {
  // Each refusal returns before the trash is called, so nothing changes.
  const auto refuse = [problem](const QString& why) {
    if (problem) *problem = why;
    return false;
  };
  // Checked before CheckPlayerName, which would refuse "" with a reason of its own.
  if (name.isEmpty()) return refuse(QObject::tr("The player without a name cannot be removed."));
  const records::NameCheck check = records::CheckPlayerName(name.toStdString());
  if (!check.name) return refuse(QString::fromStdString(check.problem));
  // By key, so "ana" cannot remove Ana while Ana plays; a current "" is the player without a name
  // and matches no named player.
  if (!current.isEmpty() && check.name->key == KeyOf(current)) {
    return refuse(QObject::tr("%1 is playing now and cannot be removed. Choose another player first.").arg(name));
  }
  const QString folder =
      QString::fromStdString(records::PlayerFolder(m_playersFolder.toStdString(), *check.name));
  const QFileInfo info(folder);
  // A symbolic link, a plain file or nothing at that place is refused as if no player had that
  // name.
  if (!info.isDir() || info.isSymLink()) return refuse(QObject::tr("There is no player called %1.").arg(name));
  QString error;
  // m_trash is the function given at construction.
  if (!m_trash(folder, &error)) {
    return refuse(QObject::tr("%1's folder could not be moved to the trash (%2), so the player is kept. "
                              "The folder is %3.")
                      .arg(QDir(folder).dirName(), error.isEmpty() ? QObject::tr("the desktop has no trash for it") : error,
                           QDir::toNativeSeparators(folder)));
  }
  return true;
}

RemovePlayerDialog::RemovePlayerDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("removePlayer"));
  setWindowTitle(tr("Remove player \u2013 TUVO"));
  // Non-modal, so the toy and its other windows stay usable while it is open.
  setWindowModality(Qt::NonModal);
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(tr("Which player do you want to remove? Their folder, with their record of play and "
                              "the word list they used, goes to the desktop's trash: restore it from there to "
                              "bring the player back."),
                           this);
  intro->setWordWrap(true);
  layout->addWidget(intro);
  m_choice = new QComboBox(this);
  m_choice->setObjectName(QStringLiteral("playerToRemove"));
  m_choice->setAccessibleName(tr("Player to remove"));
  intro->setBuddy(m_choice);
  layout->addWidget(m_choice);
  m_current = new QLabel(this);
  m_current->setObjectName(QStringLiteral("currentPlayer"));
  m_current->setTextFormat(Qt::PlainText);  // it quotes a player's name
  m_current->setWordWrap(true);
  layout->addWidget(m_current);
  auto* buttons = new QDialogButtonBox(this);
  m_remove = buttons->addButton(tr("&Move to Trash"), QDialogButtonBox::DestructiveRole);
  m_remove->setObjectName(QStringLiteral("moveToTrash"));
  QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
  // Return alone never removes anyone.
  m_remove->setAutoDefault(false);
  // Cancel is the default button, so Return cancels.
  cancel->setDefault(true);
  layout->addWidget(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_remove, &QPushButton::clicked, this, [this] {
    // Read before accept() closes the dialog; the signal goes out after it closes, and never with
    // an empty name.
    const QString name = m_choice->currentText();
    accept();
    if (!name.isEmpty()) emit removeChosen(name);
  });
}

void RemovePlayerDialog::offer(const QStringList& players, const QString& current) {
  // With the player without a name playing, the key stays empty and every player listed is
  // offered.
  const std::string currentKey = current.isEmpty() ? std::string() : KeyOf(current);
  m_choice->clear();
  for (const QString& name : players) {
    // Kept in the order given.
    if (currentKey.empty() || KeyOf(name) != currentKey) m_choice->addItem(name);
  }
  m_current->setText(current.isEmpty() ? tr("The player without a name, who is playing now, cannot be removed.")
                                       : tr("%1 is playing now and cannot be removed, nor can the player without a name.")
                                             .arg(current));
  // Nothing to remove when no player is left to offer.
  m_remove->setEnabled(m_choice->count() > 0);
  // Sized only while hidden, so an open dialog keeps the size it has when offered again.
  if (!isVisible()) {
    // As tall as the wrapped sentences need at a width that reads well.
    const int width = std::max(sizeHint().width(), fontMetrics().averageCharWidth() * 52);
    // Wrapped labels need their height for a given width; without that the size hint's height is
    // used.
    resize(width, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height());
  }
}

}  // namespace tuvo::desktop
