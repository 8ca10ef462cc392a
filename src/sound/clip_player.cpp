#include "sound/clip_player.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "sound/sound_output.h"

namespace tuvo::sound {
namespace {

// The clip name as it is spelled within a sounds folder: '/' for '\'.
QString RelativePath(QString toyPath) {
  toyPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (toyPath.startsWith(QLatin1String("sounds/"), Qt::CaseInsensitive)) toyPath.remove(0, 7);
  return toyPath;
}

// The clip name as a key of the clips found and made: RelativePath, lower case.
QString IndexKey(const QString& toyPath) { return RelativePath(toyPath).toLower(); }

QByteArray ReadWav(const QString& file) {
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? DecodeWav(in.readAll()) : QByteArray();
}

}  // namespace

ClipPlayer::ClipPlayer(QStringList soundFolders) : m_folders(std::move(soundFolders)) {}

ClipPlayer::~ClipPlayer() = default;

void ClipPlayer::start() {
  if (!m_output) m_output = std::make_unique<SoundOutput>();
  openFolders();
}

void ClipPlayer::openFolders() {
  if (m_opened) return;
  m_opened = true;
  for (const QString& path : m_folders) {
    const QDir root(path);
    if (!root.exists()) continue;
    auto folder = std::make_unique<Folder>();
    folder->path = path;
    folder->bank.open(root.filePath(QLatin1String(kClipBankName)));
    m_banks.push_back(std::move(folder));
  }
}

// The clip's file, looked up once: in each folder in turn, the first that
// has it winning.
const ClipPlayer::File& ClipPlayer::find(const QString& toyPath) {
  openFolders();
  const QString key = IndexKey(toyPath);
  auto it = m_found.find(key);
  if (it != m_found.end()) return *it;
  File file;
  const QStringList parts = RelativePath(toyPath).split(QLatin1Char('/'));
  // A name that could leave the folder, or names no file, is no clip.
  const bool plain = std::none_of(parts.begin(), parts.end(), [](const QString& part) {
    return part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
  });
  for (auto folder = m_banks.begin(); plain && file.path.isEmpty() && folder != m_banks.end(); ++folder) {
    file.path = findIn(**folder, parts);
    file.folder = folder->get();
  }
  if (file.path.isEmpty()) file.folder = nullptr;
  return *m_found.insert(key, file);
}

// The readable file under `folder` at `parts`, each part matched without
// regard to case: the name as given first, then the folder's listing. Empty
// if there is none.
QString ClipPlayer::findIn(Folder& folder, const QStringList& parts) {
  QString dir;  // found so far, relative to the folder
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const QString prefix = dir.isEmpty() ? QString() : dir + QLatin1Char('/');
    QString name = parts[i];
    QFileInfo info(QDir(folder.path).filePath(prefix + name));
    if (!(last ? info.isFile() : info.isDir())) {
      const QString listed = prefix.toLower();
      auto listing = folder.listings.find(listed);
      if (listing == folder.listings.end()) {
        QHash<QString, QString> names;
        QDirIterator it(QDir(folder.path).filePath(dir), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
          it.next();
          const QString entry = it.fileName();
          if (it.fileInfo().isDir() || entry.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive)) {
            names.insert(entry.toLower(), entry);
          }
        }
        listing = folder.listings.insert(listed, names);
      }
      name = listing->value(name.toLower());
      if (name.isEmpty()) return {};
      info.setFile(QDir(folder.path).filePath(prefix + name));
      if (!(last ? info.isFile() : info.isDir())) return {};
    }
    if (last) return info.isReadable() ? info.filePath() : QString();
    dir = prefix + name;
  }
  return {};
}

QString ClipPlayer::resolve(const QString& toyPath) { return find(toyPath).path; }

// The samples of the clip's file, read each time they are asked for (the
// program does not grow with every clip it says): from its folder's bank
// while the file is the one packed there, else from the file itself. Null if
// there is no such file or it is not a whole sound.
QByteArray ClipPlayer::load(const QString& key, const File& file) {
  if (file.path.isEmpty()) return {};
  const QFileInfo info(file.path);
  const QByteArray pcm = file.folder->bank.samples(
      key, info.size(), info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());
  return pcm.isNull() ? ReadWav(file.path) : pcm;
}

QByteArray ClipPlayer::alert() {
  if (m_alert.isNull()) m_alert = ReadWav(QStringLiteral(":/tuvo/alert.wav"));
  return m_alert;
}

void ClipPlayer::play(const QString& toyPath) {
  start();
  const QString key = IndexKey(toyPath);
  const auto made = m_clips.constFind(key);
  const QByteArray pcm = made != m_clips.cend() ? *made : load(key, find(toyPath));
  if (pcm.isEmpty()) m_lastFallback = toyPath;
  m_output->play(pcm.isEmpty() ? alert() : pcm);
}

bool ClipPlayer::hasClip(const QString& toyPath) {
  return m_clips.contains(IndexKey(toyPath)) || !find(toyPath).path.isEmpty();
}
void ClipPlayer::playAlert() {
  start();
  m_output->play(alert());
}

void ClipPlayer::stop() {
  if (m_output) m_output->play({});
}

void ClipPlayer::addClip(const QString& toyPath, QByteArray pcm) {
  m_clips.insert(IndexKey(toyPath), std::move(pcm));
}

}  // namespace tuvo::sound
