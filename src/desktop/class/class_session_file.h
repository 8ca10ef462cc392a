#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "class/class_session.h"

// Where and how the desktop keeps a player's class session: one file a
// player in $XDG_CONFIG_HOME/tuvo/class (a folder only the user may enter),
// readable by the user alone, replaced whole or not at all.
namespace tuvo::desktop {

// The session file of the player whose record folder is `playerFolder`.
QString ClassSessionPath(const QString& playerFolder);

// The session in the file at `path`: none without a problem when there is no
// file; none with a one-line `problem` naming the file (and never the secret)
// when it cannot be read or is broken.
struct ClassSessionLoad {
  std::optional<classroom::Session> session;
  QString problem;
};
ClassSessionLoad LoadClassSession(const QString& path);

// Writes `session` to `path` atomically, mode 0600, its folder made (mode
// 0700) if need be. False, with a one-line `problem`, when it cannot be.
bool SaveClassSession(const QString& path, const classroom::Session& session, QString* problem);

// The class's lists as fetched last, kept beside the session (the same path
// ending in ".lists" instead of ".session") so that they are there while the
// server is away. Reading gives only the lists that pass CheckListDoc, and
// nothing for a missing or broken file; writing is atomic, mode 0600.
QString ClassListsPath(const QString& sessionPath);
std::vector<classroom::ListDoc> LoadClassLists(const QString& path);
bool SaveClassLists(const QString& path, const std::vector<classroom::ListDoc>& lists);

}  // namespace tuvo::desktop
