/*
 * Makes every voice clip and parses the two voice tables. Speak first runs StartVoice, which loads
 * the flite voice once per process and adds the pronunciation table to it. It then synthesizes the
 * text, trims it at flite's own rate and retimes it with libsox's tempo effect until it fits its
 * slot. Last, it resamples to kSampleRate and applies the loudness and tail rules from finish.h.
 * Chime builds its notes from sines and finishes them by the chime rule. RunEffect connects libsox
 * to memory through a thread-local Flow, so each thread can run only one chain at a time.
 */
#include "speech/clip_maker.h"

#include <fnmatch.h>
#include <sox.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <numbers>
#include <regex>

extern "C" {
#include <flite/flite.h>
// The voice's registration function, declared with C linkage. Start and CheckPronunciations both
// call it with a null voice directory.
cst_voice* register_cmu_us_rms(const char* voxdir);
}

namespace tuvo::speech {
namespace {

// The lines of a table, without carriage returns, blank lines and comments,
// each with its number; `row` gets the fields of each and says what is wrong.
template <typename Row>
bool ForEachRow(std::string_view text, const std::string& name, std::string& error, Row row) {
  int number = 0;
  // The first row whose callback returns an error stops the walk, and that error is the only one
  // reported.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string line(text.substr(0, end));
    // With no newline left, substr(0, npos) has already taken the rest of the text, so the loop
    // ends on the next test.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // The count includes blank and comment lines, so a reported number is the line's number in the
    // file.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    const std::size_t tab = line.find('\t');
    const std::string first = line.substr(0, tab);
    // Only the field between the first and second tab is kept: "a*\t1.5\tx" gives "a*" and "1.5".
    // A line with no tab gives an empty second field, which both tables' patterns reject.
    std::string second = tab == std::string::npos ? std::string() : line.substr(tab + 1);
    second = second.substr(0, second.find('\t'));
    const std::string wrong = row(first, second, number);
    if (!wrong.empty()) {
      error = name + " line " + std::to_string(number) + ": " + wrong;
      return false;
    }
  }
  return true;
}

}  // namespace

// Matching stops at the first row that fits. FNM_PATHNAME is not set, so "*" also matches "/" in
// the path. No match gives nullopt.
std::optional<double> SlotTable::SlotOf(const std::string& path) const {
  for (const Row& row : rows) {
    if (::fnmatch(row.pattern.c_str(), path.c_str(), FNM_CASEFOLD) == 0) return row.seconds;
  }
  return std::nullopt;
}

bool ParseSlots(std::string_view text, const std::string& name, SlotTable& table, std::string& error) {
  SlotTable out;
  // Only plain decimals pass: "1", "0.75". A sign, an exponent or ".5" is reported as bad.
  static const std::regex kSeconds("[0-9]+(\\.[0-9]+)?");
  const bool ok = ForEachRow(text, name, error, [&](const std::string& pattern, const std::string& seconds, int) {
    if (!std::regex_match(seconds, kSeconds)) return "bad seconds '" + seconds + "' for '" + pattern + "'";
    // A repeated "fill" row overwrites the earlier one. Repeated patterns are all kept, but only
    // the first can ever match.
    if (pattern == "fill") {
      out.fill = std::stod(seconds);
    } else {
      out.rows.push_back({pattern, std::stod(seconds)});
    }
    return std::string();
  });
  if (!ok) return false;
  // Both checks run, so when both fail the error names the missing slots. "fill\t0" counts as no
  // fill row.
  if (out.fill <= 0) error = name + " has no 'fill' row";
  if (out.rows.empty()) error = name + " has no slots";
  if (out.fill <= 0 || out.rows.empty()) return false;
  // `table` changes only on success.
  table = std::move(out);
  return true;
}

