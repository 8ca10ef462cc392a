#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "sound/clip_bank.h"

namespace tuvo::sound {

class SoundOutput;

// Plays the toy's voice clips, one at a time, through one stream to the sound
// server. A clip is named as the toy names it ("sounds\words\APPLE.wav"); the
// name is matched against the files under the search folders with '/' for
// '\' and without regard to letter case, the first folder that has it
// winning. Only the clips asked for are looked up, each once: no folder is
// walked whole, and a folder's listing is read only when a name is not
// there in the case the toy spells it. A folder's packed bank supplies the
// samples of every file that has not changed since it was packed; any other
// file is read itself. A clip is read as it starts and let go once the next
// has cut it off. Starting a clip cuts off the one playing. A clip that
// cannot be found or read, or whose file was cut short, plays the alert tone
// instead. Nothing here ever waits for a sound, and without a sound server
// everything is silent.
class ClipPlayer {
 public:
  static constexpr int kSampleRate = kClipSampleRate;

  // `soundFolders` are the "sounds" folders themselves, in search order (the
  // program's are SoundFolders() of data_folders.h). Nothing is opened yet.
  explicit ClipPlayer(QStringList soundFolders);
  ~ClipPlayer();
  ClipPlayer(const ClipPlayer&) = delete;
  ClipPlayer& operator=(const ClipPlayer&) = delete;

  // Connects to the sound server (in the background) and opens the folders' banks;
  // the first play() does it if nothing has before.
  void start();

  // The file a clip name stands for, or an empty string.
  QString resolve(const QString& toyPath);
  // True if the clip has samples to play: made at run time, or a file.
  bool hasClip(const QString& toyPath);

  // Starts the clip, cutting off the one playing.
  void play(const QString& toyPath);
  // Plays the alert tone, cutting off the clip playing.
  void playAlert();
  // Stops whatever plays; nothing plays afterwards until the next play().
  void stop();

  // Makes `pcm` (signed 16-bit little-endian mono samples at kSampleRate)
  // the clip of that name, in place of any file or earlier clip of it. Like
  // everything here, to be called on the thread that made the player.
  void addClip(const QString& toyPath, QByteArray pcm);

  // The name of the last clip the alert tone stood in for: no file, or one
  // that is not a whole sound.
  QString lastFallback() const { return m_lastFallback; }

 private:
  struct Folder {
    QString path;
    ClipBank bank;
    // Directory (its path within the folder, lower case) -> its entries that
    // can lead to a clip (folders and *.wav files): lower-case name -> name.
    QHash<QString, QHash<QString, QString>> listings;
  };
  struct File {
    QString path;  // empty: no such clip
    Folder* folder = nullptr;
  };
  void openFolders();
  const File& find(const QString& toyPath);
  QString findIn(Folder& folder, const QStringList& parts);
  QByteArray load(const QString& key, const File& file);
  QByteArray alert();

  QStringList m_folders;
  bool m_opened = false;
  std::vector<std::unique_ptr<Folder>> m_banks;  // one per existing folder
  QHash<QString, File> m_found;       // lower-case relative path -> file, or none
  QHash<QString, QByteArray> m_clips;  // lower-case relative path -> samples made at run time
  QByteArray m_alert;
  QString m_lastFallback;
  std::unique_ptr<SoundOutput> m_output;
};

}  // namespace tuvo::sound
