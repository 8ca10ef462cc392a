#pragma once

#include <QString>
#include <QStringList>

namespace tuvo::ui {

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

}  // namespace tuvo::ui