bool ParsePronunciations(std::string_view text, const std::string& name, std::vector<Pronunciation>& rows,
                         std::string& error) {
  std::vector<Pronunciation> out;
  static const std::regex kWord("[a-z']+");
  // Phones are lower-case names, each with an optional stress digit 0–2, separated by single
  // spaces: "t ah0 v ow1".
  static const std::regex kPhones("[a-z]+[0-2]?( [a-z]+[0-2]?)*");
  const bool ok = ForEachRow(text, name, error, [&](const std::string& word, const std::string& phones, int line) {
    if (!std::regex_match(word, kWord)) return "'" + word + "' is not a word in lower case";
    if (!std::regex_match(phones, kPhones)) return "'" + phones + "' is not a list of phones";
    // The line number is kept so that CheckPronunciations can point at the row.
    out.push_back({word, phones, line});
    return std::string();
  });
  if (ok) rows = std::move(out);
  return ok;
}

namespace {

// Used only to name the table in error messages.
constexpr char kPronunciationsName[] = "pronunciations.tsv";

// Set only by Start, which runs once under g_started. After that they are only read.
cst_voice* g_voice = nullptr;
std::string g_startError;
std::once_flag g_started;

const cst_lexicon* Lexicon(cst_voice* voice) { return val_lexicon(feat_val(voice->features, "lexicon")); }

// The pronunciations handed to the voice as lexicon entries of its own.
std::string AddPronunciations(cst_voice* voice) {
  std::vector<Pronunciation> rows;
  std::string error;
  // Returns an empty string on success. This parse registers the voice again, through
  // CheckPronunciations.
  if (!CheckPronunciations(kPronunciationsText, kPronunciationsName, rows, error)) return error;
  if (rows.empty()) return {};
  std::string lex;
  // One flite addenda line per row, "word : phones".
  for (const Pronunciation& row : rows) lex += row.word + " : " + row.phones + "\n";
  // flite reads its addenda from a file only.
  char path[] = "/tmp/tuvo-voice-lex.XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return "cannot write a scratch file in /tmp";
  // A short write counts as a failure; nothing retries it.
  const bool written = ::write(fd, lex.data(), lex.size()) == static_cast<ssize_t>(lex.size());
  ::close(fd);
  // A partly written file is never handed to flite. The file is deleted in both cases, once flite
  // has read it or been skipped.
  if (written) flite_voice_add_lex_addenda(voice, path);
  ::unlink(path);
  return written ? std::string() : "cannot write a scratch file in /tmp";
}

// libsox and flite must be initialized before any clip is made.
void Start() {
  sox_init();
  sox_get_globals()->verbosity = 0;  // messages come back as errors, not on the terminal
  flite_init();
  g_voice = register_cmu_us_rms(nullptr);
  if (g_voice == nullptr) {
    g_startError = "the flite voice rms did not load";
    return;
  }
  g_startError = AddPronunciations(g_voice);
  // A voice missing its pronunciations is dropped, so StartVoice fails and no clip is spoken
  // without them.
  if (!g_startError.empty()) g_voice = nullptr;
}

// One pass of samples through a libsox effect, from memory to memory.
struct Flow {
  const std::vector<sox_sample_t>* in = nullptr;
  std::size_t read = 0;
  std::vector<sox_sample_t>* out = nullptr;
};
// The effect handlers below read this pointer. RunEffect sets it only while its chain runs and
// clears it after.
thread_local Flow* t_flow = nullptr;

// Gives up to *osamp samples per call and returns SOX_EOF once all are read, which ends the flow.
// With 1000 samples and *osamp 8192, the first call gives 1000 and the next gives 0 and EOF.
int InputDrain(sox_effect_t*, sox_sample_t* obuf, size_t* osamp) {
  const std::size_t n = std::min(*osamp, t_flow->in->size() - t_flow->read);
  std::copy_n(t_flow->in->data() + t_flow->read, n, obuf);
  t_flow->read += n;
  *osamp = n;
  return n > 0 ? SOX_SUCCESS : SOX_EOF;
}

// The last effect of the chain: it appends everything it is given and passes nothing on.
int OutputFlow(sox_effect_t*, const sox_sample_t* ibuf, sox_sample_t*, size_t* isamp, size_t* osamp) {
  t_flow->out->insert(t_flow->out->end(), ibuf, ibuf + *isamp);
  *osamp = 0;
  return SOX_SUCCESS;
}

const sox_effect_handler_t kInput = {"input", nullptr, SOX_EFF_MCHAN, nullptr, nullptr, nullptr, InputDrain, nullptr, nullptr, 0};
const sox_effect_handler_t kOutput = {"output", nullptr, SOX_EFF_MCHAN, nullptr, nullptr, OutputFlow, nullptr, nullptr, nullptr, 0};

// Runs `in` (at `inRate`) through one libsox effect with `args`, giving
// samples at `outRate`. False if libsox refused.
bool RunEffect(const char* name, std::vector<const char*> args, const std::vector<sox_sample_t>& in, double inRate,
               double outRate, std::vector<sox_sample_t>& out) {
  sox_encodinginfo_t encoding{};
  encoding.encoding = SOX_ENCODING_SIGN2;
  encoding.bits_per_sample = 16;
  sox_signalinfo_t inSignal{inRate, 1, 16, in.size(), nullptr};
  sox_signalinfo_t outSignal{outRate, 1, 16, SOX_UNKNOWN_LEN, nullptr};
  // `signal` is handed to each sox_add_effect in turn as the chain's running signal. `outSignal`
  // carries the rate the chain must end at.
  sox_signalinfo_t signal = inSignal;

  out.clear();
  Flow flow{&in, 0, &out};
  t_flow = &flow;
  sox_effects_chain_t* chain = sox_create_effects_chain(&encoding, &encoding);
  bool ok = chain != nullptr;
  const auto add = [&](sox_effect_t* e, int argc, const char** argv) {
    if (!ok || e == nullptr) {
      ok = false;
      return;
    }
    ok = sox_effect_options(e, argc, const_cast<char**>(argv)) == SOX_SUCCESS &&
         sox_add_effect(chain, e, &signal, &outSignal) == SOX_SUCCESS;
    // sox_add_effect keeps its own copy of the effect, so the created one is freed here.
    std::free(e);
  };
  add(sox_create_effect(&kInput), 0, nullptr);
  const sox_effect_handler_t* handler = sox_find_effect(name);
  // An effect name libsox does not know fails the run through the null effect.
  add(handler ? sox_create_effect(handler) : nullptr, static_cast<int>(args.size()), args.data());
  add(sox_create_effect(&kOutput), 0, nullptr);
  if (ok) ok = sox_flow_effects(chain, nullptr, nullptr) == SOX_SUCCESS;
  if (chain) sox_delete_effects_chain(chain);
  // Cleared so that no later handler call can reach the Flow, which lives only on this call's
  // stack.
  t_flow = nullptr;
  return ok;
}

std::vector<float> ToFloat(const std::vector<sox_sample_t>& samples) {
  std::vector<float> out(samples.size());
  // Divides by 2^31 to map libsox's 32-bit samples to [-1, 1): 1073741824 becomes 0.5.
  for (std::size_t i = 0; i < samples.size(); ++i) out[i] = static_cast<float>(samples[i] / 2147483648.0);
  return out;
}

std::vector<sox_sample_t> FromFloat(const std::vector<float>& samples) {
  std::vector<sox_sample_t> out(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Clamped so that +1.0, which gives 2^31, becomes 2147483647 instead of overflowing.
    out[i] = static_cast<sox_sample_t>(std::clamp(std::lround(samples[i] * 2147483648.0), -2147483647L, 2147483647L));
  }
  return out;
}

// Correct only for samples at kSampleRate: the resampled speech or a chime.
double Seconds(const std::vector<float>& sound) { return static_cast<double>(sound.size()) / kSampleRate; }

// Returns false so callers can write `return Fail(error, ...)`.
bool Fail(std::string& error, std::string why) {
  error = std::move(why);
  return false;
}

// The chimes: each a few struck notes, one every `step` seconds.
struct Tones {
  std::vector<double> hertz;
  double step;
};
const Tones kChimes[] = {
    {{784, 1046.5}, 0.16},                  // G5 C6
    {{1046.5, 1318.5, 1568}, 0.14},         // C6 E6 G6
    {{1046.5, 1318.5, 1568, 2093}, 0.11},   // C6 E6 G6 C7
};
// A struck note: the fundamental with two quiet overtones (the octave and a
// bell's inharmonic 2.76), dying away over its length.
struct Partial {
  double ratio;
  double level;
};
// {ratio to the note's frequency, amplitude}.
constexpr Partial kPartials[] = {{1, 0.8}, {2, 0.12}, {2.76, 0.08}};
constexpr double kNoteSeconds = 0.8;
// Full level is held from the end of the 4 ms attack until the decay begins, 10 ms into the 0.8 s
// note.
constexpr double kAttackSeconds = 0.004;
constexpr double kDecaySeconds = 0.79;

// A logarithmic fade: 0 dB down to -100 dB over the ramp.
double LogFade(double position) { return std::pow(0.1, (1 - std::clamp(position, 0.0, 1.0)) * 5); }

}  // namespace

