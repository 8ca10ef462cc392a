// The player's record for the page: the record core's reader, report and
// progress over a record the page hands over as a file's bytes. The page
// keeps the lines (in the browser's storage); what they mean is decided here,
// by the same code as the desktop's.
#include <emscripten.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "records/record_file.h"
#include "records/report.h"
#include "web/json_text.h"
#include "web/page_bytes.h"
#include "web/page_interface.h"

namespace tuvo::web {
namespace {

// Decades of play are a few megabytes; past this a file is no record, and
// the page refuses it before reading it.
constexpr int kPageRecordLimit = 64 << 20;

// The progress window's figures: the periods of the chart, then the words
// missed most in the 30 days up to `today`, as the desktop's window lists them.
std::string ProgressJson(const std::vector<records::Entry>& entries, std::string_view player, records::Day today) {
  const std::vector<records::Period> periods = records::ProgressPeriods(entries);
  std::string out = "{\"player\":";
  AppendJsonString(out, player);
  out += ",\"periods\":[";
  bool first = true;
  for (const records::Period& p : periods) {
    if (!first) out += ',';
    first = false;
    out += "{\"kind\":";
    AppendJsonString(out, p.kind == records::Period::Kind::Day ? "day" : p.kind == records::Period::Kind::Week ? "week" : "earlier");
    out += ",\"first\":";
    AppendJsonString(out, records::FormatDay(p.first));
    out += ",\"last\":";
    AppendJsonString(out, records::FormatDay(p.last));
    out += ",\"spell\":[";
    for (std::size_t level = 0; level < p.spell.size(); ++level) {
      if (level) out += ',';
      out += '[' + std::to_string(p.spell[level].played) + ',' + std::to_string(p.spell[level].rightFirst) + ']';
    }
    out += "],\"mystery\":[" + std::to_string(p.mysteryPlayed) + ',' + std::to_string(p.mysteryWon) + "]}";
  }
  out += "],\"recent\":[";
  AppendJsonString(out, records::FormatDay(today - std::chrono::days(records::kRecentDays - 1)));
  out += ',';
  AppendJsonString(out, records::FormatDay(today));
  out += "],\"missed\":[";
  first = true;
  for (const records::MissedWord& m : records::MissedMost(entries, today)) {
    if (!first) out += ',';
    first = false;
    out += '[';
    AppendJsonString(out, m.word);
    out += ',' + std::to_string(m.times) + ',';
    AppendJsonString(out, records::FormatDay(m.lastDay));
    out += ']';
  }
  return out + "]}";
}

}  // namespace
}  // namespace tuvo::web

extern "C" {

EMSCRIPTEN_KEEPALIVE char* tuvo_record_header() { return tuvo::web::Handed(tuvo::records::HeaderLine()); }

EMSCRIPTEN_KEEPALIVE int tuvo_record_read_limit() { return tuvo::web::kPageRecordLimit; }

EMSCRIPTEN_KEEPALIVE char* tuvo_record_read(const std::uint8_t* bytes, int size) {
  using namespace tuvo;
  const records::Reading reading = records::ReadRecord(web::Bytes(bytes, size), "record");
  std::string out = "{\"format\":" + std::to_string(reading.format) + ",\"lines\":[";
  for (std::size_t i = 0; i < reading.entries.size(); ++i) {
    if (i) out += ',';
    web::AppendJsonString(out, records::EntryLine(reading.entries[i]));
  }
  out += "],\"skipped\":" + std::to_string(reading.skipped) + ",\"warnings\":[";
  for (std::size_t i = 0; i < reading.warnings.size(); ++i) {
    if (i) out += ',';
    web::AppendJsonString(out, reading.warnings[i]);
  }
  return web::Handed(out + "]}");
}

EMSCRIPTEN_KEEPALIVE char* tuvo_record_report(const std::uint8_t* bytes, int size, const char* player) {
  using namespace tuvo;
  return web::Handed(records::ReportOf(records::ReadRecord(web::Bytes(bytes, size), "record"), player, records::ReportToday()));
}

EMSCRIPTEN_KEEPALIVE char* tuvo_record_progress(const std::uint8_t* bytes, int size, const char* player) {
  using namespace tuvo;
  return web::Handed(web::ProgressJson(records::ReadRecord(web::Bytes(bytes, size), "record").entries, player,
                                      records::ReportToday()));
}

}  // extern "C"
