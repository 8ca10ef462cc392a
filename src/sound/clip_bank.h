#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>

#include "wav/wav.h"

namespace tuvo::sound {

// Every clip the player holds is signed 16-bit little-endian mono PCM at
// this rate.
inline constexpr int kClipSampleRate = wav::kSampleRate;

// The name of the packed clip bank inside a sounds folder.
inline constexpr char kClipBankName[] = "clips.bank";

// The samples of a WAV file (any form wav::Decode reads) as the player holds
// them: mixed down to one channel at kClipSampleRate. A file that is not such
// a WAV, or was cut short (its data shorter than its header says), gives a
// null array and, in `error`, what is wrong with it: a clip played cut off
// would pass for a whole one, so it counts as missing.
QByteArray DecodeWav(const QByteArray& wav, QString* error = nullptr);

// Writes the bank of a sounds folder: every *.wav file under `folder`,
// decoded, under its lower-case path relative to the folder. Returns an empty
// string, or what went wrong (the first file that does not decode, or the
// bank that cannot be written); on failure no bank is left behind.
QString PackClipBank(const QString& folder, const QString& bankFile);

// A packed clip bank: opening it reads only its index, and a clip's samples
// are read from the file each time they are asked for, so that the program
// does not grow with every clip it has said. The bank is a cache of the
// folder it lies in: a clip is taken from it only while the file it was
// packed from is unchanged (same size, not newer than the bank).
class ClipBank {
 public:
  // Opens `bankFile` and reads its index; false (and an empty bank) when it
  // is missing or is not a whole, well-formed bank.
  bool open(const QString& bankFile);

  // The samples packed from the file at `key` (its lower-case path within
  // the folder), if that file is still the one that was packed: `size`
  // bytes, last modified `modifiedMs` (ms since the epoch). Otherwise, or if
  // the bank cannot be read, a null array.
  QByteArray samples(const QString& key, qint64 size, qint64 modifiedMs);

  int count() const { return static_cast<int>(m_entries.size()); }

 private:
  struct Entry {
    qint64 offset;
    qint64 bytes;
    qint64 sourceSize;
  };
  QFile m_file;
  qint64 m_modifiedMs = 0;
  QHash<QString, Entry> m_entries;
};

}  // namespace tuvo::sound