bool CheckPronunciations(std::string_view text, const std::string& name, std::vector<Pronunciation>& rows,
                         std::string& error) {
  std::vector<Pronunciation> parsed;
  if (!ParsePronunciations(text, name, parsed, error)) return false;
  flite_init();
  cst_voice* voice = register_cmu_us_rms(nullptr);  // flite keeps one voice a process
  if (voice == nullptr) return Fail(error, "the flite voice rms did not load");
  const cst_lexicon* lexicon = Lexicon(voice);
  for (const Pronunciation& row : parsed) {
    // Each space-separated phone, exactly as written, must equal an entry of the lexicon's
    // null-terminated phone table. After the last phone, `from` goes past size() and the loop
    // ends.
    for (std::size_t from = 0; from < row.phones.size();) {
      const std::size_t end = std::min(row.phones.find(' ', from), row.phones.size());
      const std::string phone = row.phones.substr(from, end - from);
      bool known = false;
      for (int i = 0; lexicon->phone_table[i] != nullptr && !known; ++i) known = phone == lexicon->phone_table[i];
      if (!known) {
        return Fail(error, name + " line " + std::to_string(row.line) + ": flite has no phone '" + phone +
                               "' (its phones: flite -ps -t 'any words')");
      }
      from = end + 1;
    }
  }
  // `rows` changes only once every phone is known.
  rows = std::move(parsed);
  return true;
}

