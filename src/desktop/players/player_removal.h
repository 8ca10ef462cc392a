#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace tuvo::desktop {

// Takes a player away by moving their folder (their record and the list they
// used last) to the desktop's trash, from where it can be restored. A folder
// is never deleted outright: where the trash refuses it, it stays as it was.
class PlayerRemoval {
 public:
  // Moves the file or folder at `path` to a trash; false, with why in
  // `error`, where it cannot.
  using Trash = std::function<bool(const QString& path, QString* error)>;
  // The desktop's trash (the freedesktop.org trash, through QFile::moveToTrash).
  static bool MoveToDesktopTrash(const QString& path, QString* error);

  // Players' folders under `playersFolder`; `trash` is where they go.
  explicit PlayerRemoval(QString playersFolder, Trash trash = &PlayerRemoval::MoveToDesktopTrash);

  // Removes the player called `name` unless they are `current` (the player
  // playing now; "" for the player without a name), who stays, as does the
  // player without a name. False, with a sentence for the parent in
  // `problem`, when the player cannot be removed; nothing changes then.
  bool remove(const QString& name, const QString& current, QString* problem) const;

 private:
  QString m_playersFolder;
  Trash m_trash;
};

// "Remove player…": asks, once, which player's folder goes to the trash. The
// player playing now is not offered (the window says why), nor the player
// without a name. Shown, never run: the toy goes on meanwhile.
class RemovePlayerDialog : public QDialog {
  Q_OBJECT
 public:
  explicit RemovePlayerDialog(QWidget* parent = nullptr);

  // Offers `players` but `current` (compared as names are, whatever the case).
  void offer(const QStringList& players, const QString& current);

  QComboBox* choice() const { return m_choice; }
  QPushButton* removeButton() const { return m_remove; }

 signals:
  // The parent chose to move `name`'s folder to the trash.
  void removeChosen(const QString& name);

 private:
  QComboBox* m_choice = nullptr;
  QLabel* m_current = nullptr;
  QPushButton* m_remove = nullptr;
};

}  // namespace tuvo::desktop
