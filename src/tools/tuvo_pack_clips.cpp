// tuvo-pack-clips SOUNDS_DIR: packs every WAV clip under SOUNDS_DIR into the
// bank the player maps (SOUNDS_DIR/clips.bank), replacing any older bank.
#include <QDir>
#include <QString>
#include <cstdio>

#include "sound/clip_bank.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: tuvo-pack-clips SOUNDS_DIR\n", stderr);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const QString error =
      tuvo::sound::PackClipBank(folder, QDir(folder).filePath(QLatin1String(tuvo::sound::kClipBankName)));
  if (!error.isEmpty()) {
    std::fprintf(stderr, "tuvo-pack-clips: %s\n", qPrintable(error));
    return 1;
  }
  return 0;
}
