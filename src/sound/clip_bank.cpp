/*
 * Packs the WAV files of a sounds folder into one bank file and reads clips back from it.
 * DecodeWav turns any WAV that wav::Decode accepts into 16-bit little-endian mono samples.
 * PackClipBank decodes every *.wav under the folder in sorted path order and writes the header,
 * the index, the keys and then the samples through QSaveFile. ClipBank::open checks the header and
 * every index entry before it keeps any of them. ClipBank::samples then seeks and reads one clip
 * per call, and only while the source file has its packed size and is not newer than the bank.
 */
#include "sound/clip_bank.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <cstring>
#include <string>
#include <vector>

namespace tuvo::sound {
namespace {

// The bank's layout, every number little-endian:
//   "TUVOBNK1", u32 count, u32 dataStart,
//   count entries of { u32 keyOffset, u32 keyLength, u32 dataOffset,
//                      u32 dataBytes, u64 sourceSize },
//   the keys (UTF-8), then from dataStart the samples, each clip at an even
//   offset.
constexpr char kMagic[8] = {'T', 'U', 'V', 'O', 'B', 'N', 'K', '1'};
// The header is the 8-byte magic, then count and dataStart at 4 bytes each; an entry is four u32
// fields plus one u64.
constexpr qint64 kHeaderBytes = 16;
constexpr qint64 kEntryBytes = 24;

quint32 U32(const char* p) { return qFromLittleEndian<quint32>(p); }

}  // namespace

QByteArray DecodeWav(const QByteArray& bytes, QString* error) {
  wav::Sound sound;
  std::string why;
  if (!wav::Decode(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), sound, why)) {
    if (error) *error = QString::fromStdString(why);
    return {};
  }
  if (sound.cut) {
    if (error) *error = QStringLiteral("cut short: its data is shorter than its header says");
    return {};
  }
  const wav::Pcm pcm = wav::ToClip(sound);
  // Each sample takes two bytes and is stored little-endian whatever the host's byte order.
  QByteArray out(static_cast<qsizetype>(pcm.size() * 2), Qt::Uninitialized);
  auto* samples = reinterpret_cast<qint16*>(out.data());
  for (std::size_t i = 0; i < pcm.size(); ++i) qToLittleEndian(pcm[i], samples + i);
  return out;
}

