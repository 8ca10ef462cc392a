#include "web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <chrono>
#include <cmath>
#include <cstdint>


#include "web/page_interface.h"

namespace tuvo::web {

void Trace(const trace::Line& line) { tuvo_page_trace(line.Text().c_str()); }

void WebHost::StartClip(const std::string& path) {
  if (switchedOff_) return;
  Trace(trace::Play(path));
  tuvo_page_start_clip(path.c_str());
}

void WebHost::Alert() {
  if (switchedOff_) return;
  Trace(trace::Alert());
  tuvo_page_alert();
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
  if (text != painted_) Trace(trace::Show(text));
  painted_ = text;
  tuvo_page_paint(text.c_str());
}

void WebHost::SeedRandom() {
  std::seed_seq seed{static_cast<std::uint64_t>(emscripten_get_now() * 1000.0),
                     static_cast<std::uint64_t>(emscripten_date_now()),
                     static_cast<std::uint64_t>(tuvo_page_entropy())};
  random_.seed(seed);
}

double WebHost::Random() {
  // The top 53 bits, scaled into [0, 1).
  return static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

void WebHost::RecordPlay(const PlayRecord& record) {
  const std::string line = records::FormatLine(record, listName_, std::chrono::system_clock::now());
  tuvo_page_record(line.c_str(), trace::Record(record.word, records::OutcomeName(record.outcome)).Text().c_str());
}

void WebHost::SwitchOff() {
  if (switchedOff_) return;
  switchedOff_ = true;
  tuvo_page_switch_off();
}

}  // namespace tuvo::web
