// The teacher's view: the class report by the teacher's tool's own rule
// (classroom::ReportTsvOfText), and a list checked by the word-list reader
// the toy uses for a family's own words, before it is assigned.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "toy/word_list_file.h"
#include "class/class_report.h"
#include "records/report.h"
#include "web/json_text.h"
#include "web/page_bytes.h"
#include "web/page_interface.h"

using tuvo::web::Bytes;
using tuvo::web::Handed;

extern "C" {

// The most children a class's roster may hold and the days the report looks
// back: the teacher's tool's own. (The answers' size and depth and the form
// of an id and a name the page checks as class_link.js, by the same rules.)
EMSCRIPTEN_KEEPALIVE char* tuvo_class_limits() {
  using namespace tuvo::classroom;
  char text[80];
  std::snprintf(text, sizeof text, "{\"children\":%d,\"recentDays\":%d}", static_cast<int>(kMaxChildren),
                tuvo::records::kRecentDays);
  return Handed(text);
}

// The class report's TSV of the records in `bytes` (ReportTsvOfText's text),
// after a first line "skipped N".
EMSCRIPTEN_KEEPALIVE char* tuvo_class_report(const std::uint8_t* bytes, int size) {
  using namespace tuvo;
  std::size_t skipped = 0;
  const std::string tsv = classroom::ReportTsvOfText(Bytes(bytes, size), records::ReportToday(), skipped);
  return Handed("skipped " + std::to_string(skipped) + "\n" + tsv);
}

// One letter for each record line of `bytes` (ReportTsvOfText's text, one
// child): whether it is a record of the child in the days the class report
// counts today, one from before them, or none (RecordAgesOfText).
EMSCRIPTEN_KEEPALIVE char* tuvo_class_record_ages(const std::uint8_t* bytes, int size) {
  using namespace tuvo;
  return Handed(classroom::RecordAgesOfText(Bytes(bytes, size), records::ReportToday()));
}

// A word list read as the toy reads a family's list: {"words": N (-1 when
// refused), "problems": [...], "warnings": [...]}.
EMSCRIPTEN_KEEPALIVE char* tuvo_list_check(const std::uint8_t* bytes, int size, const char* name) {
  using namespace tuvo;
  const WordListReading reading = ReadWordList(Bytes(bytes, size), name);
  std::string out = "{\"words\":" + std::to_string(reading.words ? static_cast<int>(reading.words->All().size()) : -1);
  for (const auto* part : {&reading.problems, &reading.warnings}) {
    out += part == &reading.problems ? ",\"problems\":[" : "],\"warnings\":[";
    for (std::size_t i = 0; i < part->size(); ++i) {
      if (i) out += ',';
      web::AppendJsonString(out, (*part)[i]);
    }
  }
  return Handed(out + "]}");
}

}  // extern "C"
