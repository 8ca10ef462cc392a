#include "sound/clip_bank.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tuvo::ui {
namespace {

// The bank's layout, every number little-endian:
//   "TUVOBNK1", u32 count, u32 dataStart,
//   count entries of { u32 keyOffset, u32 keyLength, u32 dataOffset,
//                      u32 dataBytes, u64 sourceSize },
//   the keys (UTF-8), then from dataStart the samples, each clip at an even
//   offset.
constexpr char kMagic[8] = {'T', 'U', 'V', 'O', 'B', 'N', 'K', '1'};
constexpr qint64 kHeaderBytes = 16;
constexpr qint64 kEntryBytes = 24;

quint32 U32(const char* p) { return qFromLittleEndian<quint32>(p); }
quint16 U16(const char* p) { return qFromLittleEndian<quint16>(p); }

void Fail(QString* error, const QString& why) {
  if (error) *error = why;
}

// One sample of a frame's channel as a number in [-1, 1].
double SampleAt(const char* p, int bits, bool isFloat) {
  if (isFloat) {
    float f;
    std::memcpy(&f, p, 4);
    f = qFromLittleEndian(f);
    return std::isfinite(f) ? std::clamp(static_cast<double>(f), -1.0, 1.0) : 0.0;
  }
  switch (bits) {
    case 8:
      return (static_cast<unsigned char>(*p) - 128) / 128.0;
    case 16:
      return qFromLittleEndian<qint16>(p) / 32768.0;
    case 24: {
      const auto b = reinterpret_cast<const unsigned char*>(p);
      qint32 v = b[0] | (b[1] << 8) | (b[2] << 16);
      if (v & 0x800000) v -= 0x1000000;
      return v / 8388608.0;
    }
    default:
      return qFromLittleEndian<qint32>(p) / 2147483648.0;
  }
}

qint16 ToSample(double v) {
  return static_cast<qint16>(std::lround(std::clamp(v * 32768.0, -32768.0, 32767.0)));
}

}  // namespace

QByteArray DecodeWav(const QByteArray& wav, QString* error) {
  const char* p = wav.constData();
  const qint64 size = wav.size();
  if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
    Fail(error, QStringLiteral("not a WAV file (no RIFF/WAVE header)"));
    return {};
  }
  int format = 0, channels = 0, rate = 0, bits = 0;
  const char* data = nullptr;
  qint64 dataBytes = 0;
  for (qint64 at = 12; at + 8 <= size;) {
    const qint64 chunk = U32(p + at + 4);
    const char* body = p + at + 8;
    const qint64 available = std::min(chunk, size - at - 8);
    if (std::memcmp(p + at, "fmt ", 4) == 0 && available >= 16) {
      format = U16(body);
      channels = U16(body + 2);
      rate = static_cast<int>(U32(body + 4));
      bits = U16(body + 14);
      if (format == 0xFFFE && available >= 26) format = U16(body + 24);  // the extensible form's sub-format
    } else if (std::memcmp(p + at, "data", 4) == 0) {
      data = body;
      dataBytes = available;  // a file cut short keeps what it has
    }
    at += 8 + chunk + (chunk & 1);
  }
  const bool isFloat = format == 3 && bits == 32;
  const bool isInt = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if (!isFloat && !isInt) {
    Fail(error, format == 0 ? QStringLiteral("no format chunk")
                            : QStringLiteral("unsupported sample format %1 of %2 bits").arg(format).arg(bits));
    return {};
  }
  if (channels < 1 || rate < 1000 || rate > 384000) {
    Fail(error, QStringLiteral("%1 channels at %2 Hz").arg(channels).arg(rate));
    return {};
  }
  const qint64 frameBytes = static_cast<qint64>(channels) * (bits / 8);
  const qint64 frames = data ? dataBytes / frameBytes : 0;
  if (frames == 0) {
    Fail(error, QStringLiteral("no samples"));
    return {};
  }

  // One channel, at the file's rate.
  std::vector<double> mono(static_cast<size_t>(frames));
  for (qint64 f = 0; f < frames; ++f) {
    double sum = 0;
    for (int c = 0; c < channels; ++c) sum += SampleAt(data + f * frameBytes + c * (bits / 8), bits, isFloat);
    mono[static_cast<size_t>(f)] = sum / channels;
  }

  // Resampled by straight-line interpolation between neighbouring samples.
  const qint64 out = rate == kClipSampleRate ? frames : std::max<qint64>(1, frames * kClipSampleRate / rate);
  QByteArray pcm(out * 2, Qt::Uninitialized);
  auto* samples = reinterpret_cast<qint16*>(pcm.data());
  for (qint64 i = 0; i < out; ++i) {
    double v;
    if (rate == kClipSampleRate) {
      v = mono[static_cast<size_t>(i)];
    } else {
      const double at = static_cast<double>(i) * rate / kClipSampleRate;
      const auto j = static_cast<size_t>(at);
      const double frac = at - static_cast<double>(j);
      v = j + 1 < mono.size() ? mono[j] * (1 - frac) + mono[j + 1] * frac : mono.back();
    }
    qToLittleEndian(ToSample(v), samples + i);
  }
  return pcm;
}

