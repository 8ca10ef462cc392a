#pragma once

#include <pulse/def.h>
#include <pulse/mainloop-api.h>

#include <QByteArray>
#include <cstdint>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace tuvo::sound {

// The toy's one line to the sound server: a single playback stream, opened
// once and kept, that carries one clip at a time. A clip is handed over whole
// as it starts, so nothing has to be fed while it plays and a busy machine
// cannot starve it. Starting a clip while another plays replaces the rest of
// the first, sample-exact in the stream, with a few milliseconds of it fading
// out, so that the cut does not click. Without a sound server everything is
// silent and nothing waits; a clip asked for a few seconds after the last
// try connects again, and plays if the server answers at once.
class SoundOutput {
 public:
  // Starts connecting to the sound server in the background; returns at once.
  SoundOutput();
  ~SoundOutput();
  SoundOutput(const SoundOutput&) = delete;
  SoundOutput& operator=(const SoundOutput&) = delete;

  // Starts `pcm` (signed 16-bit little-endian mono at kClipSampleRate) at
  // once, cutting off whatever plays; an empty `pcm` only fades out what
  // plays. The samples are copied to the server before it returns, except
  // that the clip is kept (shared) for the fade if the next one cuts it.
  void play(QByteArray pcm);

 private:
  static void OnContextState(pa_context* context, void* self);
  static void OnStreamState(pa_stream* stream, void* self);
  static void OnTiming(pa_stream* stream, int success, void* self);
  static void OnIdle(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when, void* self);
  void connect();
  void release();
  void openStream();
  void cutIn(bool haveTiming);
  void writeAt(std::int64_t at, const QByteArray& pcm);

  pa_threaded_mainloop* m_loop = nullptr;
  // Everything below is touched only with the loop's lock held.
  pa_context* m_context = nullptr;
  pa_stream* m_stream = nullptr;
  bool m_open = false;
  bool m_corked = true;
  pa_time_event* m_idleTimer = nullptr;  // corks the stream once the clip is over
  pa_usec_t m_lastAttemptUs = 0;
  std::int64_t m_written = 0;  // the stream's write index, in bytes
  std::int64_t m_clipAt = 0;   // where m_clip's first sample lies in the stream
  QByteArray m_clip;           // the clip written last
  pa_usec_t m_busyUntilUs = 0;  // when the stream has surely played out
  QByteArray m_pending;        // a clip waiting for the play position or the stream
  bool m_hasPending = false;
  pa_usec_t m_pendingAtUs = 0;  // when it was asked for
};

}  // namespace tuvo::sound
