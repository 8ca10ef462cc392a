#include "sound/sound_output.h"

#include <pulse/context.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <QtEndian>
#include <algorithm>
#include <utility>
#include <vector>

#include "sound/clip_bank.h"

namespace tuvo::sound {
namespace {

constexpr std::int64_t kBytesPerMs = kClipSampleRate * 2 / 1000;
// Samples over which a cut-off clip fades out, and every clip fades in and
// out at its ends: 4 ms.
constexpr int kFadeSamples = kClipSampleRate / 250;
// How far past the server's read position a cut is placed: the data must
// reach the server before it reads there.
constexpr std::int64_t kCutLeadBytes = 10 * kBytesPerMs;
// The server asks for more once per this much played, and that is all the
// stream's thread does while a clip plays: the clip is there already. With
// the target below, the sink's share of the latency, (target - 2 x request)
// / 2, is 10 ms, so that a clip starts, and a cut falls, within milliseconds.
constexpr std::uint32_t kRequestBytes = 100 * kBytesPerMs;
constexpr std::uint32_t kTargetBytes = 2 * kRequestBytes + 20 * kBytesPerMs;
// After this long without a server, the next clip tries to connect again.
constexpr pa_usec_t kRetryUs = 3'000'000;
// A clip asked for while the stream opens is dropped if it opens later than this.
constexpr pa_usec_t kLateUs = 300'000;
// A clip is taken to be over this long after it should have ended.
constexpr pa_usec_t kSlackUs = 100'000;

class Lock {
 public:
  explicit Lock(pa_threaded_mainloop* loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
  ~Lock() { pa_threaded_mainloop_unlock(m_loop); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  pa_threaded_mainloop* m_loop;
};

void Forget(pa_operation* op) {
  if (op) pa_operation_unref(op);
}

// Sample `i` of a clip as it is written: the clip's first and last few
// milliseconds faded, so that it starts and ends at silence.
int Shaped(const QByteArray& pcm, std::int64_t i) {
  const std::int64_t count = pcm.size() / 2;
  const std::int64_t edge = std::min<std::int64_t>({i, count - 1 - i, kFadeSamples});
  return qFromLittleEndian<qint16>(pcm.constData() + 2 * i) * static_cast<int>(edge) / kFadeSamples;
}

}  // namespace

SoundOutput::SoundOutput() {
  m_loop = pa_threaded_mainloop_new();
  if (!m_loop) return;
  pa_threaded_mainloop_set_name(m_loop, "tuvo-voice");
  if (pa_threaded_mainloop_start(m_loop) < 0) {
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
    return;
  }
  Lock lock(m_loop);
  connect();
}

SoundOutput::~SoundOutput() {
  if (!m_loop) return;
  {
    Lock lock(m_loop);
    release();
  }
  pa_threaded_mainloop_stop(m_loop);
  pa_threaded_mainloop_free(m_loop);
}

void SoundOutput::release() {
  m_open = false;
  if (m_idleTimer) {
    pa_threaded_mainloop_get_api(m_loop)->time_free(m_idleTimer);
    m_idleTimer = nullptr;
  }
  if (m_stream) {
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
  }
  if (m_context) {
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
  }
}

void SoundOutput::connect() {
  release();
  m_lastAttemptUs = pa_rtclock_now();
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "TUVO");
  pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "org.tuvotoy.Tuvo");
  pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "org.tuvotoy.Tuvo");
  m_context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), "TUVO", props);
  pa_proplist_free(props);
  if (!m_context) return;
  pa_context_set_state_callback(m_context, &SoundOutput::OnContextState, this);
  // Never start a sound server of our own: without one the toy is silent.
  pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
}

void SoundOutput::OnContextState(pa_context* context, void* self) {
  if (pa_context_get_state(context) == PA_CONTEXT_READY) static_cast<SoundOutput*>(self)->openStream();
}

void SoundOutput::openStream() {
  const pa_sample_spec format{PA_SAMPLE_S16LE, kClipSampleRate, 1};
  pa_proplist* props = pa_proplist_new();
  pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "game");
  m_stream = pa_stream_new_with_proplist(m_context, "voice", &format, nullptr, props);
  pa_proplist_free(props);
  if (!m_stream) return;
  m_written = m_clipAt = 0;
  m_clip.clear();
  m_busyUntilUs = 0;
  m_corked = true;
  pa_stream_set_state_callback(m_stream, &SoundOutput::OnStreamState, this);
  m_idleTimer = pa_context_rttime_new(m_context, PA_USEC_INVALID, &SoundOutput::OnIdle, this);
  // Start as soon as one sample is there; a whole clip fits in the buffer.
  // Corked while nothing plays, so that the sound card may rest.
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = kTargetBytes;
  attr.prebuf = 2;
  attr.minreq = kRequestBytes;
  attr.fragsize = static_cast<std::uint32_t>(-1);
  pa_stream_connect_playback(m_stream, nullptr, &attr,
                             static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED),
                             nullptr, nullptr);
}

