/*
 * Builds and checks the classroom data kept on the server: opaque ids and database names, record
 * documents and their JSON, list documents, children's names, join links and the answers to bulk
 * pushes. Names go through NameProblem for form and NameKey for comparison, and ReadChildren and
 * FindChild both rely on that key. Join links are made by JoinLink with PercentEncode and read
 * back by ParseJoinLink, which decodes the fragment and checks each field, including the server by
 * IsAllowedServer. Pushes are built by BulkDocsJson; ReadBulkAnswer maps the server's rows back
 * onto the ids pushed, and PushedThrough says how far the device's cursor may advance.
 */
#include "class/class_data.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <cctype>
#include <map>
#include <set>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "class/design_sources.h"
#include "records/report.h"

namespace tuvo::classroom {
namespace {

using Json = nlohmann::json;

// Returns true for empty text, since std::all_of holds vacuously.
bool AllOf(std::string_view text, bool (*ok)(char)) { return std::all_of(text.begin(), text.end(), ok); }
bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the UTF-8 sequence starting `text` at `at`, or 0 when it is not
// one (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char c = byte(at);
  if (c < 0x80) return 1;
  std::size_t n = 0;
  unsigned min = 0, cp = 0;
  // The lead byte fixes the length, the smallest code point that length may encode and the lead's
  // payload bits. For C3 A9, n = 2 and cp = (3 << 6) | 0x29 = 0xE9, which is at least 0x80, so the
  // length is 2. For C0 80, cp = 0 falls below 0x80 and is refused as overlong.
  if ((c & 0xE0) == 0xC0) n = 2, min = 0x80, cp = c & 0x1F;
  else if ((c & 0xF0) == 0xE0) n = 3, min = 0x800, cp = c & 0x0F;
  else if ((c & 0xF8) == 0xF0) n = 4, min = 0x10000, cp = c & 0x07;
  else return 0;
  // A sequence cut short by the end of the text counts as invalid rather than reading past the
  // end.
  if (at + n > text.size()) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

std::string_view Trim(std::string_view text) {
  // Newlines are not trimmed, because callers split lines on '\n' first. A '\r' is trimmed, so
  // CRLF files read the same as LF files.
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

std::string Replace(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // replaced again and the loop ends.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // Each byte gives two digits, high nibble first: 0x3F becomes "3f".
  for (const char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    out += kDigits[u >> 4];
    out += kDigits[u & 15];
  }
  return out;
}

// Only the first kIdHexDigits / 2 bytes are used, each giving two hex digits. substr clamps, so
// shorter input gives a shorter id.
std::string ClassId(std::string_view random) { return "c" + Hex(random.substr(0, kIdHexDigits / 2)); }
std::string ChildId(std::string_view random) { return "k" + Hex(random.substr(0, kIdHexDigits / 2)); }
std::string DatabaseOf(std::string_view id) { return "tuvo_" + std::string(id); }

std::string RecordId(std::string_view childId, std::string_view deviceId, std::uint64_t counter) {
  char digits[32];
  // The counter is zero-padded to kCounterDigits digits, so 42 at 12 digits becomes
  // "000000000042". This keeps ids sorting in counter order.
  std::snprintf(digits, sizeof digits, "%0*llu", kCounterDigits, static_cast<unsigned long long>(counter));
  return std::string(childId) + ":" + std::string(deviceId) + ":" + digits;
}

std::string ListIdOf(std::string_view listColumn) {
  if (listColumn == records::kBuiltInList || listColumn == records::kReviewList) return std::string(listColumn);
  if (listColumn.substr(0, kClassListPrefix.size()) == kClassListPrefix) {
    const std::string_view id = listColumn.substr(kClassListPrefix.size());
    // The column must be kClassListPrefix followed by an id that starts "list:" and passes
    // IsRecordListId. Anything else, such as "class:xyz", falls through to "own".
    if (id.substr(0, 5) == "list:" && IsRecordListId(id)) return std::string(id);
  }
  return "own";
}

RecordDoc MakeRecordDoc(const records::Entry& entry, std::string_view childId, std::string_view deviceId,
                        std::uint64_t counter) {
  RecordDoc doc;
  doc.id = RecordId(childId, deviceId, counter);
  doc.game = entry.play.game == PlayRecord::Game::Spell ? "spell" : "mystery";
  // Only spelling games carry a level; mystery records store an empty one.
  doc.level = entry.play.game == PlayRecord::Game::Spell ? entry.play.level : "";
  doc.word = entry.play.word;
  doc.outcome = std::string(records::OutcomeName(entry.play.outcome));
  doc.day = records::FormatDay(entry.day);
  doc.listId = ListIdOf(entry.list);
  return doc;
}

std::string RecordJson(const RecordDoc& doc) {
  const Json json = {{"_id", doc.id},       {"game", doc.game}, {"level", doc.level},   {"word", doc.word},
                     {"outcome", doc.outcome}, {"day", doc.day},  {"listId", doc.listId}};
  return json.dump();
}

std::optional<RecordDoc> CheckRecord(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  // _rev and _revisions are accepted because the server adds them, but they are not kept in the
  // result. Any other unknown key refuses the whole document.
  static const std::set<std::string> kFields = {"_id", "_rev", "_revisions", "game", "level",
                                                "word", "outcome", "day", "listId"};
  for (const auto& [key, value] : json.items()) {
    if (!kFields.contains(key)) return std::nullopt;
  }
  const auto text = [&](const char* key) -> std::optional<std::string> {
    const auto found = json.find(key);
    if (found == json.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  };
  const auto id = text("_id"), game = text("game"), level = text("level"), word = text("word"),
             outcome = text("outcome"), day = text("day"), listId = text("listId");
  // Every field must be present and a string before RecordFieldsOk judges its content.
  if (!id || !game || !level || !word || !outcome || !day || !listId) return std::nullopt;
  RecordDoc doc{*id, *game, *level, *word, *outcome, *day, *listId};
  if (!RecordFieldsOk(doc)) return std::nullopt;
  return doc;
}

bool ShallowEnough(std::string_view text) {
  int depth = 0;
  bool inString = false, escaped = false;
  // The scan only counts brackets outside strings; it does not check that the text is JSON.
  // Escapes are tracked so that \" does not end a string, and "[[1]]" reaches depth 2.
  for (const char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

std::string NameProblem(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name.size() > kMaxNameBytes) return "the name is longer than " + std::to_string(kMaxNameBytes) + " bytes";
  if (Trim(name) != name) return "the name starts or ends with a space";
  // Checks run in order and the first problem found is returned. Only single-byte characters are
  // tested for control codes; any valid multi-byte character passes.
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t n = Utf8Length(name, at);
    if (n == 0) return "the name is not UTF-8 text";
    const auto c = static_cast<unsigned char>(name[at]);
    if (n == 1 && (c < 0x20 || c == 0x7F)) return "the name holds a control character";
    at += n;
  }
  return "";
}

std::string NameKey(std::string_view name) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  // The typographic apostrophe is replaced before normalising. If the NFC instance could not be
  // had, the name comes back unchanged.
  text.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x2019)), icu::UnicodeString(static_cast<UChar32>('\'')));
  if (U_FAILURE(status)) return std::string(name);
  text = nfc->normalize(text, status);
  // Folding can leave text unnormalised, so NFC is applied again afterwards. "ZOË" and "zoë" then
  // give the same key.
  text.foldCase(U_FOLD_CASE_DEFAULT);
  text = nfc->normalize(text, status);
  if (U_FAILURE(status)) return std::string(name);
  std::string key;
  return text.toUTF8String(key);
}

