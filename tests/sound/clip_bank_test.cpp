// The clips as the player holds them: WAV files of every common PCM form
// decoded to one format, and the packed bank that caches a folder of them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "sound/clip_bank.h"
#include "wav_bytes.h"

using tuvo::sound::ClipBank;
using tuvo::sound::DecodeWav;
using tuvo::sound::PackClipBank;

namespace {

// A WAV file: a plain format chunk with these fields, then a data chunk of
// `data` whose declared size is `declaredData` (its real size if negative).
QByteArray Wav(int format, int channels, int rate, int bits, const QByteArray& data, qint64 declaredData = -1) {
  using namespace tuvo::wav_bytes;
  // A negative value writes the real length; a larger one declares data that is not there, which
  // is how the cut-short row is built.
  const auto size = static_cast<std::uint32_t>(declaredData < 0 ? data.size() : declaredData);
  // The format chunk comes first, then the data chunk's tag, its size in four bytes from Le, and
  // the samples, all wrapped by Riff.
  return QByteArray::fromStdString(Riff(Fmt(format, channels, rate, bits) + "data" + Le(size, 4) + data.toStdString()));
}

QByteArray S16(std::initializer_list<int> samples) { return QByteArray::fromStdString(tuvo::wav_bytes::S16(samples)); }

QByteArray Bytes(std::initializer_list<int> bytes) { return QByteArray::fromStdString(tuvo::wav_bytes::Bytes(bytes)); }

void Write(const QString& path, const QByteArray& bytes) {
  // Parent folders are made first so that nested names like words/APPLE.wav can be written.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // QVERIFY only returns from this helper on failure, so the calling test goes on and fails later
  // on the missing file.
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

}  // namespace

class ClipBankTest : public QObject {
  Q_OBJECT
 private slots:
  void decodesEveryPcmForm_data();
  void decodesEveryPcmForm();
  void refusesWhatIsNotPcm_data();
  void refusesWhatIsNotPcm();
  void bankServesUnchangedFilesOnly();
  void brokenBanksAreRefused_data();
  void brokenBanksAreRefused();
  void packingStopsAtAnUnreadableClip();
};

void ClipBankTest::decodesEveryPcmForm_data() {
  QTest::addColumn<QByteArray>("wav");
  QTest::addColumn<QByteArray>("samples");
  // Every row expects 16-bit mono at 22050 Hz, whatever the input form.
  QTest::newRow("16-bit mono at the player's rate")
      << Wav(1, 1, 22050, 16, S16({0, 1000, -1000, 32767, -32768})) << S16({0, 1000, -1000, 32767, -32768});
  // For 8-bit data, 128 is silence, so it maps to 0.
  QTest::newRow("8-bit, unsigned") << Wav(1, 1, 22050, 8, Bytes({128, 255, 0, 192})) << S16({0, 32512, -32768, 16384});
  QTest::newRow("24-bit") << Wav(1, 1, 22050, 24, Bytes({0, 0, 0x40, 0, 0, 0xC0})) << S16({16384, -16384});
  QTest::newRow("32-bit") << Wav(1, 1, 22050, 32, Bytes({0, 0, 0, 0x40})) << S16({16384});
  QTest::newRow("32-bit float, out of range clipped")
      << Wav(3, 1, 22050, 32, Bytes({0, 0, 0, 0x3F, 0, 0, 0x80, 0xBF, 0, 0, 0, 0x40})) << S16({16384, -32768, 32767});
  // Each stereo pair is averaged: (1000 + 3000) / 2 = 2000 and (-2000 + 0) / 2 = -1000.
  QTest::newRow("stereo mixed down") << Wav(1, 2, 22050, 16, S16({1000, 3000, -2000, 0})) << S16({2000, -1000});
  // Halving keeps every other sample: 0, 200 and 400.
  QTest::newRow("44.1 kHz halved") << Wav(1, 1, 44100, 16, S16({0, 100, 200, 300, 400, 500})) << S16({0, 200, 400});
  // Doubling puts a midpoint after each sample, such as 500 between 0 and 1000, and repeats the
  // last sample, since nothing follows it.
  QTest::newRow("11.025 kHz doubled, ends on the last sample")
      << Wav(1, 1, 11025, 16, S16({0, 1000, 2000})) << S16({0, 500, 1000, 1500, 2000, 2000});
}

void ClipBankTest::decodesEveryPcmForm() {
  QFETCH(QByteArray, wav);
  QFETCH(QByteArray, samples);
  QString error;
  QCOMPARE(DecodeWav(wav, &error), samples);
  // A successful decode leaves the error empty.
  QCOMPARE(error, QString());
}

void ClipBankTest::refusesWhatIsNotPcm_data() {
  QTest::addColumn<QByteArray>("wav");
  QTest::addColumn<QString>("error");
  QTest::newRow("empty") << QByteArray() << "not a WAV file";
  QTest::newRow("random bytes") << QByteArray(5000, 'x') << "not a WAV file";
  // The errors below are checked as prefixes, so a message may carry more detail after them.
  QTest::newRow("compressed") << Wav(2, 1, 22050, 4, Bytes({1, 2, 3, 4})) << "unsupported sample format 2 of 4 bits";
  QTest::newRow("12-bit") << Wav(1, 1, 22050, 12, Bytes({1, 2, 3, 4})) << "unsupported sample format 1 of 12 bits";
  QTest::newRow("no channels") << Wav(1, 0, 22050, 16, S16({1, 2})) << "0 channels at 22050 Hz";
  QTest::newRow("no samples") << Wav(1, 1, 22050, 16, QByteArray()) << "no samples";
  // A 12-byte RIFF header with no chunks after it.
  QTest::newRow("header only") << QByteArray("RIFF\x04\0\0\0WAVE", 12) << "no format chunk";
  // The header declares 4000 bytes of data, but only 6 follow.
  QTest::newRow("data cut short") << Wav(1, 1, 22050, 16, S16({7, 8, 9}), 4000) << "cut short";
}

void ClipBankTest::refusesWhatIsNotPcm() {
  QFETCH(QByteArray, wav);
  QFETCH(QString, error);
  QString why;
  // Failure returns a null array, not just an empty one.
  QVERIFY(DecodeWav(wav, &why).isNull());
  QVERIFY2(why.startsWith(error), qPrintable(why));
}

void ClipBankTest::bankServesUnchangedFilesOnly() {
  QTemporaryDir dir;
  const QByteArray apple = Wav(1, 1, 22050, 16, S16({1, 2, 3, 4}));
  const QByteArray b = Wav(1, 1, 22050, 8, Bytes({128, 255}));
  Write(dir.filePath("words/APPLE.wav"), apple);
  Write(dir.filePath("b.wav"), b);
  Write(dir.filePath("notes.txt"), "not a clip");
  const QString bankFile = dir.filePath("clips.bank");
  // An empty string means the packing succeeded.
  QCOMPARE(PackClipBank(dir.path(), bankFile), QString());

  ClipBank bank;
  QVERIFY(bank.open(bankFile));
  // Only the two .wav files are packed, one of them in a subfolder; notes.txt is left out.
  QCOMPARE(bank.count(), 2);
  // The bank file's modification time is the limit that a clip's time is checked against.
  const qint64 packed = QFileInfo(bankFile).lastModified().toMSecsSinceEpoch();
  // Keys are looked up in lower case, so the packed words/APPLE.wav is found as words/apple.wav.
  QCOMPARE(bank.samples("words/apple.wav", apple.size(), packed), S16({1, 2, 3, 4}));
  // A file older than the bank is still served.
  QCOMPARE(bank.samples("b.wav", b.size(), packed - 60000), S16({0, 32512}));
  // Changed since it was packed: another size, or newer than the bank.
  QVERIFY(bank.samples("b.wav", b.size() + 1, packed).isNull());
  QVERIFY(bank.samples("b.wav", b.size(), packed + 1000).isNull());
  // Not packed at all; or named in another case than the bank's keys.
  QVERIFY(bank.samples("c.wav", b.size(), packed).isNull());
  QVERIFY(bank.samples("words/APPLE.wav", apple.size(), packed).isNull());
}

void ClipBankTest::brokenBanksAreRefused_data() {
  // A negative keep below -1 chops that many bytes off the end, and 0 leaves no file at all.
  QTest::addColumn<int>("keep");      // bytes of a good bank kept (-1: all)
  QTest::addColumn<int>("flipAt");    // a byte turned to 0xFF (-1: none)
  QTest::newRow("missing") << 0 << -1;
  QTest::newRow("cut in the header") << 10 << -1;
  QTest::newRow("cut in the samples") << -2 << -1;
  QTest::newRow("wrong magic") << -1 << 0;
  QTest::newRow("too many clips") << -1 << 11;
  QTest::newRow("samples beyond the end") << -1 << 27;
}

void ClipBankTest::brokenBanksAreRefused() {
  QFETCH(int, keep);
  QFETCH(int, flipAt);
  QTemporaryDir dir;
  Write(dir.filePath("a.wav"), Wav(1, 1, 22050, 16, S16({5, 6, 7})));
  const QString bankFile = dir.filePath("clips.bank");
  QCOMPARE(PackClipBank(dir.path(), bankFile), QString());
  QFile file(bankFile);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QByteArray bytes = file.readAll();
  file.close();
  if (keep >= 0) bytes.truncate(keep);
  if (keep < -1) bytes.chop(-keep);
  // The flip is done after any cut, so its offset refers to the shortened bytes.
  if (flipAt >= 0) bytes[flipAt] = static_cast<char>(0xFF);
  QVERIFY(QFile::remove(bankFile));
  // For keep 0 nothing is rewritten, so the bank is missing.
  if (keep != 0) Write(bankFile, bytes);

  ClipBank bank;
  QVERIFY(!bank.open(bankFile));
  // A failed open leaves the bank empty, and any lookup then gives a null array.
  QCOMPARE(bank.count(), 0);
  QVERIFY(bank.samples("a.wav", 50, 0).isNull());
}

void ClipBankTest::packingStopsAtAnUnreadableClip() {
  QTemporaryDir dir;
  Write(dir.filePath("a.wav"), Wav(1, 1, 22050, 16, S16({1})));
  Write(dir.filePath("words/BROKEN.wav"), QByteArray(100, 'x'));
  const QString bankFile = dir.filePath("clips.bank");
  // One clip that cannot be decoded stops the whole pack, and the error names that clip by its
  // path under the folder.
  const QString error = PackClipBank(dir.path(), bankFile);
  QVERIFY2(error.contains("words/BROKEN.wav: not a WAV file"), qPrintable(error));
  // No bank file is left behind when packing fails.
  QVERIFY(!QFile::exists(bankFile));
}

// The tests need no QApplication, so the appless main runs them.
QTEST_APPLESS_MAIN(ClipBankTest)
#include "clip_bank_test.moc"
