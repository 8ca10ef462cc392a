// The settings file the program reads back: whatever it holds, the view taken
// from it is one the toy can show (a zoom from 100 % to 300 %, a place or
// none), and that view, saved and read again, is the same view.
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <filesystem>

#include "desktop/placement/saved_view.h"
#include "desktop/base/settings_file.h"
#include "fuzz_check.h"

namespace {

using namespace tuvo::desktop;
namespace fs = std::filesystem;

fs::path g_config;
long g_stamp = 1'000'000'000;

// Writes the settings file, each time with a later time stamp: QSettings
// reads a file again only when its size or time has changed.
void WriteSettings(const QByteArray& bytes) {
  const QString path = SettingsFilePath();
  QFile file(path);
  FUZZ_REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
               path.toStdString());
  file.close();
  const timeval times[2] = {{++g_stamp, 0}, {g_stamp, 0}};
  ::utimes(QFile::encodeName(path).constData(), times);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_config = tuvo::fuzz::ScratchFolder() / ("tuvo-fuzz-config-" + std::to_string(::getpid()));
  fs::create_directories(g_config / "tuvo");
  setenv("XDG_CONFIG_HOME", g_config.c_str(), 1);
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(g_config, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteSettings(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  const ToyView view = LoadToyView();
  FUZZ_REQUIRE(view.zoomPercent >= kZoomMinPercent && view.zoomPercent <= kZoomMaxPercent,
               std::to_string(view.zoomPercent));

  // Saved into a fresh file and read back: the same view.
  WriteSettings({});
  SaveToyView(view);
  const ToyView again = LoadToyView();
  FUZZ_REQUIRE(again.zoomPercent == view.zoomPercent && again.position == view.position, "the view reads back as saved");
  return 0;
}