std::optional<std::size_t> FindChild(const std::vector<std::string>& names, std::string_view name, bool& ambiguous) {
  ambiguous = false;
  const std::string key = NameKey(name);
  std::optional<std::size_t> found;
  std::size_t matches = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A byte-exact match returns at once, even when other names share its key. With {"Zoë",
    // "zoë"}, the name "zoë" gives 1, while "ZOË" matches both by key and is ambiguous.
    if (names[i] == name) return i;
    if (NameKey(names[i]) == key) found = i, ++matches;
  }
  if (matches > 1) {
    ambiguous = true;
    return std::nullopt;
  }
  return found;
}

ChildrenReading ReadChildren(std::string_view bytes, std::string_view fileName) {
  ChildrenReading reading;
  // A UTF-8 byte-order mark is dropped so it does not become part of the first name.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  // Each name's key, and the name and line that gave it.
  std::map<std::string, std::pair<std::string, int>, std::less<>> seen;
  int number = 0;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view line = Trim(bytes.substr(0, end));
    // A last line with no newline is still read, and then the loop ends.
    bytes = end == std::string_view::npos ? std::string_view{} : bytes.substr(end + 1);
    // Blank and comment lines are counted too, so reported line numbers match the file.
    ++number;
    if (line.empty() || line.front() == '#') continue;
    const std::string where = std::string(fileName) + ":" + std::to_string(number) + ": ";
    if (const std::string problem = NameProblem(line); !problem.empty()) {
      reading.problems.push_back(where + problem);
    } else if (const auto [first, fresh] = seen.try_emplace(NameKey(line), std::string(line), number); !fresh) {
      const auto& [firstName, firstLine] = first->second;
      reading.problems.push_back(where + "\"" + std::string(line) + "\" is named twice" +
                                 (firstName == line ? std::string()
                                                    : " (as \"" + firstName + "\" on line " +
                                                          std::to_string(firstLine) + ")"));
    } else if (reading.names.size() == kMaxChildren) {
      reading.problems.push_back(where + "a class holds at most " + std::to_string(kMaxChildren) + " children");
      break;
    } else {
      reading.names.emplace_back(line);
    }
  }
  // An empty or all-comment file still yields one problem, so callers need only check `problems`.
  if (reading.names.empty() && reading.problems.empty()) {
    reading.problems.push_back(std::string(fileName) + ": names no child");
  }
  return reading;
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char b : text) {
    const auto c = static_cast<unsigned char>(b);
    // Only RFC 3986 unreserved characters pass through; everything else becomes %XX with
    // upper-case digits, so a space is %20 and "/" is %2F.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += b;
    } else {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    }
  }
  return out;
}

