#pragma once

// The toy's voice: every clip of it, the built-in ones at build time and a
// family's own words at run time, made by this one code with flite and
// libsox, and finished by the rules of finish.h.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "speech/finish.h"

namespace tuvo::speech {

// The slot table (assets/voice/slots.tsv): how long the toy lets each clip
// play. Rows are "glob<TAB>seconds", matched against a clip's path written
// with "/" ignoring letter case, the first match winning; the "fill" row is
// the share of a slot that a clip's sound may take.
struct SlotTable {
  struct Row {
    std::string pattern;
    double seconds = 0;
  };
  std::vector<Row> rows;
  double fill = 0;

  std::optional<double> SlotOf(const std::string& path) const;
};

// The pronunciation table (assets/voice/pronunciations.tsv): words flite
// would say wrongly for this toy, as "word<TAB>phones".
struct Pronunciation {
  std::string word;
  std::string phones;
  int line = 0;
};

// The tables parsed; false with "NAME line N: what is wrong" in `error`.
bool ParseSlots(std::string_view text, const std::string& name, SlotTable& table, std::string& error);
bool ParsePronunciations(std::string_view text, const std::string& name, std::vector<Pronunciation>& rows,
                         std::string& error);

// The pronunciation table parsed, and every phone of it checked against the
// voice's own: flite only warns about a phone it does not know, and a typo
// would otherwise slip into the clips unheard.
bool CheckPronunciations(std::string_view text, const std::string& name, std::vector<Pronunciation>& rows,
                         std::string& error);

// The tables as the build found them in assets/voice.
extern const std::string_view kSlotsText;
extern const std::string_view kPronunciationsText;

// A finished clip, and how it was made.
struct Clip {
  Pcm pcm;
  double soundSeconds = 0;  // before the tail
  double tempo = 1;         // faster than 1 when it had to be to fit its slot
};

// Loads the voice with its pronunciations, once a process (flite's voice is
// not safe to share between threads: callers speak from one thread at a
// time). False, with why in `error`, when the voice cannot speak: a row of
// the pronunciation table flite cannot use fails here, with its line.
bool StartVoice(std::string& error);

// Says `text` as one clip whose sound fits `slotSeconds` times the table's
// fill: played faster at the same pitch when it would not, never cut.
bool Speak(const std::string& text, double slotSeconds, double fill, Clip& clip, std::string& error);

// Chime `n` (1, 2 or 3): a short bell-like arpeggio, rising and growing with n.
bool Chime(int n, Clip& clip, std::string& error);

}  // namespace tuvo::speech
