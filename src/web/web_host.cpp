#include "web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdint>

namespace tuvo::web {
namespace {

// The page's side of the host, in web/tuvo.js (window.tuvoPage).
EM_JS(void, PageStartClip, (const char* path), { tuvoPage.startClip(UTF8ToString(path)); });
EM_JS(void, PageAlert, (), { tuvoPage.alert(); });
EM_JS(void, PagePaint, (const char* text), { tuvoPage.paint(UTF8ToString(text)); });
EM_JS(void, PageSwitchOff, (), { tuvoPage.switchOff(); });
EM_JS(void, PageTrace, (const char* line), { tuvoPage.trace(UTF8ToString(line)); });
EM_JS(double, PageEntropy, (), {
  const word = new Uint32Array(1);
  crypto.getRandomValues(word);
  return word[0];
});

}  // namespace

void Trace(const std::string& line) { PageTrace(line.c_str()); }

void WebHost::StartClip(const std::string& path) {
  if (switchedOff_) return;
  Trace("tuvo.voice: play " + path);
  PageStartClip(path.c_str());
}

void WebHost::Alert() {
  if (switchedOff_) return;
  Trace("tuvo.voice: alert");
  PageAlert();
}

// Sleeps on the browser's own timer: the page paints and queues input
// meanwhile, and nothing of the toy runs until the wait is over.
void WebHost::Wait(double seconds) {
  if (switchedOff_ || !(seconds > 0)) return;
  emscripten_sleep(static_cast<unsigned>(std::lround(seconds * 1000.0)));
}

// Lets the browser hand over the input made so far, then runs all of it,
// in the order made.
void WebHost::PumpEvents() {
  if (switchedOff_) return;
  emscripten_sleep(0);
  if (switchedOff_) return;
  pump_();
}

void WebHost::RepaintDisplay(const std::string& text) {
  if (switchedOff_) return;
  if (text != painted_) Trace("tuvo.display: show \"" + text + "\"");
  painted_ = text;
  PagePaint(text.c_str());
}

void WebHost::SeedRandom() {
  std::seed_seq seed{static_cast<std::uint64_t>(emscripten_get_now() * 1000.0),
                     static_cast<std::uint64_t>(emscripten_date_now()),
                     static_cast<std::uint64_t>(PageEntropy())};
  random_.seed(seed);
}

double WebHost::Random() {
  // The top 53 bits, scaled into [0, 1).
  return static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

void WebHost::SwitchOff() {
  if (switchedOff_) return;
  switchedOff_ = true;
  PageSwitchOff();
}

}  // namespace tuvo::web
