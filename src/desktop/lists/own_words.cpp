#include "desktop/lists/own_words.h"

#include <QMetaObject>
#include <cstdio>

#include "sound/clip_player.h"
#include "toy/voice/clips.h"

namespace tuvo::desktop {

OwnWords::OwnWords(sound::ClipPlayer& player, speech::WordSpeaker::Options options, QObject* parent)
    : QObject(parent), m_player(player), m_options(std::move(options)) {}

// The speaker's worker is joined before anything it reports to goes.
OwnWords::~OwnWords() { m_speaker.reset(); }

void OwnWords::use(const Vocabulary& words) {
  m_words.clear();
  std::vector<std::string> toMake;
  for (const std::string& word : words.All()) {
    const QString clip = QString::fromStdString(WordClip(word));
    if (m_words.contains(clip) || m_player.hasClip(clip)) continue;  // a built-in word, or made before
    m_words.insert(clip, word);
    toMake.push_back(word);
  }
  if (toMake.empty()) return;
  if (!m_speaker) {
    m_speaker = std::make_unique<speech::WordSpeaker>(m_options, [this](const std::string& word, bool spoken) {
      // On the worker: tell the window's thread.
      const QString clip = QString::fromStdString(WordClip(word));
      QMetaObject::invokeMethod(this, [this, clip, spoken] { heard(clip, spoken); }, Qt::QueuedConnection);
    });
  }
  m_speaker->Prepare(toMake);
}

bool OwnWords::ready(const QString& toyPath) {
  const auto word = m_words.constFind(toyPath);
  if (word == m_words.constEnd() || m_handed.contains(toyPath)) return true;
  const std::optional<speech::Pcm> pcm = m_speaker->Take(*word);
  if (!pcm) return false;  // Take has put it first in line
  if (pcm->empty()) {
    m_handed.insert(toyPath, false);  // the player plays the alert tone for it
    return true;
  }
  m_player.addClip(toyPath, QByteArray(reinterpret_cast<const char*>(pcm->data()),
                                       static_cast<qsizetype>(pcm->size() * sizeof(std::int16_t))));
  m_handed.insert(toyPath, true);
  return true;
}

void OwnWords::heard(const QString& toyPath, bool spoken) {
  if (!spoken && !m_failureTold && m_speaker) {
    // Said once: the words then play the alert tone, as any missing clip does.
    m_failureTold = true;
    std::fprintf(stderr, "tuvo: %s\n", m_speaker->LastError().c_str());
  }
  emit clipDone(toyPath);
}

}  // namespace tuvo::desktop
