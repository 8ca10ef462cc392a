// The browser's program: the toy behind a WebHost, the page's input queue
// drained at the toy's own pump points, and the key table handed to the page.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/about.h"
#include "app/toy.h"
#include "app/toy_keys.h"
#include "app/word_list_file.h"
#include "voice/clips.h"
#include "web/web_host.h"

namespace tuvo::web {
namespace {

// What the page's queue holds next: a zone's index, a word list, or nothing.
constexpr int kNoInput = -1;
constexpr int kListInput = 1000;

EM_JS(int, PageTake, (), { return tuvoPage.take(); });
EM_JS(int, PageTakenListSize, (), { return tuvoPage.takenList.bytes.length; });
EM_JS(void, PageTakenListCopy, (std::uint8_t* to), { HEAPU8.set(tuvoPage.takenList.bytes, to); });
EM_JS(char*, PageTakenListName, (), {
  const name = tuvoPage.takenList.name;
  const size = lengthBytesUTF8(name) + 1;
  const copy = _malloc(size);
  stringToUTF8(name, copy, size);
  return copy;
});
EM_JS(int, PageHasClip, (const char* path), { return tuvoPage.hasClip(UTF8ToString(path)) ? 1 : 0; });
EM_JS(int, PageCanSpeak, (), { return tuvoPage.canSpeak() ? 1 : 0; });
EM_JS(void, PageListLine, (int problem, const char* line), { tuvoPage.listLine(problem != 0, UTF8ToString(line)); });
EM_JS(void, PageListRead, (int used, int words), { tuvoPage.listRead(used != 0, words); });
EM_JS(void, PageUseOwnWords, (const char* paths, const char* words), {
  tuvoPage.useOwnWords(UTF8ToString(paths).split("\n").filter(Boolean), UTF8ToString(words).split("\n").filter(Boolean));
});

// The toy from "Lets Go!" to OFF.
class WebProgram {
 public:
  WebProgram() : host_([this] { RunWaiting(); }), toy_(host_) { toy_.Load(); }

  // Runs the page's waiting input in order, each handler to its end; input
  // made meanwhile joins the queue and runs too.
  void RunWaiting() {
    for (int input = kNoInput; !host_.SwitchedOff() && (input = PageTake()) != kNoInput;) {
      if (input == kListInput) {
        ReadTakenList();
      } else if (input >= 0 && input < kKeyCount) {
        const Key key = static_cast<Key>(input);
        Trace("tuvo.keys: click " + std::string(KeyName(key)));
        toy_.Click(key);
      }
    }
  }

  bool Done() const { return host_.SwitchedOff(); }

 private:
  // A list file's turn: read by the core's rules. A list that cannot be used,
  // or whose own words no local voice can speak, changes nothing.
  void ReadTakenList() {
    std::unique_ptr<char, decltype(&std::free)> name(PageTakenListName(), &std::free);
    std::string bytes(static_cast<std::size_t>(PageTakenListSize()), '\0');
    PageTakenListCopy(reinterpret_cast<std::uint8_t*>(bytes.data()));
    WordListReading reading = ReadWordList(bytes, name.get());
    std::string paths, words;
    if (reading.words) {
      for (const std::string& word : reading.words->All()) {
        const std::string clip = WordClip(word);
        if (PageHasClip(clip.c_str())) continue;
        paths += clip + "\n";
        words += word + "\n";
      }
      if (!words.empty() && !PageCanSpeak()) {
        reading.problems.push_back(std::string(name.get()) +
                                   ": this browser has no English voice of its own to say the words "
                                   "that have no built-in recording, so the list is not used");
        reading.words.reset();
      }
    }
    for (const std::string& line : reading.problems) PageListLine(1, line.c_str());
    for (const std::string& line : reading.warnings) PageListLine(0, line.c_str());
    if (!reading.words) {
      PageListRead(0, 0);
      toy_.RefuseWords();
      return;
    }
    PageUseOwnWords(paths.c_str(), words.c_str());
    PageListRead(1, static_cast<int>(reading.words->All().size()));
    toy_.UseWords(std::move(*reading.words));
  }

  WebHost host_;
  Toy toy_;
};

std::unique_ptr<WebProgram> program;

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

}  // namespace
}  // namespace tuvo::web

using tuvo::web::program;

extern "C" {

// "Lets Go!": a fresh toy, loaded.
EMSCRIPTEN_KEEPALIVE void tuvo_start() { program = std::make_unique<tuvo::web::WebProgram>(); }

// Runs the input waiting in the page's queue. The page calls it only while
// no call is running; after OFF the toy is gone and a new start is needed.
EMSCRIPTEN_KEEPALIVE void tuvo_run() {
  if (!program) return;
  program->RunWaiting();
  if (program->Done()) program.reset();
}

// The largest list file the core reads, in bytes, plus one.
EMSCRIPTEN_KEEPALIVE int tuvo_list_read_limit() { return static_cast<int>(tuvo::kMaxWordListBytes) + 1; }

// The key table as JSON, built from the core's one table: for each zone in
// table order its name, what a screen reader calls it, its rectangle in
// window pixels at 100 % and the keyboard keys that press it.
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

// What the page's About says of the toy: its version and licence, from the
// build's one statement of them, as JSON.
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
