#include "desktop/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>

#include "app/about.h"

namespace tuvo::desktop {
namespace {

// Every option the program takes, in the order --help lists them.
const QList<QCommandLineOption>& Options() {
  static const QList<QCommandLineOption> options = {
      QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit.")),
      QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                         QStringLiteral("Show the version and exit.")),
      QCommandLineOption(QStringLiteral("words"),
                         QStringLiteral("Play with your own words, one a line in FILE (see README.txt)."),
                         QStringLiteral("FILE")),
      QCommandLineOption(QStringLiteral("player"),
                         QStringLiteral("Play as NAME: the words played go into NAME's record."), QStringLiteral("NAME")),
      QCommandLineOption(QStringLiteral("report"),
                         QStringLiteral("Print the player's progress report and exit.")),
      QCommandLineOption(QStringLiteral("review"),
                         QStringLiteral("Start with the words the player missed in the last 30 days.")),
      QCommandLineOption(QStringLiteral("progress"),
                         QStringLiteral("Open the player's progress window instead of the toy.")),
      QCommandLineOption(QStringLiteral("no-record"), QStringLiteral("Play without keeping a record.")),
  };
  return options;
}

// "-h, --help" or "--words FILE": how an option is written.
QString Spelling(const QCommandLineOption& option) {
  QStringList names;
  for (const QString& name : option.names()) {
    names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
  }
  QString text = names.join(QStringLiteral(", "));
  if (!option.valueName().isEmpty()) text += QLatin1Char(' ') + option.valueName();
  return text;
}

// The argument as the user typed it that names the unknown option `name`.
QString Typed(const QStringList& arguments, const QString& name) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    QString argument = arguments[i];
    if (argument == QLatin1String("--")) break;
    argument = argument.section(QLatin1Char('='), 0, 0);
    if (argument == QLatin1Char('-') + name || argument == QLatin1String("--") + name) return argument;
  }
  return QLatin1Char('-') + name;
}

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

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  // "-help" means --help, as "-h" does; letters never combine.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.addOptions(Options());

  CommandLine line;
  const QString hint = QStringLiteral(" (try 'tuvo --help')");
  if (!parser.parse(arguments)) {
    line.action = CommandLine::Action::Error;
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty()) {
      // Qt's own wording, made to fit the line: "unexpected value after '--help'".
      line.error = parser.errorText();
      if (line.error.endsWith(QLatin1Char('.'))) line.error.chop(1);
      if (!line.error.isEmpty()) line.error[0] = line.error[0].toLower();
    } else {
      line.error = QStringLiteral("unknown option '%1'").arg(Typed(arguments, unknown.first()));
    }
    line.error += hint;
    return line;
  }
  if (!parser.positionalArguments().isEmpty()) {
    line.action = CommandLine::Action::Error;
    line.error = QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()) + hint;
    return line;
  }
  line.wordsFile = parser.value(QStringLiteral("words"));
  if (parser.isSet(QStringLiteral("words")) && line.wordsFile.isEmpty()) {
    line.action = CommandLine::Action::Error;
    line.error = QStringLiteral("--words needs the name of a word list file") + hint;
    return line;
  }
  line.playerGiven = parser.isSet(QStringLiteral("player"));
  line.player = parser.value(QStringLiteral("player"));
  line.report = parser.isSet(QStringLiteral("report"));
  line.review = parser.isSet(QStringLiteral("review"));
  line.progress = parser.isSet(QStringLiteral("progress"));
  line.noRecord = parser.isSet(QStringLiteral("no-record"));
  if (parser.isSet(QStringLiteral("help"))) {
    line.action = CommandLine::Action::Help;
  } else if (parser.isSet(QStringLiteral("version"))) {
    line.action = CommandLine::Action::Version;
  }
  return line;
}

QString HelpText() {
  QString text = QStringLiteral(
      "Usage: tuvo [OPTION]\n"
      "\n"
      "A talking spelling toy: it says a word, you spell it on its keys. It also\n"
      "reads words aloud and plays Mystery Word, Secret Code and Letter.\n"
      "\n"
      "Options:\n");
  for (const QCommandLineOption& option : Options()) {
    text += QStringLiteral("  %1%2\n").arg(Spelling(option), -16).arg(option.description());
  }
  text += QLatin1Char('\n') + QLatin1String(kKeyboard) + QLatin1Char('\n') + QLatin1String(kTrace);
  return text;
}

QString VersionText() {
  return QStringLiteral("tuvo %1\n").arg(QLatin1String(about::kVersion.data(), about::kVersion.size()));
}

}  // namespace tuvo::desktop
