/*
 * Finds and plays voice clips, keeping one QSoundEffect per file. resolve builds, on first use, a
 * lower-case index of every file under the sound folders. play looks a clip name up in that index,
 * makes or reuses the file's effect and hands it to start, which stops the previous clip. The
 * alert tone stands in for a clip that is missing or whose effect reports an error.
 * startPreloading fills the effect cache a batch at a time from zero-delay timers.
 */
#include "ui/clip_player.h"

#include <QDir>
#include <QDirIterator>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace tuvo::ui {
namespace {

// The clip name as a key of the file index: '/' for '\', lower case.
QString IndexKey(QString toyPath) {
  toyPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // "sounds\words\APPLE.wav" becomes "words/apple.wav", the same form as the index keys that
  // buildIndex makes from paths relative to a folder.
  if (toyPath.startsWith(QLatin1String("sounds/"), Qt::CaseInsensitive)) toyPath.remove(0, 7);
  return toyPath.toLower();
}

}  // namespace

ClipPlayer::ClipPlayer(QStringList soundFolders, QObject* parent)
    : QObject(parent), m_folders(std::move(soundFolders)) {}

ClipPlayer::~ClipPlayer() = default;

void ClipPlayer::buildIndex() {
  // The index is built once, so files added to the folders later are not seen.
  if (m_indexed) return;
  m_indexed = true;
  for (const QString& folder : m_folders) {
    const QDir root(folder);
    if (!root.exists()) continue;
    QDirIterator it(folder, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      const QString key = root.relativeFilePath(file).toLower();
      if (!m_index.contains(key)) m_index.insert(key, file);  // first folder wins
    }
  }
}

QString ClipPlayer::resolve(const QString& toyPath) {
  buildIndex();
  return m_index.value(IndexKey(toyPath));
}

QSoundEffect* ClipPlayer::effectFor(const QString& file) {
  if (QSoundEffect* effect = m_effects.value(file)) return effect;
  auto* effect = new QSoundEffect(this);
  effect->setSource(QUrl::fromLocalFile(file));
  // A clip that turns out to be unplayable while it is the one asked for is
  // replaced by the alert tone.
  connect(effect, &QSoundEffect::statusChanged, this, [this, effect] {
    // The check on m_current keeps a clip that fails after it was stopped or replaced silent.
    if (effect->status() == QSoundEffect::Error && m_current == effect) playAlert();
  });
  m_effects.insert(file, effect);
  return effect;
}

bool ClipPlayer::audible() {
  // Without an output device every effect would only complain; stay silent.
  if (m_audible < 0) m_audible = QMediaDevices::audioOutputs().isEmpty() ? 0 : 1;
  return m_audible == 1;
}

void ClipPlayer::startPreloading(int batchSize) {
  if (!audible()) return;
  alertEffect();
  buildIndex();
  m_preloadQueue = m_index.values();
  m_preloadQueue.sort();
  // The first batch also waits for the event loop, so this call returns at once.
  QTimer::singleShot(0, this, [this, batchSize] { preloadBatch(batchSize); });
}

void ClipPlayer::preloadBatch(int batchSize) {
  for (int i = 0; i < batchSize && !m_preloadQueue.isEmpty(); ++i) effectFor(m_preloadQueue.takeFirst());
  if (m_preloadQueue.isEmpty()) return;
  QTimer::singleShot(0, this, [this, batchSize] { preloadBatch(batchSize); });
}

void ClipPlayer::start(QSoundEffect* effect) {
  if (m_current && m_current != effect) m_current->stop();
  m_current = effect;
  effect->play();  // restarts the effect if it is the one playing
}

QSoundEffect* ClipPlayer::alertEffect() {
  if (!m_alert) {
    m_alert = new QSoundEffect(this);
    m_alert->setSource(QUrl(QStringLiteral("qrc:/tuvo/alert.wav")));
  }
  return m_alert;
}

void ClipPlayer::playAlert() { start(alertEffect()); }

void ClipPlayer::play(const QString& toyPath) {
  const QString file = resolve(toyPath);
  // Recorded before the audible check, so a missing clip is noted even when there is no sound.
  if (file.isEmpty()) m_lastFallback = toyPath;
  if (!audible()) return;
  QSoundEffect* effect = file.isEmpty() ? nullptr : effectFor(file);
  if (!effect || effect->status() == QSoundEffect::Error) {
    playAlert();
    return;
  }
  start(effect);
}

void ClipPlayer::stop() {
  if (m_current) m_current->stop();
  // Clearing m_current also stops a later decoding error of the stopped clip from playing the
  // alert.
  m_current = nullptr;
}

}  // namespace tuvo::ui
