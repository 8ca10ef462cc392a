// The voice engine module: speaks a word with flite in the toy's own voice
// and finishes it as the voice recipe finishes the built-in clips (22050 Hz,
// the same trims, fades, level and tail, the recipe's pronunciations; a clip
// too long for a word's slot is played faster with a pitch-preserving tempo
// change, never cut).

#include <dlfcn.h>
#include <sox.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "speech/engine.h"
#include "speech/finish.h"

extern "C" {
#include <flite/flite.h>
}

// Set by the build from the voice recipe and its slot table.
#ifndef TUVO_FLITE_VOICE
#error "TUVO_FLITE_VOICE names the flite voice"
#endif
#define TUVO_CAT2(a, b) a##b
#define TUVO_CAT(a, b) TUVO_CAT2(a, b)
#define TUVO_STR2(a) #a
#define TUVO_STR(a) TUVO_STR2(a)

extern "C" cst_voice* TUVO_CAT(register_cmu_us_, TUVO_FLITE_VOICE)(const char* voxdir);

namespace tuvo::speech {
namespace {

constexpr double kWordSlotSeconds = TUVO_WORD_SLOT_SECONDS;
constexpr double kSlotFill = TUVO_SLOT_FILL;        // share of a slot the sound may take
constexpr double kHeadroom = TUVO_SLOT_HEADROOM;    // aim a little under that
constexpr int kMaxTempoTries = 4;

FinishRule Rule() {
  FinishRule rule;
  rule.leadSkipSeconds = TUVO_LEAD_SKIP_SECONDS;
  rule.silenceDb = TUVO_SILENCE_DB;
  rule.startHoldSeconds = TUVO_START_HOLD_SECONDS;
  rule.tailSeconds = TUVO_TAIL_SECONDS;
#ifdef TUVO_SPEECH_RMS_DB
  rule.rmsDb = TUVO_SPEECH_RMS_DB;
  rule.ceilingDb = TUVO_SPEECH_CEILING_DB;
#else
  rule.peakDb = TUVO_SPEECH_PEAK_DB;
#endif
  return rule;
}

cst_voice* g_voice = nullptr;
std::once_flag g_started;

// The voice recipe's own pronunciations, beside this module, if there.
std::string LexiconFile() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&tuvo_voice_engine), &info) == 0 || info.dli_fname == nullptr) return {};
  std::string path = info.dli_fname;
  path = path.substr(0, path.find_last_of('/') + 1) + "tuvo-voice.lex";
  return access(path.c_str(), R_OK) == 0 ? path : std::string();
}

void Start() {
  sox_init();
  sox_get_globals()->verbosity = 0;  // messages come back as errors, not on the terminal
  flite_init();
  g_voice = TUVO_CAT(register_cmu_us_, TUVO_FLITE_VOICE)(nullptr);
  if (const std::string lexicon = LexiconFile(); g_voice && !lexicon.empty()) {
    flite_voice_add_lex_addenda(g_voice, lexicon.c_str());
  }
}

// One pass of samples through a libsox effect, from memory to memory.
struct Flow {
  const std::vector<sox_sample_t>* in = nullptr;
  std::size_t read = 0;
  std::vector<sox_sample_t>* out = nullptr;
};
thread_local Flow* t_flow = nullptr;

int InputDrain(sox_effect_t*, sox_sample_t* obuf, size_t* osamp) {
  const std::size_t n = std::min(*osamp, t_flow->in->size() - t_flow->read);
  std::copy_n(t_flow->in->data() + t_flow->read, n, obuf);
  t_flow->read += n;
  *osamp = n;
  return n > 0 ? SOX_SUCCESS : SOX_EOF;
}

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
    std::free(e);
  };
  add(sox_create_effect(&kInput), 0, nullptr);
  const sox_effect_handler_t* handler = sox_find_effect(name);
  add(handler ? sox_create_effect(handler) : nullptr, static_cast<int>(args.size()), args.data());
  add(sox_create_effect(&kOutput), 0, nullptr);
  if (ok) ok = sox_flow_effects(chain, nullptr, nullptr) == SOX_SUCCESS;
  if (chain) sox_delete_effects_chain(chain);
  t_flow = nullptr;
  return ok;
}

std::vector<float> ToFloat(const std::vector<sox_sample_t>& samples) {
  std::vector<float> out(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) out[i] = static_cast<float>(samples[i] / 2147483648.0);
  return out;
}

double Seconds(const std::vector<float>& sound) { return static_cast<double>(sound.size()) / kSampleRate; }

int Fail(char* error, std::size_t size, const std::string& what) {
  if (size > 0) std::snprintf(error, size, "%s", what.c_str());
  return 0;
}

int Speak(const char* text, std::int16_t** samples, std::size_t* count, char* error, std::size_t errorSize) {
  std::call_once(g_started, Start);
  if (g_voice == nullptr) return Fail(error, errorSize, "the flite voice " TUVO_STR(TUVO_FLITE_VOICE) " did not load");

  cst_wave* wave = flite_text_to_wave(text, g_voice);
  if (wave == nullptr || wave->num_samples <= 0 || wave->num_channels != 1) {
    if (wave) delete_wave(wave);
    return Fail(error, errorSize, std::string("flite said nothing for \"") + text + "\"");
  }
  std::vector<sox_sample_t> raw(static_cast<std::size_t>(wave->num_samples));
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = SOX_SIGNED_16BIT_TO_SAMPLE(wave->samples[i], );
  const double rawRate = wave->sample_rate;
  delete_wave(wave);

  std::vector<sox_sample_t> resampled;
  if (!RunEffect("rate", {}, raw, rawRate, kSampleRate, resampled)) {
    return Fail(error, errorSize, "the resampler refused the clip");
  }
  const FinishRule rule = Rule();
  const std::vector<float> take = ToFloat(resampled);
  std::vector<float> sound = TrimSound(take, rule.leadSkipSeconds, rule);

  // Too long for a word's slot: the take played faster, at the same pitch,
  // until its sound fits. Never cut.
  const double aim = kWordSlotSeconds * kSlotFill * kHeadroom;
  double tempo = 1;
  for (int tries = 0; tries < kMaxTempoTries && Seconds(sound) > aim; ++tries) {
    tempo = NextTempo(tempo, Seconds(sound), aim);
    char factor[32];
    std::snprintf(factor, sizeof factor, "%.3f", tempo);
    std::vector<sox_sample_t> faster;
    if (!RunEffect("tempo", {"-s", factor}, resampled, kSampleRate, kSampleRate, faster)) {
      return Fail(error, errorSize, "the tempo change refused the clip");
    }
    sound = TrimSound(ToFloat(faster), rule.leadSkipSeconds / tempo, rule);
  }
  if (sound.empty()) return Fail(error, errorSize, std::string("the clip for \"") + text + "\" is silent");

  const Pcm clip = LevelAndTail(sound, rule);
  *samples = static_cast<std::int16_t*>(std::malloc(clip.size() * sizeof(std::int16_t)));
  if (*samples == nullptr) return Fail(error, errorSize, "out of memory");
  std::copy(clip.begin(), clip.end(), *samples);
  *count = clip.size();
  return 1;
}

void Release(std::int16_t* samples) { std::free(samples); }

const TuvoVoiceEngine kEngine = {TUVO_VOICE_ENGINE_ABI, TUVO_VOICE_KEY, Speak, Release};

}  // namespace
}  // namespace tuvo::speech

extern "C" __attribute__((visibility("default"))) const TuvoVoiceEngine* tuvo_voice_engine(void) {
  return &tuvo::speech::kEngine;
}
