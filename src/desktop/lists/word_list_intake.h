#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

#include "toy/word_list.h"
#include "desktop/input/input_gate.h"

namespace tuvo::desktop {

// A word list file read from disk and checked.
struct LoadedWordList {
  // Set when the list can be used; then `problems` is empty.
  std::optional<Vocabulary> words;
  // "FILE:LINE: what is wrong", or "FILE: ..." when the file cannot be read.
  QStringList problems;
  // What is taken but worth knowing ("FILE:LINE: warning: ...").
  QStringList warnings;
};

// Reads the word list file named `fileName` (its bytes as the system takes
// them, whether or not they are UTF-8) and checks it. Messages name the file
// as given, with control characters and bytes that are not UTF-8 escaped
// ("caf\xe9.txt"). Reads no more than the largest list allowed, and a byte;
// needs no application object.
LoadedWordList LoadWordListFile(const std::string& fileName);
// The same for a name in Qt's form (QFile::encodeName gives its bytes).
LoadedWordList LoadWordListFile(const QString& path);

// The one way a word list file comes into use, from --words, a drop or the
// menu: reads and checks the file, tells its problems and warnings on
// standard error, one line each and once, and returns what it read: the list
// to use, or no words when the list must be refused, with the lines it told.
LoadedWordList OpenWordList(const std::string& fileName);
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

}  // namespace tuvo::desktop
