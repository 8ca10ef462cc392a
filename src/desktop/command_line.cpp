/*
 * Turns the program's arguments into a CommandLine and supplies the help and version texts. One
 * table, kOptions, drives both the name lookup during parsing and the option list in HelpText, so
 * the two stay in step. Parsing makes a single pass and stops at the first argument it cannot
 * take. Counts and conflicting combinations are checked only after the whole line is read, and
 * help or version returns before those checks. Every error goes through Error, which adds the
 * hint.
 */
#include "desktop/command_line.h"

#include <algorithm>
#include <string_view>

#include "toy/about.h"
#include "toy/printable.h"

namespace tuvo::desktop {
namespace {

// An empty valueName makes the option a flag, and a flag given with "=value" is an error.
struct Option {
  std::string_view shortName;  // "h", or empty
  std::string_view name;       // "help"
  std::string_view valueName;  // "FILE" for an option that takes a value
  std::string_view description;
};

// Every option the program takes, in the order --help lists them.
constexpr Option kOptions[] = {
    {"h", "help", "", "Show this help and exit."},
    {"v", "version", "", "Show the version and exit."},
    {"", "words", "FILE", "Play with your own words, one a line in FILE (see README.txt)."},
    {"", "player", "NAME", "Play as NAME: the words played go into NAME's record."},
    {"", "report", "", "Print the player's progress report and exit."},
    {"", "review", "", "Start with the words the player missed in the last 30 days."},
    {"", "progress", "", "Open the player's progress window instead of the toy."},
    {"", "no-record", "", "Play without keeping a record."},
    {"", "join", "LINK",
     "Join a class as the player, with the link from a join card. Give - to read\n"
     "                  the link from standard input, which keeps it off the command line."},
};

// Matches the long name or a non-empty short name, whatever dashes came before it: "-help",
// "--help", "-h" and "--h" all find help.
const Option* Find(std::string_view name) {
  for (const Option& option : kOptions) {
    if (name == option.name || (!option.shortName.empty() && name == option.shortName)) return &option;
  }
  return nullptr;
}

// "-h, --help" or "--words FILE": how an option is written.
std::string Spelling(const Option& option) {
  // "-v, --version" for a flag with a short name, "--join LINK" for a long-only option that takes
  // a value.
  std::string text;
  if (!option.shortName.empty()) text = "-" + std::string(option.shortName) + ", ";
  text += "--" + std::string(option.name);
  if (!option.valueName.empty()) text += " " + std::string(option.valueName);
  return text;
}

// An argument quoted in a message: as typed, its control characters escaped.
std::string Quoted(std::string_view argument) { return "'" + Printable(argument) + "'"; }

// The map itself is written by tuvo-keys from the key table at build time.
const char kKeyboard[] =
    "Keyboard, while the toy is the active window:\n"
#include "keyboard_help.inc"
    "F2 to F10 are the toy's top row after OFF, left to right, and 1 to 9 the same\n"
    "keys; REPLAY does nothing, and the hash key has no key of its own. Tab goes from\n"
    "key to key (past OFF) and Space presses the key it is on. The mouse works too:\n"
    "click the toy's keys, and drag the toy by its face.\n";

const char kTrace[] =
    "Trace: run it as  QT_LOGGING_RULES=\"tuvo.*=true\" tuvo  to see every key handled,\n"
    "clip played and text shown, one line each, on standard error.\n";

// Appended to every error message by Error, after the part saying what went wrong.
constexpr std::string_view kHint = " (try 'tuvo --help')";

// Returns a fresh CommandLine, so anything parsed before the error is dropped.
CommandLine Error(std::string what) {
  CommandLine line;
  line.action = CommandLine::Action::Error;
  line.error = std::move(what) + std::string(kHint);
  return line;
}

}  // namespace

// arguments[0] is the program's name and is never looked at.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool help = false, version = false;
  int wordsGiven = 0, playersGiven = 0, joinsGiven = 0;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") {
      // No plain arguments are taken, so "--" is accepted only as the last argument; anything
      // after it is an error.
      if (i + 1 < arguments.size()) return Error("unexpected argument " + Quoted(arguments[i + 1]));
      break;
    }
    // "-" alone, or anything without a dash, is no option.
    if (argument.size() < 2 || argument[0] != '-') return Error("unexpected argument " + Quoted(argument));
    // "-help" means --help, as "-h" does; letters never combine.
    const std::string_view body = std::string_view(argument).substr(argument[1] == '-' ? 2 : 1);
    // With no '=', equals is npos and substr(0, npos) leaves the whole body as the name.
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    // The argument as typed, up to the end of the name: "--words=a.txt" (13 chars) with body
    // "words=a.txt" (11) and name "words" (5) keeps 13 - 11 + 5 = 7 chars, "--words".
    const std::string_view typed = std::string_view(argument).substr(0, argument.size() - body.size() + name.size());
    const Option* option = Find(name);
    if (!option) return Error("unknown option " + Quoted(typed));
    std::string value;
    if (!option->valueName.empty()) {
      if (equals != std::string_view::npos) {
        // "--words=" gives an empty value here; the later emptiness checks reject it for --words
        // and --join, but an empty --player passes on to the caller.
        value = body.substr(equals + 1);
      } else if (i + 1 < arguments.size()) {
        // The next argument is taken whatever it looks like: "--player --help" makes "--help" the
        // player's name.
        value = arguments[++i];
      } else {
        return Error("missing value after " + Quoted(typed));
      }
    } else if (equals != std::string_view::npos) {
      return Error("unexpected value after " + Quoted(typed));
    }
    // Options are told apart by their long name, whichever spelling was typed.
    const std::string_view which = option->name;
    if (which == "help") help = true;
    else if (which == "version") version = true;
    else if (which == "words") ++wordsGiven, line.wordsFile = value;
    else if (which == "player") ++playersGiven, line.player = value;
    else if (which == "report") line.report = true;
    else if (which == "review") line.review = true;
    else if (which == "progress") line.progress = true;
    else if (which == "no-record") line.noRecord = true;
    else if (which == "join") ++joinsGiven, line.joinLink = value;
  }
  // Set before the help and version return, so it is filled in for those actions too.
  line.playerGiven = playersGiven > 0;
  // Help and version skip every check below: "--help --player a --player b" still gives Help. Help
  // wins when both are given.
  if (help || version) {
    line.action = help ? CommandLine::Action::Help : CommandLine::Action::Version;
    return line;
  }
  if (playersGiven > 1) return Error("'--player' given twice; a game has one player");
  if (wordsGiven > 1) return Error("'--words' given twice; the toy plays one list");
  line.joinGiven = joinsGiven > 0;
  if (joinsGiven > 1) return Error("'--join' given twice; a player joins one class");
  // Catches "--join=" and an empty argument after "--join".
  if (line.joinGiven && line.joinLink.empty()) return Error("'--join' needs the link from a join card, or - to read it from standard input");
  if (line.joinGiven && line.noRecord) return Error("'--join' does not go with '--no-record': without a record there is nothing to send");
  if (wordsGiven == 1 && line.wordsFile.empty()) return Error("'--words' needs the name of a word list file");
  // --report and --progress show the record and end; the toy's own options
  // have nothing to act on there.
  if (line.report && line.progress) return Error("'--report' and '--progress' do not go together");
  // Both being set was rejected just above, so `shown` names the one that is given.
  const bool shows = line.report || line.progress;
  const std::string shown = line.report ? "'--report'" : "'--progress'";
  // wordsGiven is a count used here as a truth value: any --words at all.
  if (shows && wordsGiven) return Error("'--words' does not go with " + shown + "; it is for playing");
  if (shows && line.review) return Error("'--review' does not go with " + shown + "; it is for playing");
  if (shows && line.noRecord) return Error("'--no-record' does not go with " + shown + "; it is for playing");
  if (shows && line.joinGiven) return Error("'--join' does not go with " + shown + "; it is for playing");
  return line;
}

std::string HelpText() {
  std::string text =
      "Usage: tuvo [OPTION]...\n"
      "\n"
      "A talking spelling toy: it says a word, you spell it on its keys. It also\n"
      "reads words aloud and plays Mystery Word, Secret Code and Letter.\n"
      "\n"
      "Options:\n";
  // Padding the spelling to 16 columns after the two-space indent puts each description at column
  // 18, which is also the indent of the continued --join line in the table.
  for (const Option& option : kOptions) {
    std::string spelling = Spelling(option);
    // resize never shortens: a spelling longer than 16 characters just pushes its description
    // further right.
    spelling.resize(std::max<std::size_t>(spelling.size(), 16), ' ');
    text += "  " + spelling + std::string(option.description) + "\n";
  }
  // The keyboard map (with its generated rows) and the trace line follow the options, each section
  // separated by a blank line.
  text += "\n" + std::string(kKeyboard) + "\n" + std::string(kTrace);
  return text;
}

std::string VersionText() { return "tuvo " + std::string(about::kVersion) + "\n"; }

}  // namespace tuvo::desktop