QString PackClipBank(const QString& folder, const QString& bankFile) {
  const QDir root(folder);
  if (!root.exists()) return QStringLiteral("%1: no such folder").arg(folder);
  QStringList files;
  QDirIterator it(folder, {QStringLiteral("*.wav")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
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
    clips.push_back({root.relativeFilePath(file).toLower().toUtf8(), std::move(pcm), in.size()});
  }

  QByteArray index(kHeaderBytes + kEntryBytes * static_cast<qint64>(clips.size()), '\0');
  std::memcpy(index.data(), kMagic, sizeof kMagic);
  qToLittleEndian<quint32>(static_cast<quint32>(clips.size()), index.data() + 8);
  QByteArray keys;
  for (const Clip& clip : clips) keys += clip.key;
  qint64 keyAt = index.size();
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
  if (dataAt + blob.size() > 0xFFFFFFFFLL) return QStringLiteral("%1: the clips do not fit one bank").arg(folder);
  qToLittleEndian<quint32>(static_cast<quint32>(dataAt), index.data() + 12);

  QSaveFile out(bankFile);
  if (!out.open(QIODevice::WriteOnly)) return QStringLiteral("%1: %2").arg(bankFile, out.errorString());
  out.write(index);
  out.write(keys);
  if ((index.size() + keys.size()) & 1) out.write("", 1);
  out.write(blob);
  if (!out.commit()) return QStringLiteral("%1: %2").arg(bankFile, out.errorString());
  return {};
}

bool ClipBank::open(const QString& bankFile) {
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
  whole = whole && kHeaderBytes + kEntryBytes * count <= dataStart && dataStart <= size;
  const QByteArray index = whole ? m_file.read(dataStart - kHeaderBytes) : QByteArray();
  whole = whole && index.size() == dataStart - kHeaderBytes;
  for (qint64 i = 0; whole && i < count; ++i) {
    const char* entry = index.constData() + kEntryBytes * i;
    const qint64 keyAt = U32(entry), keyLength = U32(entry + 4), dataAt = U32(entry + 8), bytes = U32(entry + 12);
    whole = keyAt >= kHeaderBytes && keyAt + keyLength <= dataStart && dataAt >= dataStart &&
            dataAt + bytes <= size && (bytes & 1) == 0;
    if (whole) {
      m_entries.insert(QString::fromUtf8(index.constData() + keyAt - kHeaderBytes, keyLength),
                       Entry{dataAt, bytes, static_cast<qint64>(qFromLittleEndian<quint64>(entry + 16))});
    }
  }
  if (!whole) {
    m_entries.clear();
    m_file.close();
    return false;
  }
  m_modifiedMs = m_file.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch();
  return true;
}

QByteArray ClipBank::samples(const QString& key, qint64 size, qint64 modifiedMs) {
  const auto it = m_entries.constFind(key);
  if (it == m_entries.cend() || it->sourceSize != size || modifiedMs > m_modifiedMs) return {};
  QByteArray pcm = m_file.seek(it->offset) ? m_file.read(it->bytes) : QByteArray();
  return pcm.size() == it->bytes ? pcm : QByteArray();
}

}  // namespace tuvo::ui
