// The page's functions that page_interface.h declares, each a call into
// window.tuvoPage (web/page.js).
#include "web/page_interface.h"

#include <emscripten.h>

EM_JS(void, tuvo_page_start_clip, (const char* path), { tuvoPage.startClip(UTF8ToString(path)); });
EM_JS(void, tuvo_page_alert, (), { tuvoPage.alert(); });
EM_JS(void, tuvo_page_paint, (const char* text), { tuvoPage.paint(UTF8ToString(text)); });
EM_JS(void, tuvo_page_switch_off, (), { tuvoPage.switchOff(); });
EM_JS(void, tuvo_page_trace, (const char* line), { tuvoPage.trace(UTF8ToString(line)); });
// Returns a double because a Uint32Array word can reach 2^32 - 1, beyond what an int holds; the
// seed takes it as one of its values.
EM_JS(double, tuvo_page_entropy, (), {
  const word = new Uint32Array(1);
  crypto.getRandomValues(word);
  return word[0];
});

// The answer constants come in from the core's page_interface.h, so the page answers in the core's
// own numbers without repeating them in JavaScript.
EM_JS(int, tuvo_page_take, (int noInput, int listInput, int reviewInput, int builtInInput), {
  return tuvoPage.take(noInput, listInput, reviewInput, builtInInput);
});
EM_JS(int, tuvo_page_taken_list_size, (), { return tuvoPage.takenList.bytes.length; });
// HEAPU8.set writes every byte of the taken list at `to`, so the caller must first make room for
// tuvo_page_taken_list_size() bytes.
EM_JS(void, tuvo_page_taken_list_copy, (std::uint8_t* to), { HEAPU8.set(tuvoPage.takenList.bytes, to); });
// lengthBytesUTF8 leaves out the terminating zero, hence the extra byte; the copy lives on the
// module's heap for the caller's free.
EM_JS(char*, tuvo_page_taken_list_name, (), {
  const name = tuvoPage.takenList.name;
  const size = lengthBytesUTF8(name) + 1;
  const copy = _malloc(size);
  stringToUTF8(name, copy, size);
  return copy;
});
// JavaScript booleans come back as 1 or 0, since EM_JS answers an int.
EM_JS(int, tuvo_page_taken_list_remembered, (), { return tuvoPage.takenList.remembered ? 1 : 0; });
EM_JS(int, tuvo_page_has_clip, (const char* path), { return tuvoPage.hasClip(UTF8ToString(path)) ? 1 : 0; });
EM_JS(int, tuvo_page_can_speak, (), { return tuvoPage.canSpeak() ? 1 : 0; });
EM_JS(void, tuvo_page_list_line, (int problem, const char* line), {
  tuvoPage.listLine(problem != 0, UTF8ToString(line));
});
EM_JS(void, tuvo_page_list_read, (int used, int words), { tuvoPage.listRead(used != 0, words); });
// Each entry carries its line end, so splitting on "\n" leaves an empty last string that
// filter(Boolean) drops: "a\nb\n" gives ["a", "b"].
EM_JS(void, tuvo_page_use_own_words, (const char* paths, const char* words), {
  tuvoPage.useOwnWords(UTF8ToString(paths).split("\n").filter(Boolean), UTF8ToString(words).split("\n").filter(Boolean));
});
EM_JS(void, tuvo_page_review_read, (int words, const char* why), { tuvoPage.reviewRead(words, UTF8ToString(why)); });
EM_JS(void, tuvo_page_record, (const char* line, const char* traceLine), {
  tuvoPage.record(UTF8ToString(line), UTF8ToString(traceLine));
});
