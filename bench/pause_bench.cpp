// How long the program's pause really lasts: QtHost::Wait, the wait every
// sequence of the toy is made of, timed on the monotonic clock for pauses of
// the lengths the games use, with the CPU it costs.
//
//   tuvo_pause_bench [SECONDS...]
//
// Prints one line per pause: "pause ASKED took TOOK overshoot_ms O", then
// "cpu_percent P" over all of them. Runs on the X server in DISPLAY, or on
// the offscreen platform without one.
#include <sys/resource.h>

#include <QApplication>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sound/clip_player.h"
#include "desktop/window/display_widget.h"
#include "desktop/input/input_gate.h"
#include "desktop/lists/own_words.h"
#include "desktop/players/player_records.h"
#include "desktop/qt_host.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if (!std::getenv("QT_QPA_PLATFORM") && !(display && *display)) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  std::vector<double> pauses;
  for (int i = 1; i < argc; ++i) pauses.push_back(std::atof(argv[i]));
  if (pauses.empty()) pauses = {0.1, 0.1, 0.1, 0.1, 0.1, 0.5, 0.5, 0.5, 0.5, 0.5, 0.7, 0.9, 1.0, 1.3, 1.5, 2.0, 4.0};

  tuvo::sound::ClipPlayer player(QStringList{});
  tuvo::desktop::InputGate gate;
  tuvo::desktop::DisplayWidget displayWidget;
  tuvo::desktop::OwnWords ownWords(player, {});
  tuvo::desktop::PlayerRecords noRecord(QString(), std::nullopt, false);
  tuvo::desktop::QtHost host(player, ownWords, displayWidget, gate, noRecord);
  // Settle the event loop once before timing.
  host.Wait(0.05);

  const double cpu0 = CpuSeconds();
  const auto wall0 = std::chrono::steady_clock::now();
  for (const double asked : pauses) {
    const auto start = std::chrono::steady_clock::now();
    host.Wait(asked);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("pause %.3f took %.6f overshoot_ms %.3f\n", asked, took, (took - asked) * 1e3);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  std::printf("cpu_percent %.3f\n", 100.0 * (CpuSeconds() - cpu0) / wall);
  return 0;
}