QString PackClipBank(const QString& folder, const QString& bankFile) {
  const QDir root(folder);
  if (!root.exists()) return QStringLiteral("%1: no such folder").arg(folder);
  QStringList files;
  QDirIterator it(folder, {QStringLiteral("*.wav")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  // Sorting keeps the bank's layout independent of the order in which the directory is walked.
  files.sort();

  struct Clip {
    QByteArray key;
    QByteArray pcm;
    qint64 sourceSize;
  };
  std::vector<Clip> clips;
  for (const QString& file : files) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return QStringLiteral("%1: %2").arg(file, in.errorString());
    QString why;
    QByteArray pcm = DecodeWav(in.readAll(), &why);
    if (pcm.isNull()) return QStringLiteral("%1: %2").arg(file, why);
    // sourceSize is the WAV file's own byte size, which samples() later compares against the file
    // on disk.
    clips.push_back({root.relativeFilePath(file).toLower().toUtf8(), std::move(pcm), in.size()});
  }

  // The index is zero-filled so that dataStart, at offset 12, can be filled in once the key bytes
  // are known.
  QByteArray index(kHeaderBytes + kEntryBytes * static_cast<qint64>(clips.size()), '\0');
  std::memcpy(index.data(), kMagic, sizeof kMagic);
  qToLittleEndian<quint32>(static_cast<quint32>(clips.size()), index.data() + 8);
  QByteArray keys;
  for (const Clip& clip : clips) keys += clip.key;
  qint64 keyAt = index.size();
  // This rounds up to an even offset. For example, two clips give an index of 16 + 48 = 64 bytes;
  // with 11 key bytes that makes 75, so dataAt is 76. Every clip's size is even, so each later
  // clip also starts even.
  qint64 dataAt = keyAt + keys.size() + ((keyAt + keys.size()) & 1);
  QByteArray blob;
  for (size_t i = 0; i < clips.size(); ++i) {
    char* entry = index.data() + kHeaderBytes + kEntryBytes * static_cast<qint64>(i);
    qToLittleEndian<quint32>(static_cast<quint32>(keyAt), entry);
    qToLittleEndian<quint32>(static_cast<quint32>(clips[i].key.size()), entry + 4);
    qToLittleEndian<quint32>(static_cast<quint32>(dataAt + blob.size()), entry + 8);
    qToLittleEndian<quint32>(static_cast<quint32>(clips[i].pcm.size()), entry + 12);
    qToLittleEndian<quint64>(static_cast<quint64>(clips[i].sourceSize), entry + 16);
    keyAt += clips[i].key.size();
    blob += clips[i].pcm;
  }
  // Offsets are stored in 32 bits; if the data would end beyond that, nothing is written at all.
  if (dataAt + blob.size() > 0xFFFFFFFFLL) return QStringLiteral("%1: the clips do not fit one bank").arg(folder);
  qToLittleEndian<quint32>(static_cast<quint32>(dataAt), index.data() + 12);

  QSaveFile out(bankFile);
  if (!out.open(QIODevice::WriteOnly)) return QStringLiteral("%1: %2").arg(bankFile, out.errorString());
  out.write(index);
  out.write(keys);
  // This writes the single pad byte that dataAt made room for.
  if ((index.size() + keys.size()) & 1) out.write("", 1);
  out.write(blob);
  // Until commit, the bank is written to a temporary file, so a failed write leaves no bank and
  // any old one stays untouched.
  if (!out.commit()) return QStringLiteral("%1: %2").arg(bankFile, out.errorString());
  return {};
}

bool ClipBank::open(const QString& bankFile) {
  // Earlier state is dropped first, so a failed open leaves an empty bank.
  m_entries.clear();
  m_file.close();
  m_file.setFileName(bankFile);
  if (!m_file.open(QIODevice::ReadOnly)) return false;
  const qint64 size = m_file.size();
  const QByteArray header = m_file.read(kHeaderBytes);
  const char* h = header.constData();
  bool whole = header.size() == kHeaderBytes && std::memcmp(h, kMagic, sizeof kMagic) == 0;
  const qint64 count = whole ? U32(h + 8) : 0;
  const qint64 dataStart = whole ? U32(h + 12) : 0;
  // The index must end before the data begins, and the data must begin within the file.
  whole = whole && kHeaderBytes + kEntryBytes * count <= dataStart && dataStart <= size;
  const QByteArray index = whole ? m_file.read(dataStart - kHeaderBytes) : QByteArray();
  whole = whole && index.size() == dataStart - kHeaderBytes;
  for (qint64 i = 0; whole && i < count; ++i) {
    const char* entry = index.constData() + kEntryBytes * i;
    const qint64 keyAt = U32(entry), keyLength = U32(entry + 4), dataAt = U32(entry + 8), bytes = U32(entry + 12);
    // A key must lie between the header and the data. A clip's samples must lie wholly within the
    // data area and the file, with an even byte count.
    whole = keyAt >= kHeaderBytes && keyAt + keyLength <= dataStart && dataAt >= dataStart &&
            dataAt + bytes <= size && (bytes & 1) == 0;
    if (whole) {
      m_entries.insert(QString::fromUtf8(index.constData() + keyAt - kHeaderBytes, keyLength),
                       Entry{dataAt, bytes, static_cast<qint64>(qFromLittleEndian<quint64>(entry + 16))});
    }
  }
  // A single bad entry discards all the entries already taken in.
  if (!whole) {
    m_entries.clear();
    m_file.close();
    return false;
  }
  // The bank's modification time is the yardstick: a source file modified later counts as changed.
  m_modifiedMs = m_file.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
  return true;
}

QByteArray ClipBank::samples(const QString& key, qint64 size, qint64 modifiedMs) {
  const auto it = m_entries.constFind(key);
  if (it == m_entries.cend() || it->sourceSize != size || modifiedMs > m_modifiedMs) return {};
  QByteArray pcm = m_file.seek(it->offset) ? m_file.read(it->bytes) : QByteArray();
  // A short or failed read gives a null array, so the caller falls back to the file itself.
  return pcm.size() == it->bytes ? pcm : QByteArray();
}

}  // namespace tuvo::sound