bool StartVoice(std::string& error) {
  std::call_once(g_started, Start);
  // Start runs once, so a failed start is never retried: every later call fails with the same
  // stored message.
  return g_voice != nullptr || Fail(error, g_startError);
}

bool Speak(const std::string& text, double slotSeconds, double fill, Clip& clip, std::string& error) {
  if (!StartVoice(error)) return false;
  // The voice draws the noise of its unvoiced sounds from rand(): seeded
  // alike for every take, a text always sounds the same, whatever was said
  // before it in this process.
  std::srand(1);
  cst_wave* wave = flite_text_to_wave(text.c_str(), g_voice);
  // A null, empty or multi-channel wave is treated as saying nothing.
  if (wave == nullptr || wave->num_samples <= 0 || wave->num_channels != 1) {
    if (wave) delete_wave(wave);
    return Fail(error, "flite said nothing for \"" + text + "\"");
  }
  std::vector<sox_sample_t> raw(static_cast<std::size_t>(wave->num_samples));
  // Brings each of flite's 16-bit samples into libsox's 32-bit range.
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = SOX_SIGNED_16BIT_TO_SAMPLE(wave->samples[i], );
  const double rawRate = wave->sample_rate;
  delete_wave(wave);

  // Trimmed at flite's own rate, then brought to the clip's rate.
  const FinishRule rule = SpeechRule();
  const std::vector<float> take = ToFloat(raw);
  std::vector<float> sound = TrimSound(take, rule.leadSkipSeconds, rule, static_cast<int>(rawRate));

  // Too long for its slot: the take played faster, at the same pitch, until
  // its sound fits, always from the take as spoken so that it is changed once.
  const double aim = slotSeconds * fill * kSlotHeadroom;
  double tempo = 1;
  const auto seconds = [&] { return static_cast<double>(sound.size()) / rawRate; };
  // A trimmed sound of 2.0 s gives tempo 1 × 2.0 × 1.01 / 1.746 ≈ 1.157 and is retried. After
  // kMaxTempoTries tries the clip is kept even if it is still too long.
  for (int tries = 0; tries < kMaxTempoTries && seconds() > aim; ++tries) {
    tempo = NextTempo(tempo, seconds(), aim);
    char factor[32];
    // The effect receives the tempo rounded to three decimals, e.g. "1.157".
    std::snprintf(factor, sizeof factor, "%.3f", tempo);
    std::vector<sox_sample_t> faster;
    // Always starts from `raw`, with tempo's "-s" speech setting.
    if (!RunEffect("tempo", {"-s", factor}, raw, rawRate, rawRate, faster)) {
      return Fail(error, "the tempo change refused the clip");
    }
    // The lead pause shrinks with the tempo, so the skip is scaled to match.
    sound = TrimSound(ToFloat(faster), rule.leadSkipSeconds / tempo, rule, static_cast<int>(rawRate));
  }
  if (sound.empty()) return Fail(error, "the clip for \"" + text + "\" is silent");

  std::vector<sox_sample_t> resampled;
  // The trimmed float sound is converted back to libsox samples and resampled from flite's rate to
  // kSampleRate.
  if (!RunEffect("rate", {}, FromFloat(sound), rawRate, kSampleRate, resampled)) {
    return Fail(error, "the resampler refused the clip");
  }
  const std::vector<float> clipSound = ToFloat(resampled);
  // The gain is measured on the sound at flite's rate and applied to the resampled one.
  // soundSeconds is the resampled length, before the tail.
  clip = {GainAndTail(clipSound, LevelGainDb(sound, rule), rule), Seconds(clipSound), tempo};
  return true;
}

