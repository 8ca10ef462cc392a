#include "sound/clip_player.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "sound/voice_output.h"

namespace tuvo::ui {
namespace {

// The clip name as a key of the file index: '/' for '\', lower case.
QString IndexKey(QString toyPath) {
  toyPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (toyPath.startsWith(QLatin1String("sounds/"), Qt::CaseInsensitive)) toyPath.remove(0, 7);
  return toyPath.toLower();
}

QByteArray ReadWav(const QString& file) {
  QFile in(file);
  return in.open(QIODevice::ReadOnly) ? DecodeWav(in.readAll()) : QByteArray();
}

}  // namespace

ClipPlayer::ClipPlayer(QStringList soundFolders) : m_folders(std::move(soundFolders)) {}

ClipPlayer::~ClipPlayer() = default;

void ClipPlayer::start() {
  if (!m_output) m_output = std::make_unique<VoiceOutput>();
  buildIndex();
}

void ClipPlayer::buildIndex() {
  if (m_indexed) return;
  m_indexed = true;
  for (const QString& path : m_folders) {
    const QDir root(path);
    if (!root.exists()) continue;
    auto folder = std::make_unique<Folder>();
    folder->path = path;
    folder->bank.open(root.filePath(QLatin1String(kClipBankName)));
    QDirIterator it(path, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      const QString key = root.relativeFilePath(file).toLower();
      if (!m_index.contains(key)) m_index.insert(key, File{file, folder.get()});  // first folder wins
    }
    m_banks.push_back(std::move(folder));
  }
}

QString ClipPlayer::resolve(const QString& toyPath) {
  buildIndex();
  return m_index.value(IndexKey(toyPath)).path;
}

// The samples of the file at `key`, read each time they are asked for (the
// program does not grow with every clip it says): from its folder's bank
// while the file is the one packed there, else from the file itself. Null if
// there is no such file or it is not a sound.
QByteArray ClipPlayer::load(const QString& key) {
  const auto it = m_index.constFind(key);
  if (it == m_index.cend()) return {};
  const QFileInfo info(it->path);
  const QByteArray pcm = it->folder->bank.samples(
      key, info.size(), info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());
  return pcm.isNull() ? ReadWav(it->path) : pcm;
}

QByteArray ClipPlayer::alert() {
  if (m_alert.isNull()) m_alert = ReadWav(QStringLiteral(":/tuvo/alert.wav"));
  return m_alert;
}

void ClipPlayer::play(const QString& toyPath) {
  start();
  const QString key = IndexKey(toyPath);
  const auto made = m_clips.constFind(key);
  if (made == m_clips.cend() && !m_index.contains(key)) m_lastFallback = toyPath;
  const QByteArray pcm = made != m_clips.cend() ? *made : load(key);
  m_output->play(pcm.isEmpty() ? alert() : pcm);
}

bool ClipPlayer::hasClip(const QString& toyPath) {
  buildIndex();
  const QString key = IndexKey(toyPath);
  return m_clips.contains(key) || m_index.contains(key);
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

}  // namespace tuvo::ui
