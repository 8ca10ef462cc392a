#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

#include "toy/word_list.h"
#include "speech/word_speaker.h"

namespace tuvo::sound {
class ClipPlayer;
}  // namespace tuvo::sound

namespace tuvo::desktop {


// The voices of a family's own words: hands the clip player a clip for each
// word of the list in use that has no built-in clip, made on the speaker's
// worker thread. Nothing is started (no thread, no voice) until a list is used.
class OwnWords : public QObject {
  Q_OBJECT
 public:
  OwnWords(sound::ClipPlayer& player, speech::WordSpeaker::Options options, QObject* parent = nullptr);
  ~OwnWords() override;

  // Starts making the clips of `words` that the player lacks, in list order;
  // words of an earlier list that are still queued are dropped.
  void use(const Vocabulary& words);

  // False while `toyPath` names an own word whose clip is not made yet (and
  // puts that word first in line); true for any other clip. A clip that is
  // made is handed to the player here, before play() looks for it.
  bool ready(const QString& toyPath);

  // The word clips of the list in use that the speaker makes.
  int ownClipCount() const { return static_cast<int>(m_words.size()); }

 signals:
  // The clip of `toyPath` is made, or could not be: ready() says yes now.
  void clipDone(const QString& toyPath);

 private:
  void heard(const QString& toyPath, bool spoken);

  sound::ClipPlayer& m_player;
  const speech::WordSpeaker::Options m_options;
  std::unique_ptr<speech::WordSpeaker> m_speaker;
  // The clip names of the list in use that the speaker makes -> the word.
  QHash<QString, std::string> m_words;
  // Clip names the player has been handed (or that could not be spoken).
  QHash<QString, bool> m_handed;
  bool m_failureTold = false;
};

}  // namespace tuvo::desktop
