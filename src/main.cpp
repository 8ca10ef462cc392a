// TUVO: a talking spelling toy on the desktop.
#include <QApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "toy/about.h"
#include "class/class_session.h"
#include "desktop/command_line.h"
#include "desktop/data_folders.h"
#include "desktop/dialogs/info_windows.h"
#include "desktop/lists/word_list_intake.h"
#include "desktop/players/player_records.h"
#include "desktop/program.h"
#include "desktop/quit_signals.h"
#include "records/players.h"

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// True unless the program would end up on an X display that cannot be
// reached; Qt aborts with a core dump there. The probe's connection is left
// in `probe` to be closed once Qt has its own: an X server whose last client
// leaves resets itself, and would turn Qt away meanwhile.
bool HasDisplay(xcb_connection_t*& probe) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0) return true;
  if (!(platform && *platform) && IsSet("WAYLAND_DISPLAY")) return true;
  if (!IsSet("DISPLAY")) return false;
  probe = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(probe) == 0) return true;
  xcb_disconnect(probe);
  probe = nullptr;
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  tuvo::desktop::InstallCrashReport();
  // The command line first: --help and --version need no display and no sound.
  const tuvo::desktop::CommandLine line = tuvo::desktop::ParseCommandLine(std::vector<std::string>(argv, argv + argc));
  switch (line.action) {
    case tuvo::desktop::CommandLine::Action::Help:
      std::fputs(tuvo::desktop::HelpText().c_str(), stdout);
      return 0;
    case tuvo::desktop::CommandLine::Action::Version:
      std::fputs(tuvo::desktop::VersionText().c_str(), stdout);
      return 0;
    case tuvo::desktop::CommandLine::Action::Error:
      std::fprintf(stderr, "tuvo: %s\n", line.error.c_str());
      return tuvo::desktop::kUsageExitCode;
    case tuvo::desktop::CommandLine::Action::Run:
      break;
  }

  // Whose record: a name no player may have ends here, before anything is made.
  std::optional<tuvo::records::PlayerName> player;
  if (line.playerGiven) {
    const tuvo::records::NameCheck check = tuvo::records::CheckPlayerName(line.player);
    if (!check.name) {
      std::fprintf(stderr, "tuvo: --player: %s\n", check.problem.c_str());
      return tuvo::desktop::kUsageExitCode;
    }
    player = check.name;
  }
  if (line.report) {
    const tuvo::desktop::PlayerRecords records(QString::fromStdString(tuvo::records::PlayersFolder()), player, false);
    std::fputs(records.report().c_str(), stdout);
    return 0;
  }

  // A class's join link, checked before any window opens; "-" reads it from
  // standard input, so that it need not stand on a command line. The link is
  // never printed: it holds the player's secret.
  std::optional<tuvo::classroom::JoinLinkFields> join;
  if (line.joinGiven) {
    std::string link = line.joinLink;
    if (link == "-") {
      link.clear();
      for (int c; link.size() <= 4096 && (c = std::getchar()) != EOF && c != '\n';) link += static_cast<char>(c);
    }
    const std::string problem = tuvo::classroom::JoinLinkProblem(link);
    if (!problem.empty()) {
      std::fprintf(stderr, "tuvo: --join: %s\n", problem.c_str());
      return tuvo::desktop::kUsageExitCode;
    }
    join = tuvo::classroom::ParseJoinLink(tuvo::classroom::TrimmedLink(link));
  }

  // A family's own word list, checked before any window opens.
  std::optional<tuvo::desktop::LoadedWordList> words;
  if (!line.wordsFile.empty()) {
    words = tuvo::desktop::OpenWordList(line.wordsFile);
    if (!words->words) return tuvo::desktop::kUsageExitCode;
  }

  // Without a display Qt would abort with a long message; say it in one line.
  xcb_connection_t* probe = nullptr;
  if (!HasDisplay(probe)) {
    std::fputs("tuvo: no display found; set DISPLAY to a running X server or start a desktop session\n", stderr);
    return 1;
  }
  QApplication app(argc, argv);
  if (probe) xcb_disconnect(probe);
  QApplication::setApplicationName(QStringLiteral("tuvo"));
  QApplication::setApplicationVersion(QLatin1String(tuvo::about::kVersion.data(), tuvo::about::kVersion.size()));
  // Lets a Wayland compositor match the windows with the menu entry and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(TUVO_APP_ID));
  QApplication::setQuitOnLastWindowClosed(false);

  if (line.progress) {
    // The progress window alone: the program ends when it is closed.
    QApplication::setQuitOnLastWindowClosed(true);
    const tuvo::desktop::PlayerRecords records(QString::fromStdString(tuvo::records::PlayersFolder()), player, false);
    QString why;
    QWidget* window = records.openProgress(&why);
    if (!window) {
      std::fprintf(stderr, "tuvo: %s\n", qUtf8Printable(why));
      return 1;
    }
    // Placed and sized as the menu's copy is: inside the screen's free area.
    tuvo::desktop::ShowBeside(*window, nullptr);
    return QApplication::exec();
  }

  tuvo::desktop::Program program(tuvo::desktop::SoundFolders());
  program.setPlayer(player, !line.noRecord);
  QObject::connect(&program, &tuvo::desktop::Program::finished, &app, [](int code) { QApplication::exit(code); });
  tuvo::desktop::InstallQuitSignals(&program,
                               [&program](const QString& signal) { program.quit(QStringLiteral("signal ") + signal); });
  if (words) program.setWordList(std::move(*words->words), QFile::decodeName(QByteArray::fromStdString(line.wordsFile)), words->warnings);
  if (join) program.setJoin(*join);
  if (line.review) {
    QString why;
    if (!program.setReviewRound(&why)) std::fprintf(stderr, "tuvo: %s\n", qUtf8Printable(why));
  }
  program.start();
  return QApplication::exec();
}
