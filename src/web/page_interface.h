#pragma once

// Everything that passes between the compiled core and the page around it
// (web/page.js): the page's functions the core calls, the entry points the
// page calls, and the constants they share. The page's side is the object
// window.tuvoPage; page_interface.cpp holds the one line of JavaScript that
// calls each of its functions.
#include <cstdint>

namespace tuvo::web {

// What tuvo_page_take answers besides a zone's index (0 to kKeyCount - 1).
inline constexpr int kNoInput = -1;         // the page's queue is empty
inline constexpr int kListInput = 1000;     // a word list file, now the page's taken list
inline constexpr int kReviewInput = 1001;   // a review round: the player's record is the taken list
inline constexpr int kBuiltInInput = 1002;  // the toy's own words again

}  // namespace tuvo::web

extern "C" {

// ---- the page's functions, called by the core --------------------------------

// Starts the clip the toy names `path` ("sounds\words\APPLE.wav"), or the
// alert tone where the page has none, cutting the one playing.
void tuvo_page_start_clip(const char* path);
void tuvo_page_alert();
// Shows `text` on the display, one character a cell.
void tuvo_page_paint(const char* text);
// OFF: the page stops the sound and shows the farewell.
void tuvo_page_switch_off();
// One trace line, on the browser's console when the page was opened with ?trace.
void tuvo_page_trace(const char* line);
// 32 bits from the browser's random source, for the toy's seed.
double tuvo_page_entropy();

// The next input in the page's queue: a zone's index, or the constant given
// for a word list or a review round (then the taken list), the built-in
// words, or none.
int tuvo_page_take(int noInput, int listInput, int reviewInput, int builtInInput);
// The taken list: its size in bytes, its bytes copied to `to`, and its file
// name (UTF-8, allocated with malloc: the caller frees it); for a review
// round the player's record and the player's name. Whether it is the list the
// player used last, taken again at the start: then a list that cannot be
// used is the page's to tell, and the toy says nothing of it.
int tuvo_page_taken_list_size();
void tuvo_page_taken_list_copy(std::uint8_t* to);
char* tuvo_page_taken_list_name();
int tuvo_page_taken_list_remembered();
// Whether the page has a clip for `path`, and the toy's voice (its speech
// module) for the words that have none.
int tuvo_page_has_clip(const char* path);
int tuvo_page_can_speak();
// The list's report: one line (a problem, or a warning), then the verdict
// (used with `words` words, or not used).
void tuvo_page_list_line(int problem, const char* line);
void tuvo_page_list_read(int used, int words);
// The list's words without a clip, said by the toy's voice: their clip
// paths and the words, one a line, in the same order.
void tuvo_page_use_own_words(const char* paths, const char* words);
// A review round: how many words it holds, or, when it cannot be played,
// 0 and why (one sentence).
void tuvo_page_review_read(int words, const char* why);
// A judged word's line for the player's record (with its line end), and its
// trace line, which the page writes once the line is stored.
void tuvo_page_record(const char* line, const char* traceLine);

// ---- the entry points, called by the page ------------------------------------

// "Lets Go!": a fresh toy, loaded.
void tuvo_start();
// Runs the input waiting in the page's queue. The page calls it only while
// no call is running; after OFF the toy is gone and a new start is needed.
void tuvo_run();
// The largest list file the core reads, in bytes, plus one.
int tuvo_list_read_limit();
// The key table as JSON, built from the core's one table: for each zone in
// table order its name, what a screen reader calls it, its rectangle in
// window pixels at 100 % and the keyboard keys that press it.
const char* tuvo_key_table();
// The player's record, given as the bytes of a record file (`size` of them
// at `bytes`, which the caller keeps) with `player` its player's name ("" for
// the player without a name). Each answer is allocated with malloc: the
// caller frees it.
//  - tuvo_record_header: the header line a record file starts with.
//  - tuvo_record_read: JSON {"format", "lines": [every good line as written,
//    without its line end], "skipped", "warnings": [...]}.
//  - tuvo_record_report: the progress report, as the desktop prints it.
//  - tuvo_record_progress: JSON {"player", "periods": [{"kind": "day",
//    "week" or "earlier", "first", "last" (YYYY-MM-DD), "spell": [[played,
//    right first try] for levels A to D], "mystery": [played, won]}],
//    "recent": [first, last day of the last 30], "missed": [[word, times,
//    last day missed], most missed first]}.
// Today is the browser's local day.
char* tuvo_record_header();
char* tuvo_record_read(const std::uint8_t* bytes, int size);
char* tuvo_record_report(const std::uint8_t* bytes, int size, const char* player);
char* tuvo_record_progress(const std::uint8_t* bytes, int size, const char* player);
// The largest record file the page reads, in bytes.
int tuvo_record_read_limit();
// What the page's About says of the toy: its version and licence, from the
// build's one statement of them, as JSON.
const char* tuvo_about();

// ---- the class's entry points, for the teacher's view and the child's side ----
// Each answer is allocated with malloc: the caller frees it.

// The most children a class's roster may hold and the days the report looks
// back, as JSON {"children", "recentDays"}: the teacher's tool's own.
char* tuvo_class_limits();
// The class report's TSV of the records in `bytes` (the class report's plain
// text: child lines, each followed by its record lines), after a first line
// "skipped N".
char* tuvo_class_report(const std::uint8_t* bytes, int size);
// One letter for each record line of `bytes` (the same text, one child):
// whether it is a record of the child in the days the class report counts
// today, one from before them, or none.
char* tuvo_class_record_ages(const std::uint8_t* bytes, int size);
// A word list read as the toy reads a family's list, before it is assigned:
// JSON {"words": N (-1 when refused), "problems": [...], "warnings": [...]}.
char* tuvo_list_check(const std::uint8_t* bytes, int size, const char* name);

}  // extern "C"
