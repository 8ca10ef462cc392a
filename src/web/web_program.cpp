// The browser's program: the toy behind a WebHost, the page's input queue
// drained at the toy's own pump points, and the key table handed to the page.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toy/about.h"
#include "toy/toy.h"
#include "toy/toy_keys.h"
#include "toy/word_list_file.h"
#include "records/record_file.h"
#include "records/report.h"
#include "toy/voice/clips.h"
#include "web/json_text.h"
#include "web/page_interface.h"
#include "web/web_host.h"

namespace tuvo::web {
namespace {

// The toy from "Lets Go!" to OFF.
class WebProgram {
 public:
  WebProgram() : host_([this] { RunWaiting(); }), toy_(host_) { toy_.Load(); }

  // Runs the page's waiting input in order, each handler to its end; input
  // made meanwhile joins the queue and runs too.
  void RunWaiting() {
    int input = kNoInput;
    while (!host_.SwitchedOff() &&
           (input = tuvo_page_take(kNoInput, kListInput, kReviewInput, kBuiltInInput)) != kNoInput) {
      if (input == kListInput) {
        ReadTakenList();
      } else if (input == kReviewInput) {
        StartReview();
      } else if (input == kBuiltInInput) {
        host_.SetListName(records::kBuiltInList);
        toy_.UseWords(Vocabulary());
      } else if (input >= 0 && input < kKeyCount) {
        const Key key = static_cast<Key>(input);
        Trace(trace::Click(key));
        toy_.Click(key);
      }
    }
  }

  bool Done() const { return host_.SwitchedOff(); }

 private:
  // The taken list's name and bytes.
  static std::pair<std::string, std::string> TakenList() {
    std::unique_ptr<char, decltype(&std::free)> name(tuvo_page_taken_list_name(), &std::free);
    std::string bytes(static_cast<std::size_t>(tuvo_page_taken_list_size()), '\0');
    tuvo_page_taken_list_copy(reinterpret_cast<std::uint8_t*>(bytes.data()));
    return {name.get(), std::move(bytes)};
  }

  // A review round of the words the player missed in the last 30 days, from
  // their record; with too few of them the toy goes on with its words.
  void StartReview() {
    const auto [player, record] = TakenList();
    std::vector<std::string> words = records::ReviewWords(records::ReadRecord(record, "").entries, records::ReportToday());
    if (static_cast<int>(words.size()) < records::kMinReviewWords) {
      tuvo_page_review_read(0, records::NoReviewReason(player, words).c_str());
      return;
    }
    tuvo_page_review_read(static_cast<int>(words.size()), "");
    host_.SetListName(records::kReviewList);
    toy_.UseWords(Vocabulary(std::move(words)));
  }

  // A list file's turn: read by the core's rules. A list that cannot be used,
  // or whose own words no local voice can speak, changes nothing.
  void ReadTakenList() {
    const auto [name, bytes] = TakenList();
    const bool remembered = tuvo_page_taken_list_remembered() != 0;
    WordListReading reading = ReadWordList(bytes, name);
    std::string paths, words;
    if (reading.words) {
      for (const std::string& word : reading.words->All()) {
        const std::string clip = WordClip(word);
        if (tuvo_page_has_clip(clip.c_str())) continue;
        paths += clip + "\n";
        words += word + "\n";
      }
      if (!words.empty() && !tuvo_page_can_speak()) {
        reading.problems.push_back(name +
                                   ": this browser cannot run the toy's voice for the words that have no "
                                   "built-in recording, so the list is not used");
        reading.words.reset();
      }
    }
    for (const std::string& line : reading.problems) tuvo_page_list_line(1, line.c_str());
    for (const std::string& line : reading.warnings) tuvo_page_list_line(0, line.c_str());
    if (!reading.words) {
      tuvo_page_list_read(0, 0);
      if (!remembered) toy_.RefuseWords();
      return;
    }
    tuvo_page_use_own_words(paths.c_str(), words.c_str());
    tuvo_page_list_read(1, static_cast<int>(reading.words->All().size()));
    host_.SetListName(name);
    toy_.UseWords(std::move(*reading.words));
  }

  WebHost host_;
  Toy toy_;
};

std::unique_ptr<WebProgram> program;

}  // namespace
}  // namespace tuvo::web

using tuvo::web::program;

extern "C" {

// The entry points page_interface.h declares.

EMSCRIPTEN_KEEPALIVE void tuvo_start() { program = std::make_unique<tuvo::web::WebProgram>(); }

EMSCRIPTEN_KEEPALIVE void tuvo_run() {
  if (!program) return;
  program->RunWaiting();
  if (program->Done()) program.reset();
}

EMSCRIPTEN_KEEPALIVE int tuvo_list_read_limit() { return static_cast<int>(tuvo::kMaxWordListBytes) + 1; }

EMSCRIPTEN_KEEPALIVE const char* tuvo_key_table() {
  static const std::string json = [] {
    std::string out = "[";
    for (const tuvo::Key key : tuvo::AllKeys()) {
      if (out.size() > 1) out += ',';
      out += "{\"name\":";
      tuvo::web::AppendJsonString(out, tuvo::KeyName(key));
      out += ",\"label\":";
      tuvo::web::AppendJsonString(out, tuvo::AccessibleName(key));
      const tuvo::ZoneBox box = tuvo::ZoneBoxOf(key);
      out += ",\"box\":[" + std::to_string(box.x) + ',' + std::to_string(box.y) + ',' + std::to_string(box.width) +
             ',' + std::to_string(box.height) + "],\"keys\":[";
      bool first = true;
      for (const std::string_view name : tuvo::KeyboardKeysOf(key)) {
        if (!first) out += ',';
        first = false;
        tuvo::web::AppendJsonString(out, name);
      }
      out += "]}";
    }
    return out + "]";
  }();
  return json.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* tuvo_about() {
  static const std::string json = [] {
    std::string out = "{\"version\":";
    tuvo::web::AppendJsonString(out, tuvo::about::kVersion);
    out += ",\"licence\":";
    tuvo::web::AppendJsonString(out, tuvo::about::kLicenseName);
    out += ",\"spdx\":";
    tuvo::web::AppendJsonString(out, tuvo::about::kLicenseSpdx);
    out += ",\"summary\":";
    tuvo::web::AppendJsonString(out, tuvo::about::kLicenseSummary);
    out += ",\"font\":";
    tuvo::web::AppendJsonString(out, tuvo::about::kFontNotice);
    return out + "}";
  }();
  return json.c_str();
}

}  // extern "C"