bool Chime(int n, Clip& clip, std::string& error) {
  if (n < 1 || n > static_cast<int>(std::size(kChimes))) return Fail(error, "there is no chime " + std::to_string(n));
  const Tones& tones = kChimes[n - 1];
  const auto note = static_cast<std::size_t>(std::lround(kNoteSeconds * kSampleRate));
  const auto attack = static_cast<std::size_t>(std::lround(kAttackSeconds * kSampleRate));
  const auto decay = static_cast<std::size_t>(std::lround(kDecaySeconds * kSampleRate));
  std::vector<float> take;
  for (std::size_t k = 0; k < tones.hertz.size(); ++k) {
    // Notes start k × step apart. For chime 2 they start at 0, 0.14 and 0.28 s, so the take is
    // 1.08 s long.
    const auto at = static_cast<std::size_t>(std::lround(tones.step * static_cast<double>(k) * kSampleRate));
    // Grows the buffer with zeros so that overlapping notes add into it.
    take.resize(std::max(take.size(), at + note), 0.0f);
    for (std::size_t i = 0; i < note; ++i) {
      const double t = static_cast<double>(i) / kSampleRate;
      double s = 0;
      for (const Partial& p : kPartials) s += p.level * std::sin(2 * std::numbers::pi * tones.hertz[k] * p.ratio * t);
      if (i < attack) s *= LogFade(static_cast<double>(i) / static_cast<double>(attack));
      if (note - i <= decay) s *= LogFade(static_cast<double>(note - i) / static_cast<double>(decay));
      take[at + i] += static_cast<float>(s / static_cast<double>(tones.hertz.size()));  // mixed, not summed
    }
  }
  const FinishRule rule = ChimeRule();
  // No lead skip, and the default rate, since the take was made at kSampleRate.
  const std::vector<float> sound = TrimSound(take, 0, rule);
  if (sound.empty()) return Fail(error, "chime " + std::to_string(n) + " is silent");
  // Brought to ChimeRule's peak with its tail; chimes are never retimed.
  clip = {LevelAndTail(sound, rule), Seconds(sound), 1};
  return true;
}

}  // namespace tuvo::speech