std::string JoinLink(std::string_view base, std::string_view server, std::string_view classId,
                     std::string_view childId, std::string_view secret) {
  return std::string(base) + "#tuvo-join&server=" + PercentEncode(server) + "&class=" + PercentEncode(classId) +
         "&child=" + PercentEncode(childId) + "&secret=" + PercentEncode(secret);
}

bool IsAllowedServer(std::string_view url) {
  std::string_view rest;
  bool secure = false;
  if (url.substr(0, 8) == "https://") rest = url.substr(8), secure = true;
  else if (url.substr(0, 7) == "http://") rest = url.substr(7);
  else return false;
  const std::size_t end = rest.find('/');
  const std::string_view authority = rest.substr(0, end);
  // An empty host, or one carrying a name or password before '@', is refused.
  if (authority.empty() || authority.find('@') != std::string_view::npos) return false;
  if (rest.find_first_of("?#") != std::string_view::npos) return false;
  // Spaces, control bytes, non-ASCII bytes and backslashes anywhere after the scheme are refused.
  for (const char c : rest) {
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F || c == '\\') return false;
  }
  // Any host is allowed over https; plain http is allowed only for the loopback names below.
  if (secure) return true;
  std::string_view host = authority;
  // A bracketed IPv6 host keeps its brackets, so "[::1]:5984" gives "[::1]". With no ']', npos + 1
  // wraps to 0, the host is empty and the URL is refused.
  if (host.front() == '[') {
    host = host.substr(0, host.find(']') + 1);
  } else {
    // The port is dropped, so "localhost:5984" compares as "localhost".
    host = host.substr(0, host.find(':'));
  }
  return host == "127.0.0.1" || host == "[::1]" || host == "localhost";
}

