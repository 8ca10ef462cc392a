#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "speech/finish.h"

struct TuvoSpeechEngine;

namespace tuvo::speech {

// The voice and recipe of the engine built with the program ("rms-1a2b3c4d").
extern const char* const kVoiceKey;

// Makes the clips of a word list's words on a worker thread of its own. A
// word spoken before in the same voice and recipe comes from the cache
// folder; any other is spoken by the speech engine, which is loaded the first
// time such a word comes up. Finished clips wait in the cache folder (or in
// memory when there is none), so a long list costs no memory until played.
// Every word is made once; a word asked for is made next. Nothing here
// blocks the caller except `WaitFor` and `WaitIdle`.
class WordSpeaker {
 public:
  struct Options {
    // The speech engine module; loaded on first need.
    std::filesystem::path engine;
    // Clips are kept in <cacheDir>/words/<key>; empty keeps them in memory.
    std::filesystem::path cacheDir;
    // The voice and recipe the engine must have (TuvoSpeechEngine::key).
    std::string key = kVoiceKey;
  };
  // Called on the worker thread as each word is done; `spoken` is false
  // when it could not be spoken (LastError says why).
  using Listener = std::function<void(const std::string& word, bool spoken)>;

  WordSpeaker(Options options, Listener listener);
  // Finishes the word in hand, drops the rest, and joins the worker.
  ~WordSpeaker();
  WordSpeaker(const WordSpeaker&) = delete;
  WordSpeaker& operator=(const WordSpeaker&) = delete;

  // Makes `words` (capitals and apostrophes) the ones to make, in order:
  // queued words not among them are dropped, and a word already done is not
  // made again.
  void Prepare(const std::vector<std::string>& words);
  // Moves `word` to the front of the queue, queueing it if need be.
  void Hurry(const std::string& word);
  // True once `word` is done, spoken or not.
  bool IsDone(const std::string& word) const;
  // The clip of a word that is done: its samples, or empty when it could
  // not be spoken. Nothing when the word is not done yet (then it is
  // hurried), or when its cached file has gone bad (then it is made again).
  std::optional<Pcm> Take(const std::string& word);
  // Blocks until `word` is done and takes it.
  Pcm WaitFor(const std::string& word);
  // Blocks until the queue is empty and no word is in hand.
  void WaitIdle();

  // True once the speech engine is loaded.
  bool EngineLoaded() const;
  // Why the engine could not be loaded or the last word not spoken, if so.
  std::string LastError() const;
  // Where a word's clip is cached; empty without a cache folder.
  std::filesystem::path CacheFile(const std::string& word) const;

  // The user's cache folder for the program: $XDG_CACHE_HOME/tuvo, else
  // $HOME/.cache/tuvo; empty when neither variable is set.
  static std::filesystem::path DefaultCacheDir();

 private:
  struct Done {
    bool spoken = false;
    bool onDisk = false;
    Pcm pcm;  // when not on disk
  };
  void Run();
  Done Make(const std::string& word);
  bool LoadEngine();

  const Options options_;
  const Listener listener_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queue_;
  std::map<std::string, Done> done_;
  std::string inHand_;  // taken by the worker, until its listener has heard
  std::string making_;  // taken by the worker and not yet in done_
  bool stopping_ = false;
  // Touched by the worker only, read under the mutex.
  const TuvoSpeechEngine* engine_ = nullptr;
  bool engineTried_ = false;
  std::string lastError_;
  std::thread worker_;
};

// Reads a clip written by `WriteClip`: 16-bit mono PCM WAV at kSampleRate.
// False (and `pcm` untouched) if the file is missing, not such a clip, or
// cut short (its data shorter than its header says): a damaged clip.
bool ReadClip(const std::filesystem::path& file, Pcm& pcm);
// Writes `pcm` as a WAV file, replacing `file` only once it is complete.
bool WriteClip(const std::filesystem::path& file, const Pcm& pcm);

}  // namespace tuvo::speech
