// The clip bank and the WAV files it is packed from. A WAV file gives the
// player's samples or nothing (never a clip cut short); a bank file is either
// refused whole or, for every key in its index, gives exactly the bytes the
// index points to, for the source it names and no other.
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QtEndian>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fuzz_check.h"
#include "sound/clip_bank.h"

namespace {

using namespace tuvo;
QString g_bankFile;

// The bank's index as its layout is written in clip_bank.cpp, read here again
// on its own: key -> the bytes of its samples and the source's size.
struct Expected {
  QByteArray samples;
  qint64 sourceSize;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_bankFile = QString::fromStdString((tuvo::fuzz::ScratchFolder() / ("tuvo-fuzz-" + std::to_string(::getpid()) + ".bank")).string());
  std::atexit([] { QFile::remove(g_bankFile); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

  // As a WAV file.
  QString why;
  const QByteArray pcm = sound::DecodeWav(bytes, &why);
  if (pcm.isNull()) {
    FUZZ_REQUIRE(!why.isEmpty(), "a WAV file refused says why");
  } else {
    wav::Sound sound;
    std::string error;
    FUZZ_REQUIRE(wav::Decode(tuvo::fuzz::Bytes(data, size), sound, error) && !sound.cut, "only whole sounds are clips");
    const wav::Pcm clip = wav::ToClip(sound);
    FUZZ_REQUIRE(pcm.size() == static_cast<qsizetype>(clip.size() * 2) &&
                     std::memcmp(pcm.constData(), clip.data(), static_cast<std::size_t>(pcm.size())) == 0,
                 "the player's samples are the clip's");
  }

  // As a bank.
  {
    QFile file(g_bankFile);
    FUZZ_REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
                 "the bank can be written");
  }
  sound::ClipBank bank;
  if (!bank.open(g_bankFile)) {
    FUZZ_REQUIRE(bank.count() == 0, "a bank refused holds nothing");
    return 0;
  }
  FUZZ_REQUIRE(size >= 16 && std::memcmp(data, "TUVOBNK1", 8) == 0, "a bank starts with its mark");
  const char* p = bytes.constData();
  const quint32 count = qFromLittleEndian<quint32>(p + 8);
  QHash<QString, Expected> expected;
  for (quint32 i = 0; i < count; ++i) {
    const char* entry = p + 16 + 24 * static_cast<qsizetype>(i);
    const quint32 keyAt = qFromLittleEndian<quint32>(entry), keyLength = qFromLittleEndian<quint32>(entry + 4);
    const quint32 dataAt = qFromLittleEndian<quint32>(entry + 8), length = qFromLittleEndian<quint32>(entry + 12);
    expected.insert(QString::fromUtf8(p + keyAt, keyLength),
                    {bytes.mid(dataAt, length), static_cast<qint64>(qFromLittleEndian<quint64>(entry + 16))});
  }
  FUZZ_REQUIRE(bank.count() == expected.size(), "one entry a key");
  for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
    const QByteArray got = bank.samples(it.key(), it->sourceSize, 0);
    FUZZ_REQUIRE(got == it->samples && got.size() % 2 == 0, it.key().toStdString());
    FUZZ_REQUIRE(bank.samples(it.key(), it->sourceSize ^ 1, 0).isNull(), "a changed source is not taken");
  }
  return 0;
}
