#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "class/class_report.h"
#include "records/record_file.h"

// A class on one CouchDB 3 server (the ids' form, the limits on a server's
// answers, the record documents and the class report are in class_report.h):
// what is kept there, under which names, and who may read and write it.
// Plain C++ with no Qt and no network, so the teacher's tool, the desktop and
// the tests share it.
//
// Ids. Every account and database name is an opaque id made from random
// bytes; no child's name is in any of them:
//   class id   "c" + 24 of 0-9a-f         class database  tuvo_<class id>
//   child id   "k" + 24 of 0-9a-f         the child's account name, and
//                                         their database  tuvo_<child id>
//   device id  16 of 0-9a-f, made once on each device a child plays on
//   secret     32 of 0-9a-f: the child's password, carried by the join link
//   class role tuvo_<class id>, held by each child of the class
//
// Databases and who may use them (the _security object; the design document
// _design/tuvo holds a validate_doc_update from src/class/design):
//   tuvo_classes        the teacher's roster: one document a class, id
//                       "class:" + the class's name, with its class id, its
//                       teacher and its children's ids and names. Members
//                       and admins: server admins only, so the children's
//                       names are read by the teacher alone.
//   tuvo_<class id>     the class's word lists. Members: the class role and
//                       the teacher; admins: the teacher. validate_doc_update
//                       (class_db.js) lets only the teacher write, and only
//                       list documents.
//   tuvo_<child id>     the child's records. Members: the child's account
//                       only; admins: the teacher, who so reads it. Its
//                       validate_doc_update (child_db.js) lets only the
//                       child's account write, only record documents, each
//                       once and never changed.
// Nobody else is a member of any of them, so nobody else reads anything.
//
// A record document is one judged word, immutable:
//   _id      <child id>:<device id>:<counter>, the counter 12 digits, zero
//            padded, growing on each device; so ids sort by device and
//            order, pushing one twice changes nothing (the server refuses
//            the second as a conflict), and two devices never collide.
//   game     "spell" | "mystery"       level  "A".."D" | "" (mystery)
//   word     the word, A-Z and '       outcome  as the record file names it
//   day      the local day played, YYYY-MM-DD
//   listId   "built-in", "review", "own" (a family's own list: its file name
//            stays on the device) or the id of the class list it came from.
// What was typed and the time of day stay on the device.
//
// A list document: _id list:YYYYMMDDTHHMMSSZ-<8 of 0-9a-f> (sorts by when it
// was assigned), name, assigned (YYYY-MM-DDTHH:MM:SSZ) and text, the word
// list file itself, read on every device by the program's own reader.
namespace tuvo::classroom {

inline constexpr std::size_t kSecretHexDigits = 32;
inline constexpr std::string_view kRosterDb = "tuvo_classes";
inline constexpr std::string_view kDesignId = "_design/tuvo";
// A record line's list column for a word from a class list: this, then the
// list's id.
inline constexpr std::string_view kClassListPrefix = "class:";

// Lower-case hex of `bytes`.
std::string Hex(std::string_view bytes);
// "c" / "k" + hex of 12 random bytes. `random` must hold 12 bytes.
std::string ClassId(std::string_view random);
std::string ChildId(std::string_view random);
// The database of a class or a child, by its id; the class's role.
std::string DatabaseOf(std::string_view id);
inline std::string ClassRole(std::string_view classId) { return DatabaseOf(classId); }

// The id of a record document; the counter must be below 10^12.
std::string RecordId(std::string_view childId, std::string_view deviceId, std::uint64_t counter);

// The list id a record line's list column maps to: the toy's words and a
// review round keep their names, a class list (whose lines name it
// "class:<list id>") its id, anything else (a family's own list) is "own".
std::string ListIdOf(std::string_view listColumn);
// The document for one line of a child's record.
RecordDoc MakeRecordDoc(const records::Entry& entry, std::string_view childId, std::string_view deviceId,
                        std::uint64_t counter);
// As JSON text (an object).
std::string RecordJson(const RecordDoc& doc);

// A record document read back from the server: its fields checked as the
// child database's validate_doc_update checks them, or nullopt.
std::optional<RecordDoc> CheckRecord(const nlohmann::json& json);

// Whether `text` is JSON nested at most kMaxJsonDepth deep (a cheap scan
// before parsing, so that a hostile answer cannot exhaust the stack).
bool ShallowEnough(std::string_view text);

// Checks a name of a child or class: trimmed, valid UTF-8, 1 to kMaxNameBytes
// bytes, no control character. Returns the problem, or "" when it is fine.
std::string NameProblem(std::string_view name);

// What names of children are compared by: the name in Unicode's NFC, a
// typographic apostrophe made plain, case-folded (ICU's full default
// folding, then NFC again) -- the rule the desktop compares players' names by
// (records/players.h). So "Zoë" typed composed or decomposed, "ZOË" and "zoë"
// are one child. `name` must be UTF-8 (NameProblem passed).
std::string NameKey(std::string_view name);

// The children's names of a children file: one a line, blank lines and lines
// starting with "#" skipped, each trimmed. `problems` gets "NAME:LINE: ..."
// for a bad name, and for a name that is another's by NameKey.
struct ChildrenReading {
  std::vector<std::string> names;
  std::vector<std::string> problems;
};
ChildrenReading ReadChildren(std::string_view bytes, std::string_view fileName);

// Which of a class's `names` the teacher's `name` is, by NameKey. A roster
// written before names were compared so may hold two that are one by the
// key: then the one written byte for byte as `name` is it, and with none
// such the name is `ambiguous` (and nullopt given). Nullopt when none is.
std::optional<std::size_t> FindChild(const std::vector<std::string>& names, std::string_view name,
                                     bool& ambiguous);

// The join link of one child: `base` (the page's address, or "tuvo:join")
// followed by "#tuvo-join&server=...&class=...&child=...&secret=..." with
// each value percent-encoded. The secret rides in the fragment only, so no
// server ever sees it in a request line.
std::string JoinLink(std::string_view base, std::string_view server, std::string_view classId,
                     std::string_view childId, std::string_view secret);
std::string PercentEncode(std::string_view text);

// What a join link carries, read back (the desktop's and the page's join).
struct JoinLinkFields {
  std::string server;  // https://..., or http:// on the loopback address
  std::string classId, childId, secret;
  bool operator==(const JoinLinkFields&) const = default;
};
// The fields of a join link made by JoinLink, checked: the server's address
// https:// (http:// only for 127.0.0.1, [::1] or localhost) with no name,
// password, query or fragment in it, the ids and the secret in their form.
// Anything else, or a link longer than 2048 bytes, gives nullopt.
std::optional<JoinLinkFields> ParseJoinLink(std::string_view link);
// Whether `url` is a server address a class may use: https://HOST..., or
// http:// on the loopback address; no name or password, query or fragment.
bool IsAllowedServer(std::string_view url);

// A class list read from the server, checked as the class database's
// validate_doc_update checks it. The text still goes through the word-list
// reader before it is played.
struct ListDoc {
  std::string id, name, assigned, text;
  bool operator==(const ListDoc&) const = default;
};
std::optional<ListDoc> CheckListDoc(const nlohmann::json& json);

// The body of a _bulk_docs request that pushes `docs`.
std::string BulkDocsJson(const std::vector<RecordDoc>& docs);
// What the server said of each record of one push, in the order pushed.
enum class PushResult {
  Kept,     // written now, or there already (CouchDB's conflict, the stand-in's
            // "kept once"): either way the server has it
  Refused,  // refused for good (a malformed record): skipped, never retried
  Retry,    // not answered for it: push it again later
};
// Reads a _bulk_docs answer for `ids` (the ids pushed, in order). A result
// the answer does not give, or an answer that is no array, is Retry.
std::vector<PushResult> ReadBulkAnswer(const nlohmann::json& answer, const std::vector<std::string>& ids);
// How many of the pushed records the device's cursor may pass: the leading
// run of Kept and Refused ones, so that nothing after a Retry is passed over.
std::size_t PushedThrough(const std::vector<PushResult>& results);

// A list document's id from its UTC time (seconds since 1970) and 4 random
// bytes.
std::string ListId(std::int64_t utcSeconds, std::string_view random);
// "2026-12-13T18:45:00Z".
std::string UtcStamp(std::int64_t utcSeconds);

// The design documents' validate_doc_update sources with the owner put in.
std::string ChildDbValidator(std::string_view childId);
std::string ClassDbValidator(std::string_view teacher);

}  // namespace tuvo::classroom
