#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QSoundEffect;

namespace tuvo::ui {

// Plays the toy's voice clips. A clip is named as the toy names it
// ("sounds\words\APPLE.wav"); the name is matched against the files under the
// search folders with '/' for '\' and without regard to letter case, the first
// folder that has it winning. One sound effect per file, kept loaded; starting
// a clip stops the one playing. A clip that cannot be found or decoded plays
// the alert tone instead. Nothing here ever waits for a sound.
class ClipPlayer : public QObject {
  Q_OBJECT
 public:
  // `soundFolders` are the "sounds" folders themselves, in search order (the
  // program's are SoundFolders() of data_folders.h).
  explicit ClipPlayer(QStringList soundFolders, QObject* parent = nullptr);
  ~ClipPlayer() override;

  // The file a clip name stands for, or an empty string.
  QString resolve(const QString& toyPath);

  // Loads every clip file in small batches from the event loop, so that the
  // windows stay responsive; returns at once.
  void startPreloading(int batchSize = 12);

  // Starts the clip, cutting off the one playing.
  void play(const QString& toyPath);
  // Stops whatever plays; nothing plays afterwards until the next play().
  void stop();

  // False when the system has no audio output: then nothing is loaded or
  // played, and the toy goes on in silence.
  bool audible();

  // The name of the last clip that no file was found for.
  QString lastFallback() const { return m_lastFallback; }

 private:
  void buildIndex();
  QSoundEffect* effectFor(const QString& file);
  void preloadBatch(int batchSize);
  QSoundEffect* alertEffect();
  void playAlert();
  void start(QSoundEffect* effect);

  QStringList m_folders;
  bool m_indexed = false;
  QHash<QString, QString> m_index;          // lower-case relative path -> file
  QStringList m_preloadQueue;
  QHash<QString, QSoundEffect*> m_effects;  // file -> its effect
  QSoundEffect* m_alert = nullptr;
  QPointer<QSoundEffect> m_current;
  QString m_lastFallback;
  int m_audible = -1;  // unknown until first asked
};

}  // namespace tuvo::ui
