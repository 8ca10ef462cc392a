/*
 * Makes word clips on a single worker thread. Prepare and Hurry fill a queue under one mutex, Run
 * takes one word at a time, and Make reads the clip from the cache or has the engine module speak
 * it. The result lands in done_, where Take and WaitFor pick it up. Every change to queue_, done_
 * or inHand_ is signalled on changed_, so the worker, WaitFor and WaitIdle all wait on that one
 * condition variable. The engine is loaded on the worker, the first time a word is not in the
 * cache.
 */
#include "speech/word_speaker.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "modules/module_loader.h"
#include "speech/engine.h"
#include "wav/wav.h"

#ifndef TUVO_VOICE_KEY
#error "TUVO_VOICE_KEY names the voice and recipe"
#endif

namespace tuvo::speech {

const char* const kVoiceKey = TUVO_VOICE_KEY;

// Every check runs before pcm is assigned, so a missing, cut or foreign file returns false and
// leaves pcm as it was.
bool ReadClip(const std::filesystem::path& file, Pcm& pcm) {
  wav::Sound sound;
  std::string error;
  if (!wav::ReadFile(file, sound, error) || sound.cut || sound.format != 1 || sound.bits != 16 ||
      sound.channels != 1 || sound.sampleRate != kSampleRate) {
    return false;
  }
  pcm = wav::ToPcm(sound.samples);
  return true;
}

bool WriteClip(const std::filesystem::path& file, const Pcm& pcm) {
  std::string error;
  return wav::WriteFile(file, pcm, error);
}

WordSpeaker::WordSpeaker(Options options, Listener listener)
    : options_(std::move(options)), listener_(std::move(listener)), worker_([this] { Run(); }) {}

// With stopping_ set, Run returns at its next wait, so a word already being made still finishes,
// and its listener runs, before join returns.
WordSpeaker::~WordSpeaker() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  changed_.notify_all();
  worker_.join();
  // The module stays loaded: flite keeps process-wide state that must not
  // be left pointing into an unmapped library.
}

std::filesystem::path WordSpeaker::DefaultCacheDir() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  // Only an absolute XDG_CACHE_HOME is used; an empty or relative one falls through to HOME.
  if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "tuvo";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".cache" / "tuvo";
  return {};
}

std::filesystem::path WordSpeaker::CacheFile(const std::string& word) const {
  if (options_.cacheDir.empty()) return {};
  return options_.cacheDir / "words" / options_.key / (word + ".wav");
}

void WordSpeaker::Prepare(const std::vector<std::string>& words) {
  {
    const std::lock_guard lock(mutex_);
    queue_.clear();
    for (const std::string& word : words) {
      // The check against queue_ keeps a list with duplicates from queueing a word twice.
      if (done_.contains(word) || word == making_ || std::find(queue_.begin(), queue_.end(), word) != queue_.end()) continue;
      queue_.push_back(word);
    }
  }
  changed_.notify_all();
}

void WordSpeaker::Hurry(const std::string& word) {
  {
    const std::lock_guard lock(mutex_);
    // A word made but not yet handed to the listener is not being made: when
    // Take() has just dropped it (its file spoiled), it is made again.
    if (done_.contains(word) || word == making_) return;
    // Erasing first leaves the word queued once, at the front.
    if (const auto at = std::find(queue_.begin(), queue_.end(), word); at != queue_.end()) queue_.erase(at);
    queue_.push_front(word);
  }
  changed_.notify_all();
}

bool WordSpeaker::IsDone(const std::string& word) const {
  const std::lock_guard lock(mutex_);
  return done_.contains(word);
}

std::optional<Pcm> WordSpeaker::Take(const std::string& word) {
  std::unique_lock lock(mutex_);
  const auto at = done_.find(word);
  if (at == done_.end()) {
    lock.unlock();
    Hurry(word);
    return std::nullopt;
  }
  // A word that could not be spoken gives an empty clip rather than nothing, so WaitFor returns
  // instead of waiting again.
  if (!at->second.spoken) return Pcm{};
  if (!at->second.onDisk) return at->second.pcm;
  // The file is read without the lock, so the worker and other callers are not held up by the
  // disk.
  lock.unlock();
  Pcm pcm;
  if (ReadClip(CacheFile(word), pcm)) return pcm;
  // Gone or spoiled since: make it again.
  lock.lock();
  // Hurry skips words in done_, so the entry must go before the word can be queued again.
  done_.erase(word);
  lock.unlock();
  Hurry(word);
  return std::nullopt;
}

