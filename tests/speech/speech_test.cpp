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
#include "speech/word_speaker.h"

namespace tuvo::speech {
namespace {

namespace fs = std::filesystem;

// The built-in clips' rule: a word's sound takes at most 0.9 s of its 1 s
// slot, peaks at -3 dB and is followed by 0.3 s of silence.
constexpr double kMaxSoundSeconds = 0.9;
constexpr std::int16_t kPeak = 23197;  // 32767 at -3 dB
constexpr std::size_t kTail = kSampleRate * 3 / 10;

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
  EXPECT_LE(Seconds(sound.size()), kMaxSoundSeconds);
  EXPECT_NEAR(PeakOf(sound), kPeak, 2);
  for (std::size_t i = sound.size(); i < pcm.size(); ++i) ASSERT_EQ(pcm[i], 0) << "tail sample " << i;
  // No silence left at the start: the first 10 ms already carry sound.
  const Pcm start(sound.begin(), sound.begin() + kSampleRate / 100);
  EXPECT_GT(PeakOf(start), 60);
}

TEST(FinishSound, TrimsNormalisesAndFades) {
  // 0.1 s of silence, 0.2 s of a 440 Hz tone at a quarter of full scale, 0.1 s of silence.
  std::vector<float> in(kSampleRate * 4 / 10, 0.0f);
  for (std::size_t i = kSampleRate / 10; i < kSampleRate * 3 / 10; ++i) {
    in[i] = 0.25f * static_cast<float>(std::sin(2 * M_PI * 440 * static_cast<double>(i) / kSampleRate));
  }
  const Pcm out = FinishSound(in, FinishRule{});
  EXPECT_NEAR(Seconds(out.size()), 0.2, 0.003);
  EXPECT_NEAR(PeakOf(out), kPeak, 2);
  EXPECT_LT(std::abs(out.front()), 500);  // faded in
  EXPECT_LT(std::abs(out.back()), 500);   // faded out
  EXPECT_EQ(WithTail(out, FinishRule{}).size(), out.size() + kTail);
}

TEST(FinishSound, SilenceGivesNothing) {
  EXPECT_TRUE(FinishSound(std::vector<float>(1000, 0.0f), FinishRule{}).empty());
  EXPECT_TRUE(FinishSound({}, FinishRule{}).empty());
}

TEST(VoiceEngine, SpeaksAPhraseTooLongForTheSlotFasterNotCut) {
  void* module = ::dlopen(TUVO_TEST_ENGINE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << ::dlerror();
  auto entry = reinterpret_cast<TuvoVoiceEngineEntry>(::dlsym(module, "tuvo_voice_engine"));
  ASSERT_NE(entry, nullptr);
  const TuvoVoiceEngine* engine = entry();
  EXPECT_EQ(engine->abi, TUVO_VOICE_ENGINE_ABI);
  EXPECT_STREQ(engine->key, kVoiceKey);

  // A word, a word with an apostrophe, and a phrase of about 1.5 s that must be sped up.
  for (const char* text : {"zebra", "couldn't", "the quick brown fox jumps over"}) {
    std::int16_t* samples = nullptr;
    std::size_t count = 0;
    char error[256] = "";
    ASSERT_EQ(engine->speak(text, &samples, &count, error, sizeof error), 1) << error;
    ExpectFinishedSpeech(Pcm(samples, samples + count), text);
    engine->release(samples);
  }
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

TEST(WordSpeaker, ASpoiledCacheFileIsSpokenAgain) {
  const fs::path cache = ScratchDir("spoiled");
  const fs::path file = cache / "words" / kVoiceKey / "ZEBRA.wav";
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "not a clip";
  WordSpeaker speaker(InCache(cache), nullptr);
  ExpectFinishedSpeech(speaker.WaitFor("ZEBRA"), "ZEBRA");
  Pcm onDisk;
  EXPECT_TRUE(ReadClip(file, onDisk));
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
