#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "speech/engine.h"
#include "speech/finish.h"
#include "speech/clip_maker.h"
#include "speech/word_speaker.h"

namespace tuvo::speech {
namespace {

namespace fs = std::filesystem;

// The built-in clips' rule: a word's sound takes at most its share of the
// slot, at the voice's level, followed by its tail.
double MaxSoundSeconds() {
  SlotTable slots;
  std::string error;
  EXPECT_TRUE(ParseSlots(kSlotsText, "slots.tsv", slots, error)) << error;
  return slots.SlotOf("sounds/words/WORD.wav").value_or(0) * slots.fill;
}
const std::size_t kTail = static_cast<std::size_t>(kSampleRate * SpeechRule().tailSeconds + 0.5);

double Db(double level) { return 20 * std::log10(level); }

double Seconds(std::size_t samples) { return static_cast<double>(samples) / kSampleRate; }

std::int16_t PeakOf(const Pcm& pcm) {
  int peak = 0;
  for (std::int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return static_cast<std::int16_t>(peak);
}

fs::path ScratchRoot() { return fs::temp_directory_path() / ("tuvo-speech-test-" + std::to_string(::getpid())); }

// A fresh, empty folder of the test's own.
fs::path ScratchDir(const std::string& name) {
  const fs::path dir = ScratchRoot() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Removes every scratch folder once the tests are done.
class Scratch : public ::testing::Environment {
 public:
  void TearDown() override { fs::remove_all(ScratchRoot()); }
};
const auto* const kScratch = ::testing::AddGlobalTestEnvironment(new Scratch);

WordSpeaker::Options InCache(const fs::path& dir) { return {TUVO_TEST_ENGINE, dir}; }

// Checks a clip against the rule the built-in word clips keep.
void ExpectFinishedSpeech(const Pcm& pcm, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_GT(pcm.size(), kTail);
  const Pcm sound(pcm.begin(), pcm.end() - static_cast<std::ptrdiff_t>(kTail));
  EXPECT_GT(Seconds(sound.size()), 0.15);  // a word, not a click
  EXPECT_LE(Seconds(sound.size()), MaxSoundSeconds());
  // As loud as the built-in clips.
  const double peakDb = Db(PeakOf(sound) / 32767.0);
  const FinishRule rule = SpeechRule();
  double energy = 0;
  for (std::int16_t s : sound) energy += static_cast<double>(s) * s;
  const double rmsDb = Db(std::sqrt(energy / static_cast<double>(sound.size())) / 32767.0);
  // At the loudness, unless that would have put a peak above the ceiling.
  if (std::abs(peakDb - rule.ceilingDb) > 0.1) {
    EXPECT_NEAR(rmsDb, *rule.rmsDb, 0.2);
  }
  EXPECT_LE(peakDb, rule.ceilingDb + 0.1);
  for (std::size_t i = sound.size(); i < pcm.size(); ++i) ASSERT_EQ(pcm[i], 0) << "tail sample " << i;
  // No silence left at the start: the first 10 ms already carry sound.
  const Pcm start(sound.begin(), sound.begin() + kSampleRate / 100);
  EXPECT_GT(PeakOf(start), 60);
}

// 0.1 s of silence, `seconds` of a 440 Hz tone at a quarter of full scale, 0.1 s of silence.
std::vector<float> Tone(double seconds) {
  std::vector<float> take(static_cast<std::size_t>((0.2 + seconds) * kSampleRate), 0.0f);
  for (std::size_t i = kSampleRate / 10; i < take.size() - kSampleRate / 10; ++i) {
    take[i] = 0.25f * static_cast<float>(std::sin(2 * M_PI * 440 * static_cast<double>(i) / kSampleRate));
  }
  return take;
}

TEST(FinishSound, TrimsTheSilenceAndFadesTheEdges) {
  FinishRule rule;
  rule.startHoldSeconds = 0.02;
  std::vector<float> take = Tone(0.2);
  // A hum under the silence level before and after the tone: not sound.
  for (std::size_t i = 0; i < take.size(); ++i) {
    if (take[i] == 0.0f) take[i] = 1e-4f * static_cast<float>(std::sin(2 * M_PI * 50 * static_cast<double>(i) / kSampleRate));
  }
  const std::vector<float> sound = TrimSound(take, 0, rule);
  EXPECT_NEAR(Seconds(sound.size()), 0.2, 0.003);
  EXPECT_LT(std::abs(sound.front()), 0.02);  // faded in
  EXPECT_LT(std::abs(sound.back()), 0.02);   // faded out

  // Skipping the first 0.15 s of the take leaves 0.15 s of the tone.
  EXPECT_NEAR(Seconds(TrimSound(take, 0.15, rule).size()), 0.15, 0.003);

  EXPECT_TRUE(TrimSound(std::vector<float>(1000, 0.0f), 0, rule).empty());
  EXPECT_TRUE(TrimSound({}, 0, rule).empty());
}

TEST(FinishSound, BringsTheSoundToItsLevelAndAddsTheTail) {
  const std::vector<float> sound = TrimSound(Tone(0.3), 0, FinishRule{});
  struct Case {
    const char* what;
    std::optional<double> rmsDb;
    double peakDb;  // of the result
  };
  // A sine's peak is 3 dB above its RMS (a little more here: the faded edges lower the RMS).
  const Case cases[] = {
      {"at a peak of -3 dB", std::nullopt, -3.0},
      {"at a loudness of -19 dB", -19.0, -16.0},
      {"loud, but no peak above the ceiling", -3.0, -1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FinishRule rule;
    rule.rmsDb = c.rmsDb;
    const Pcm clip = LevelAndTail(sound, rule);
    ASSERT_EQ(clip.size(), sound.size() + kTail);
    EXPECT_NEAR(Db(PeakOf(clip) / 32767.0), c.peakDb, 0.15);
    for (std::size_t i = sound.size(); i < clip.size(); ++i) ASSERT_EQ(clip[i], 0);
  }
}

TEST(SpeechEngine, SpeaksAPhraseTooLongForTheSlotFasterNotCut) {
  void* module = ::dlopen(TUVO_TEST_ENGINE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << ::dlerror();
  auto entry = reinterpret_cast<TuvoSpeechEngineEntry>(::dlsym(module, "tuvo_voice_engine"));
  ASSERT_NE(entry, nullptr);
  const TuvoSpeechEngine* engine = entry();
  EXPECT_EQ(engine->abi, TUVO_VOICE_ENGINE_ABI);
  EXPECT_STREQ(engine->key, kVoiceKey);

  const auto say = [engine](const char* text) {
    std::int16_t* samples = nullptr;
    std::size_t count = 0;
    char error[256] = "";
    EXPECT_EQ(engine->speak(text, &samples, &count, error, sizeof error), 1) << error;
    Pcm pcm(samples, samples + count);
    engine->release(samples);
    return pcm;
  };
  // A word, a word with an apostrophe, and a phrase of about 1.5 s that must be sped up.
  Pcm zebra;
  for (const char* text : {"zebra", "couldn't", "the quick brown fox jumps over"}) {
    const Pcm pcm = say(text);
    ExpectFinishedSpeech(pcm, text);
    if (zebra.empty()) zebra = pcm;
  }
  // The same text is the same clip, whatever was said before it: a family's
  // word is the twin of a built-in one.
  EXPECT_EQ(say("zebra"), zebra);
}

TEST(WordSpeaker, SpeaksEachWordOnceAndCachesItUnderTheVoiceKey) {
  const fs::path cache = ScratchDir("cache");
  std::atomic<int> heard = 0;
  {
    WordSpeaker speaker(InCache(cache), [&](const std::string&, bool spoken) { heard += spoken ? 1 : 100; });
    EXPECT_FALSE(speaker.EngineLoaded());
    speaker.Prepare({"ZEBRA", "YACHT", "ZEBRA", "COULDN'T"});
    speaker.WaitIdle();
    speaker.Prepare({"YACHT", "ZEBRA"});
    speaker.WaitIdle();
    EXPECT_TRUE(speaker.EngineLoaded());
    EXPECT_EQ(heard, 3);
    for (const std::string word : {"ZEBRA", "YACHT", "COULDN'T"}) {
      const fs::path file = cache / "words" / kVoiceKey / (word + ".wav");
      EXPECT_EQ(speaker.CacheFile(word), file);
      EXPECT_TRUE(fs::exists(file)) << file;
      const std::optional<Pcm> pcm = speaker.Take(word);
      ASSERT_TRUE(pcm.has_value());
      ExpectFinishedSpeech(*pcm, word);
    }
  }
  // The second time the same words come from the cache, and the voice is never loaded.
  WordSpeaker again(InCache(cache), nullptr);
  again.Prepare({"YACHT", "ZEBRA"});
  Pcm zebra;
  ASSERT_TRUE(ReadClip(cache / "words" / kVoiceKey / "ZEBRA.wav", zebra));
  EXPECT_EQ(again.WaitFor("ZEBRA"), zebra);
  again.WaitIdle();
  EXPECT_FALSE(again.EngineLoaded());
}

// A listener that records the order words are done in, and can hold the
// worker after the next word until the test lets it go.
class Turnstile {
 public:
  void Heard(const std::string& word) {
    std::unique_lock lock(mutex_);
    order_.push_back(word);
    if (!holdNext_) return;
    holdNext_ = false;
    holding_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !holding_; });
  }
  void HoldNext() {
    const std::lock_guard lock(mutex_);
    holdNext_ = true;
  }
  // Waits until the worker is held, then runs `meanwhile` and lets it go.
  void WhileHeld(const std::function<void()>& meanwhile) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return holding_; });
    meanwhile();
    holding_ = false;
    changed_.notify_all();
  }
  std::vector<std::string> Order() {
    const std::lock_guard lock(mutex_);
    return order_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> order_;
  bool holdNext_ = false;
  bool holding_ = false;
};

TEST(WordSpeaker, AWordAskedForIsMadeNextAndANewListDropsTheOldQueue) {
  Turnstile turnstile;
  WordSpeaker speaker(InCache(ScratchDir("hurry")), [&](const std::string& word, bool) { turnstile.Heard(word); });
  turnstile.HoldNext();
  speaker.Prepare({"APPLE", "BANANA", "CHERRY", "DAMSON", "ELDER"});
  turnstile.WhileHeld([&] { speaker.Hurry("ELDER"); });
  speaker.WaitIdle();
  EXPECT_EQ(turnstile.Order(), (std::vector<std::string>{"APPLE", "ELDER", "BANANA", "CHERRY", "DAMSON"}));

  turnstile.HoldNext();
  speaker.Prepare({"FIG", "GRAPE", "HAZEL"});
  turnstile.WhileHeld([&] { speaker.Prepare({"HAZEL", "APPLE", "LEMON"}); });
  speaker.WaitIdle();
  EXPECT_EQ(turnstile.Order(), (std::vector<std::string>{"APPLE", "ELDER", "BANANA", "CHERRY", "DAMSON", "FIG", "HAZEL",
                                                         "LEMON"}));
  EXPECT_FALSE(speaker.IsDone("GRAPE"));
}

// A cached clip that is not one, or was cut short (its data shorter than
// its header says), is damaged: the word is spoken again and the file
// remade whole, whether it was spoiled before the list came or after the
// word was made.
TEST(WordSpeaker, ASpoiledCacheFileIsSpokenAgain) {
  const auto notAClip = [](const fs::path& file) { std::ofstream(file, std::ios::trunc) << "not a clip"; };
  const auto cutShort = [](const fs::path& file) {
    if (!fs::exists(file)) {
      ASSERT_TRUE(WriteClip(file, wav::ToPcm(Tone(0.8))));
    }
    ASSERT_GT(fs::file_size(file), 8000u);
    fs::resize_file(file, 8000);
  };
  const struct {
    const char* what;
    std::function<void(const fs::path&)> spoil;
  } cases[] = {{"not a clip", notAClip}, {"cut short", cutShort}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path cache = ScratchDir("spoiled");
    const fs::path file = cache / "words" / kVoiceKey / "ZEBRA.wav";
    fs::create_directories(file.parent_path());
    c.spoil(file);
    WordSpeaker speaker(InCache(cache), nullptr);
    ExpectFinishedSpeech(speaker.WaitFor("ZEBRA"), "ZEBRA, spoiled before");
    Pcm onDisk;
    EXPECT_TRUE(ReadClip(file, onDisk));
    const auto whole = fs::file_size(file);

    c.spoil(file);
    EXPECT_FALSE(ReadClip(file, onDisk));
    ExpectFinishedSpeech(speaker.WaitFor("ZEBRA"), "ZEBRA, spoiled after");
    EXPECT_EQ(fs::file_size(file), whole);
  }
}

TEST(WordSpeaker, WithoutAWritableCacheTheWordsStayInMemory) {
  const fs::path blocked = ScratchDir("blocked") / "cache";
  std::ofstream(blocked) << "a file where the cache folder would go";
  WordSpeaker speaker(InCache(blocked), nullptr);
  ExpectFinishedSpeech(speaker.WaitFor("YACHT"), "YACHT");
  EXPECT_EQ(speaker.LastError(), "");
}

TEST(WordSpeaker, AMissingEngineGivesNoClipAndSaysWhy) {
  std::vector<std::pair<std::string, bool>> heard;
  std::mutex mutex;
  WordSpeaker speaker({"/nonexistent/tuvo-voice.so", ScratchDir("missing")}, [&](const std::string& word, bool spoken) {
    const std::lock_guard lock(mutex);
    heard.emplace_back(word, spoken);
  });
  EXPECT_TRUE(speaker.WaitFor("ZEBRA").empty());
  speaker.Prepare({"YACHT"});
  speaker.WaitIdle();
  EXPECT_FALSE(speaker.EngineLoaded());
  EXPECT_NE(speaker.LastError().find("cannot load the voice engine"), std::string::npos) << speaker.LastError();
  const std::lock_guard lock(mutex);
  EXPECT_EQ(heard, (std::vector<std::pair<std::string, bool>>{{"ZEBRA", false}, {"YACHT", false}}));
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(WordSpeaker, TheCacheFolderFollowsTheUsersSettings) {
  struct Case {
    const char* xdg;
    const char* home;
    fs::path dir;
  };
  const Case cases[] = {
      {"/somewhere/cache", "/home/teacher", "/somewhere/cache/tuvo"},
      {"relative/is/ignored", "/home/teacher", "/home/teacher/.cache/tuvo"},
      {nullptr, "/home/teacher", "/home/teacher/.cache/tuvo"},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    const ScopedEnv xdg("XDG_CACHE_HOME", c.xdg);
    const ScopedEnv home("HOME", c.home);
    EXPECT_EQ(WordSpeaker::DefaultCacheDir(), c.dir) << (c.xdg ? c.xdg : "(unset)");
  }
}

}  // namespace
}  // namespace tuvo::speech

namespace tuvo::speech {
namespace {

// A bad row of a voice table stops the render with the file, the line and
// what is wrong.
TEST(VoiceTables, ABadPronunciationRowSaysWhereAndWhat) {
  struct Case {
    const char* rows;
    const char* error;  // empty: the table is good
  };
  const Case cases[] = {
      {"# comment\n\napple\tae1 p ax0 l\tflite says it flat\n", ""},
      {"apple\tae1 p ax0 l\nlorry\tl oh1 r iy0\n", "pronunciations.tsv line 2: flite has no phone 'oh1'"},
      {"Apple\tae1 p ax0 l\n", "pronunciations.tsv line 1: 'Apple' is not a word in lower case"},
      {"apple\t\n", "pronunciations.tsv line 1: '' is not a list of phones"},
      {"apple\tae1  p\n", "pronunciations.tsv line 1: 'ae1  p' is not a list of phones"},
      {"apple\tae1 p ax0 l 7\n", "pronunciations.tsv line 1: 'ae1 p ax0 l 7' is not a list of phones"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    std::vector<Pronunciation> rows;
    std::string error;
    EXPECT_EQ(CheckPronunciations(c.rows, "pronunciations.tsv", rows, error), *c.error == '\0');
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error);
  }
  // The table the voice is built with holds.
  std::vector<Pronunciation> rows;
  std::string error;
  EXPECT_TRUE(CheckPronunciations(kPronunciationsText, "pronunciations.tsv", rows, error)) << error;
}

TEST(VoiceTables, SlotsMatchByPatternIgnoringCaseFirstRowWinning) {
  SlotTable slots;
  std::string error;
  ASSERT_TRUE(ParseSlots("# slots\nsounds/words/*.wav\t1\nsounds/?.wav\t0.5\nsounds/*\t2.5\nfill\t0.9\n",
                         "slots.tsv", slots, error))
      << error;
  EXPECT_EQ(slots.fill, 0.9);
  EXPECT_EQ(slots.SlotOf("sounds/words/APPLE.wav"), 1.0);
  EXPECT_EQ(slots.SlotOf("SOUNDS/A.WAV"), 0.5);
  EXPECT_EQ(slots.SlotOf("sounds/well done.wav"), 2.5);
  EXPECT_EQ(slots.SlotOf("music/a.wav"), std::nullopt);

  const std::pair<const char*, const char*> bad[] = {
      {"sounds/*\tsoon\nfill\t0.9\n", "slots.tsv line 1: bad seconds 'soon' for 'sounds/*'"},
      {"sounds/*\t1\n", "slots.tsv has no 'fill' row"},
      {"fill\t0.9\n", "slots.tsv has no slots"},
  };
  for (const auto& [text, want] : bad) {
    EXPECT_FALSE(ParseSlots(text, "slots.tsv", slots, error)) << text;
    EXPECT_EQ(error, want);
  }
}

}  // namespace
}  // namespace tuvo::speech
