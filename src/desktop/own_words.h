#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "app/word_list.h"
#include "speech/word_speaker.h"
#include "desktop/input_gate.h"

namespace tuvo::ui {

class ClipPlayer;

// A word list file read from disk and checked.
struct LoadedWordList {
  // Set when the list can be used; then `problems` is empty.
  std::optional<Vocabulary> words;
  // "FILE:LINE: what is wrong", or "FILE: ..." when the file cannot be read.
  QStringList problems;
  // What is taken but worth knowing ("FILE:LINE: warning: ...").
  QStringList warnings;
};

// Reads the word list file at `path` (named in messages as given) and checks
// it. Reads no more than the largest list allowed, and a byte; needs no
// application object.
LoadedWordList LoadWordListFile(const QString& path);

// The one way a word list file comes into use, from --words, a drop or the
// menu: reads and checks the file, tells its problems and warnings on
// standard error, one line each and once, and returns what it read: the list
// to use, or no words when the list must be refused, with the lines it told.
LoadedWordList OpenWordList(const QString& path);

// A word list dropped on the toy window or chosen from its menu, opened then
// (OpenWordList). The window gets it in its turn among the toy's input: held
// while the toy speaks, as a click is, and delivered in the order made.
class WordListDropEvent : public ToyInputEvent {
 public:
  WordListDropEvent(QString path, LoadedWordList list) : m_path(std::move(path)), m_list(std::move(list)) {}
  // The file, as the drop or the menu named it.
  const QString& path() const { return m_path; }
  const LoadedWordList& list() const { return m_list; }
  QEvent* clone() const override { return new WordListDropEvent(*this); }

 private:
  QString m_path;
  LoadedWordList m_list;
};

// The voices of a family's own words: hands the clip player a clip for each
// word of the list in use that has no built-in clip, made on the speaker's
// worker thread. Nothing is started (no thread, no voice) until a list is used.
class OwnWords : public QObject {
  Q_OBJECT
 public:
  OwnWords(ClipPlayer& player, speech::WordSpeaker::Options options, QObject* parent = nullptr);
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

  ClipPlayer& m_player;
  const speech::WordSpeaker::Options m_options;
  std::unique_ptr<speech::WordSpeaker> m_speaker;
  // The clip names of the list in use that the speaker makes -> the word.
  QHash<QString, std::string> m_words;
  // Clip names the player has been handed (or that could not be spoken).
  QHash<QString, bool> m_handed;
  bool m_failureTold = false;
};

}  // namespace tuvo::ui
