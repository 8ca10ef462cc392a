#pragma once

#include <QString>
#include <QStringList>

namespace tuvo::desktop {

// What the program was asked to do on its command line.
struct CommandLine {
  enum class Action {
    Run,      // start the toy
    Help,     // print HelpText() and end
    Version,  // print VersionText() and end
    Error,    // print `error` and end with a usage error
  };
  Action action = Action::Run;
  // One line saying what was wrong and where to look, for Action::Error.
  QString error;
  // Options that change how the toy runs are added here, each with its entry
  // in the option table of command_line.cpp.
  // --words FILE: the word list to start with instead of the built-in one.
  QString wordsFile;
  // --player NAME: whose record is kept (as typed; checked by the caller).
  QString player;
  bool playerGiven = false;
  // --report: print the player's progress report and end (no display).
  bool report = false;
  // --review: start with a review round of the player's missed words.
  bool review = false;
  // --progress: open the player's progress window instead of the toy.
  bool progress = false;
  // --no-record: keep no record and remember nothing.
  bool noRecord = false;
};

// Reads the arguments (the program's name first). Needs no application object
// and no display, so it can run before either exists.
CommandLine ParseCommandLine(const QStringList& arguments);

// Usage, options, the keyboard map and the trace switch, ending in a newline.
QString HelpText();

// "tuvo 1.0.0", ending in a newline.
QString VersionText();

// The exit code of a command line that cannot be understood.
inline constexpr int kUsageExitCode = 2;

}  // namespace tuvo::desktop