Pcm WordSpeaker::WaitFor(const std::string& word) {
  for (;;) {
    if (std::optional<Pcm> pcm = Take(word)) return *pcm;
    std::unique_lock lock(mutex_);
    // If the word is erased again because its file is bad, the loop goes round and waits for it to
    // be remade; once stopping_ is set, an empty clip is returned.
    changed_.wait(lock, [&] { return done_.contains(word) || stopping_; });
    if (stopping_) return {};
  }
}

void WordSpeaker::WaitIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return (queue_.empty() && inHand_.empty()) || stopping_; });
}

bool WordSpeaker::EngineLoaded() const {
  const std::lock_guard lock(mutex_);
  return engine_ != nullptr;
}

std::string WordSpeaker::LastError() const {
  const std::lock_guard lock(mutex_);
  return lastError_;
}

void WordSpeaker::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    // making_ covers the gap between leaving the queue and entering done_, so Prepare and Hurry do
    // not queue the word again meanwhile.
    inHand_ = making_ = queue_.front();
    queue_.pop_front();
    const std::string word = inHand_;
    // Make runs unlocked, so callers can queue and take words while one is being spoken.
    lock.unlock();
    Done done = Make(word);
    const bool spoken = done.spoken;
    lock.lock();
    done_[word] = std::move(done);
    making_.clear();
    lock.unlock();
    changed_.notify_all();
    // The listener runs without the lock, so it may call members that take the mutex.
    if (listener_) listener_(word, spoken);
    // Idle only once the listener has heard.
    lock.lock();
    inHand_.clear();
    changed_.notify_all();
  }
}

// On the worker: the word from the cache, else spoken and cached.
WordSpeaker::Done WordSpeaker::Make(const std::string& word) {
  const std::filesystem::path file = CacheFile(word);
  // A cached clip's samples are not kept: Take reads the file again when asked.
  if (Pcm cached; !file.empty() && ReadClip(file, cached)) return {true, true, {}};
  Pcm pcm;
  if (!LoadEngine()) return {};

  std::string text = word;
  for (char& c : text) {
    // "DON'T" is spoken as "don't".
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');  // said as a word, not spelled
  }
  std::int16_t* samples = nullptr;
  std::size_t count = 0;
  std::array<char, 256> error{};
  if (!engine_->speak(text.c_str(), &samples, &count, error.data(), error.size())) {
    const std::lock_guard lock(mutex_);
    lastError_ = "cannot speak \"" + word + "\": " + error.data();
    return {};
  }
  pcm.assign(samples, samples + count);
  // The samples were allocated inside the module, so they go back through its own release.
  engine_->release(samples);
  // If the cache file cannot be written, the samples stay in memory (onDisk false).
  if (!file.empty() && WriteClip(file, pcm)) return {true, true, {}};
  return {true, false, std::move(pcm)};
}

// On the worker: loads the engine module once; false if it cannot be used.
bool WordSpeaker::LoadEngine() {
  // A failed load is final: each later word fails at once and lastError_ keeps the load error.
  if (engineTried_) return engine_ != nullptr;
  engineTried_ = true;
  std::string error;
  modules::Module module(options_.engine);
  const TuvoSpeechEngine* engine = nullptr;
  if (!module.Loaded()) {
    error = "cannot load the speech engine: " + module.Error();
  } else if (auto entry = module.Entry<TuvoSpeechEngineEntry>("tuvo_voice_engine"); entry == nullptr) {
    error = "the speech engine " + options_.engine.string() + " has no entry point";
  } else if (engine = entry(); engine == nullptr || engine->abi != TUVO_VOICE_ENGINE_ABI ||
                                std::strcmp(engine->key, options_.key.c_str()) != 0) {
    error = "the speech engine " + options_.engine.string() + " is not the one this program was built with";
    engine = nullptr;
  }
  const std::lock_guard lock(mutex_);
  engine_ = engine;
  lastError_ = error;
  return engine_ != nullptr;
}

}  // namespace tuvo::speech
