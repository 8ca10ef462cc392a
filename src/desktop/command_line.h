#pragma once

#include <string>
#include <vector>

namespace tuvo::desktop {

// What the program was asked to do on its command line. Plain C++: it is read
// before Qt starts, and every string keeps the bytes as given.
struct CommandLine {
  enum class Action {
    Run,      // start the toy
    Help,     // print HelpText() and end
    Version,  // print VersionText() and end
    Error,    // print `error` and end with a usage error
  };
  Action action = Action::Run;
  // One line saying what was wrong and where to look, for Action::Error; what
  // it quotes of the arguments has its control characters escaped (Printable).
  std::string error;
  // Options that change how the toy runs are added here, each with its entry
  // in the option table of command_line.cpp.
  // --words FILE: the word list to start with instead of the built-in one,
  // the file name's bytes as given (it need not be UTF-8).
  std::string wordsFile;
  // --player NAME: whose record is kept (as typed; checked by the caller).
  std::string player;
  bool playerGiven = false;
  // --report: print the player's progress report and end (no display).
  bool report = false;
  // --review: start with a review round of the player's missed words.
  bool review = false;
  // --progress: open the player's progress window instead of the toy.
  bool progress = false;
  // --no-record: keep no record and remember nothing.
  bool noRecord = false;
  // --join LINK: join a class as the player with a join card's link; "-"
  // reads the link from standard input (the caller's part).
  std::string joinLink;
  bool joinGiven = false;
};

// Reads the arguments (the program's name first). Options are written
// "--name", "-name" or, for help and version, "-h" and "-v"; an option's value
// follows it or an "=" ("--words=list.txt"); "--" ends the options. Anything
// else, an option given twice that takes a value, and options that do not go
// together (--report, --progress and the toy's own options) are an error.
// --help and --version win over everything else that is right. Needs no
// application object and no display, so it can run before either exists.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Usage, options, the keyboard map and the trace switch, ending in a newline.
std::string HelpText();

// "tuvo " and the version the build states (toy/about.h), ending in a newline.
std::string VersionText();

// The exit code of a command line that cannot be understood.
inline constexpr int kUsageExitCode = 2;

}  // namespace tuvo::desktop