void SoundOutput::OnStreamState(pa_stream* stream, void* self) {
  auto* output = static_cast<SoundOutput*>(self);
  output->m_open = pa_stream_get_state(stream) == PA_STREAM_READY;
  // A clip asked for while the stream was opening still starts, unless it
  // would come noticeably late.
  if (output->m_open && pa_rtclock_now() - output->m_pendingAtUs > kLateUs) output->m_hasPending = false;
  output->cutIn(false);
}

void SoundOutput::play(QByteArray pcm) {
  if (!m_loop) return;
  Lock lock(m_loop);
  m_pending = std::move(pcm);
  m_hasPending = true;
  m_pendingAtUs = pa_rtclock_now();
  if (!m_open) {
    const pa_context_state_t state = m_context ? pa_context_get_state(m_context) : PA_CONTEXT_FAILED;
    const bool gone = state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
    if (gone && m_pendingAtUs - m_lastAttemptUs >= kRetryUs) connect();
    return;
  }
  if (m_pendingAtUs >= m_busyUntilUs) {
    cutIn(false);  // nothing plays: straight on at the end of the stream
    return;
  }
  // Something plays: ask where the server reads, and cut in just after it.
  pa_operation* op = pa_stream_update_timing_info(m_stream, &SoundOutput::OnTiming, this);
  if (!op) cutIn(false);
  Forget(op);
}

void SoundOutput::OnTiming(pa_stream*, int success, void* self) { static_cast<SoundOutput*>(self)->cutIn(success != 0); }

void SoundOutput::cutIn(bool haveTiming) {
  if (!m_hasPending || !m_open) return;
  m_hasPending = false;
  std::int64_t at = m_written;
  const pa_timing_info* timing = haveTiming ? pa_stream_get_timing_info(m_stream) : nullptr;
  if (timing && !timing->read_index_corrupt) {
    at = std::clamp<std::int64_t>(timing->read_index + kCutLeadBytes, m_clipAt, m_written) & ~std::int64_t{1};
  }
  writeAt(at, std::exchange(m_pending, {}));
}

// Writes, from stream index `at` on: the rest of the clip written last,
// fading out, then `pcm`, then silence over whatever was written
// beyond. The indices are the stream's own, so the cut lines up with what
// was written before to the sample, whenever the server reads it.
void SoundOutput::writeAt(std::int64_t at, const QByteArray& pcm) {
  std::vector<qint16> out;
  const std::int64_t from = (at - m_clipAt) / 2;
  const std::int64_t oldLeft = std::max<std::int64_t>(0, m_clip.size() / 2 - from);
  for (std::int64_t i = 0; i < std::min<std::int64_t>(kFadeSamples, oldLeft); ++i) {
    out.push_back(static_cast<qint16>(Shaped(m_clip, from + i) * (kFadeSamples - 1 - i) / kFadeSamples));
  }
  const std::int64_t clipAt = at + 2 * static_cast<std::int64_t>(out.size());
  const std::int64_t count = pcm.size() / 2;
  for (std::int64_t i = 0; i < count; ++i) out.push_back(static_cast<qint16>(Shaped(pcm, i)));
  const std::int64_t end = std::max(m_written, at + 2 * static_cast<std::int64_t>(out.size()));
  out.resize(static_cast<size_t>((end - at) / 2), 0);
  for (qint16& s : out) s = qToLittleEndian(s);

  if (!out.empty()) {
    if (m_corked) Forget(pa_stream_cork(m_stream, 0, nullptr, nullptr));
    m_corked = false;
    const bool append = at == m_written;
    pa_stream_write(m_stream, out.data(), out.size() * 2, nullptr, append ? 0 : at,
                    append ? PA_SEEK_RELATIVE : PA_SEEK_ABSOLUTE);
  }
  m_clip = pcm;
  m_clipAt = clipAt;
  m_written = end;
  // The server may start a little late; once the clip is surely over, the
  // next one goes on at the end of the stream with no round trip, and the
  // stream is corked.
  m_busyUntilUs = pa_rtclock_now() + static_cast<pa_usec_t>((end - at) / kBytesPerMs) * 1000 + kSlackUs;
  pa_context_rttime_restart(m_context, m_idleTimer, m_busyUntilUs);
}

void SoundOutput::OnIdle(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
  auto* output = static_cast<SoundOutput*>(self);
  if (!output->m_stream || output->m_corked || pa_rtclock_now() < output->m_busyUntilUs) return;
  Forget(pa_stream_cork(output->m_stream, 1, nullptr, nullptr));
  output->m_corked = true;
}

}  // namespace tuvo::sound