std::optional<JoinLinkFields> ParseJoinLink(std::string_view link) {
  if (link.size() > 2048) return std::nullopt;
  const std::size_t hash = link.find('#');
  if (hash == std::string_view::npos) return std::nullopt;
  std::string_view fragment = link.substr(hash + 1);
  constexpr std::string_view kMark = "tuvo-join&";
  // The mark must come right after the first '#'.
  if (fragment.substr(0, kMark.size()) != kMark) return std::nullopt;
  fragment.remove_prefix(kMark.size());
  std::map<std::string, std::string, std::less<>> fields;
  while (!fragment.empty()) {
    const std::size_t amp = fragment.find('&');
    const std::string_view pair = fragment.substr(0, amp);
    fragment = amp == std::string_view::npos ? std::string_view{} : fragment.substr(amp + 1);
    const std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    std::string value;
    const std::string_view raw = pair.substr(eq + 1);
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '%') {
        value += raw[i];
        continue;
      }
      // Each '%' needs two hex digits after it, so a truncated escape refuses the link.
      if (i + 2 >= raw.size() || !std::isxdigit(static_cast<unsigned char>(raw[i + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(raw[i + 2]))) {
        return std::nullopt;
      }
      value += static_cast<char>(std::stoi(std::string(raw.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    }
    // A key given twice refuses the link.
    if (!fields.emplace(std::string(pair.substr(0, eq)), value).second) return std::nullopt;
  }
  // These lookups run before the size test and add any missing key as an empty string. The size
  // test therefore refuses extra keys, and a missing key reaches the checks as empty.
  JoinLinkFields out{fields["server"], fields["class"], fields["child"], fields["secret"]};
  if (fields.size() != 4 || !IsAllowedServer(out.server) || !IsClassId(out.classId) || !IsChildId(out.childId) ||
      out.secret.size() != kSecretHexDigits || !AllOf(out.secret, IsLowerHex)) {
    return std::nullopt;
  }
  return out;
}

std::optional<ListDoc> CheckListDoc(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  static const std::set<std::string> kFields = {"_id", "_rev", "_revisions", "name", "assigned", "text"};
  ListDoc doc;
  for (const auto& [key, value] : json.items()) {
    if (!kFields.contains(key)) return std::nullopt;
    // _revisions is skipped because it is not a string; every other value must be one.
    if (key == "_revisions") continue;
    if (!value.is_string()) return std::nullopt;
    const std::string text = value.get<std::string>();
    if (key == "_id") doc.id = text;
    if (key == "name") doc.name = text;
    if (key == "assigned") doc.assigned = text;
    if (key == "text") doc.text = text;
  }
  const std::string_view id = doc.id;
  // The id has 30 characters: "list:", 8 digits, 'T' at 13, 6 digits, 'Z' at 20, '-' at 21 and 8
  // hex digits from 22. This is the form ListId produces.
  const bool idOk = id.size() == 5 + 16 + 1 + 8 && id.substr(0, 5) == "list:" && id[13] == 'T' && id[20] == 'Z' &&
                    id[21] == '-' && AllOf(id.substr(5, 8), IsDigit) && AllOf(id.substr(14, 6), IsDigit) &&
                    AllOf(id.substr(22), IsLowerHex);
  const bool assignedOk = doc.assigned.size() == 20 && records::ParseDay(doc.assigned.substr(0, 10)) &&
                          doc.assigned[10] == 'T' && doc.assigned[19] == 'Z';
  // Fields absent from the JSON stay empty and fail here. List text is limited to 65536 bytes.
  if (!idOk || !assignedOk || !NameProblem(doc.name).empty() || doc.text.size() > 65536) return std::nullopt;
  return doc;
}

std::string BulkDocsJson(const std::vector<RecordDoc>& docs) {
  // An empty vector gives {"docs":[]}.
  std::string out = "{\"docs\":[";
  for (std::size_t i = 0; i < docs.size(); ++i) {
    if (i > 0) out += ',';
    out += RecordJson(docs[i]);
  }
  return out + "]}";
}

std::vector<PushResult> ReadBulkAnswer(const Json& answer, const std::vector<std::string>& ids) {
  std::map<std::string, PushResult, std::less<>> said;
  if (answer.is_array()) {
    for (const Json& row : answer) {
      if (!row.is_object() || !row.contains("id") || !row["id"].is_string()) continue;
      // A row with neither ok nor a known error stays Retry.
      PushResult result = PushResult::Retry;
      const auto error = row.find("error");
      const auto reason = row.find("reason");
      if (row.contains("ok") && row["ok"] == true) {
        result = PushResult::Kept;
      } else if (error != row.end() && *error == "conflict") {
        result = PushResult::Kept;
      } else if (error != row.end() && *error == "forbidden") {
        const bool there = reason != row.end() && reason->is_string() &&
                           reason->get<std::string>().find("kept once") != std::string::npos;
        // A forbidden row whose reason contains "kept once" also counts as kept; any other
        // forbidden row is refused for good.
        result = there ? PushResult::Kept : PushResult::Refused;
      }
      // emplace keeps the first row for an id the answer repeats.
      said.emplace(row["id"].get<std::string>(), result);
    }
  }
  std::vector<PushResult> results;
  for (const std::string& id : ids) {
    const auto found = said.find(id);
    results.push_back(found == said.end() ? PushResult::Retry : found->second);
  }
  return results;
}

std::size_t PushedThrough(const std::vector<PushResult>& results) {
  std::size_t n = 0;
  while (n < results.size() && results[n] != PushResult::Retry) ++n;
  return n;
}

std::string UtcStamp(std::int64_t utcSeconds) {
  using namespace std::chrono;
  const sys_seconds t{seconds{utcSeconds}};
  // floor, not truncation, so times before 1970 still land on the right day. hh_mm_ss then splits
  // the rest of the day: 3661 seconds gives T01:01:01Z.
  const sys_days day = floor<days>(t);
  const hh_mm_ss time{t - day};
  char clock[16];
  std::snprintf(clock, sizeof clock, "T%02d:%02d:%02dZ", static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
  return records::FormatDay(day) + clock;
}

std::string ListId(std::int64_t utcSeconds, std::string_view random) {
  std::string stamp = UtcStamp(utcSeconds);  // 2026-12-13T18:45:00Z
  std::string compact;
  for (const char c : stamp) {
    // Dropping '-' and ':' turns the stamp into the compact YYYYMMDDTHHMMSSZ form that
    // CheckListDoc expects.
    if (c != '-' && c != ':') compact += c;
  }
  // Four random bytes give the 8 hex digits of the id's tail.
  return "list:" + compact + "-" + Hex(random.substr(0, 4));
}

std::string ChildDbValidator(std::string_view childId) {
  return Replace(std::string(design::kChildDb), "@CHILD@", childId);
}
std::string ClassDbValidator(std::string_view teacher) {
  // The name goes inside a single-quoted JavaScript string.
  std::string quoted;
  for (const char c : teacher) {
    // Backslashes and quotes are escaped and line breaks dropped, so the name cannot end the
    // JavaScript string literal: it's becomes it\'s.
    if (c == '\\' || c == '\'') quoted += '\\';
    if (c == '\n' || c == '\r') continue;
    quoted += c;
  }
  return Replace(std::string(design::kClassDb), "@TEACHER@", quoted);
}

}  // namespace tuvo::classroom
