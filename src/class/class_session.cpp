/*
 * Keeps a player's class session on a device: building it from a join link, writing it as JSON,
 * reading it back with checks, and choosing the record lines to push next. JoinLinkProblem
 * explains why a typed link fails ParseJoinLink without echoing any value. SessionAfterJoin either
 * starts afresh at the record's current line count or keeps the same child's push position with a
 * new secret. NextBatch and Waiting both start from the larger of cursor and first, so lines
 * present at the join are never pushed.
 */
#include "class/class_session.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <nlohmann/json.hpp>

namespace tuvo::classroom {
namespace {

using Json = nlohmann::json;

// A secret is exactly kSecretHexDigits lowercase hex digits; uppercase hex fails.
bool IsSecret(std::string_view text) {
  return text.size() == kSecretHexDigits &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A whole number 0 to 10^12 (a record counter's range) from `json[key]`.
std::optional<std::uint64_t> Index(const Json& json, const char* key) {
  const auto found = json.find(key);
  if (found == json.end() || !found->is_number_unsigned()) return std::nullopt;
  const std::uint64_t value = found->get<std::uint64_t>();
  // Counters fill twelve decimal digits in a record id, so 10^12 and above is refused. Negative
  // and fractional numbers already fail is_number_unsigned.
  if (value >= 1'000'000'000'000ULL) return std::nullopt;
  return value;
}

const std::string* Text(const Json& json, const char* key) {
  const auto found = json.find(key);
  // The pointer points into json and is valid only while json lives; it is nullptr when the key is
  // absent or its value is not a string.
  return found != json.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

}  // namespace

std::string_view TrimmedLink(std::string_view link) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!link.empty() && blank(link.front())) link.remove_prefix(1);
  while (!link.empty() && blank(link.back())) link.remove_suffix(1);
  return link;
}

std::string JoinLinkProblem(std::string_view typed) {
  const std::string_view link = TrimmedLink(typed);
  // Every later branch only explains a refusal, so their order decides which complaint is given.
  if (ParseJoinLink(link)) return "";
  if (link.empty()) return "the link is empty";
  if (link.size() > 2048) return "the link is longer than a join link can be";
  const std::size_t hash = link.find('#');
  constexpr std::string_view kMark = "tuvo-join&";
  // The fragment must begin with "tuvo-join&" right after the first '#'.
  if (hash == std::string_view::npos || link.substr(hash + 1, kMark.size()) != kMark) {
    return "it is not a join link: a join link holds \"#tuvo-join&\"; copy the whole link from the join card";
  }
  std::string_view fragment = link.substr(hash + 1 + kMark.size());
  std::vector<std::pair<std::string, std::string>> fields;
  while (!fragment.empty()) {
    const std::size_t amp = fragment.find('&');
    const std::string_view pair = fragment.substr(0, amp);
    fragment = amp == std::string_view::npos ? std::string_view{} : fragment.substr(amp + 1);
    const std::size_t eq = pair.find('=');
    const std::string name(pair.substr(0, eq));
    std::string value;
    if (eq != std::string_view::npos) {
      const std::string_view raw = pair.substr(eq + 1);
      for (std::size_t i = 0; i < raw.size(); ++i) {
        const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        // A '%' followed by two hex digits becomes one byte, so "%2F" gives '/'. A '%' without two
        // hex digits after it is refused.
        if (raw[i] == '%' && i + 2 < raw.size() && hex(raw[i + 1]) && hex(raw[i + 2])) {
          value += static_cast<char>(std::stoi(std::string(raw.substr(i + 1, 2)), nullptr, 16));
          i += 2;
        } else if (raw[i] == '%') {
          // Names longer than 10 bytes are called "field" rather than quoted.
          return "the link's " + (name.size() <= 10 ? "\"" + name + "\"" : std::string("field")) +
                 " holds a broken %-escape";
        } else {
          value += raw[i];
        }
      }
    }
    for (const auto& [seen, v] : fields) {
      // A repeated name is refused and at most its first 10 bytes are quoted. A pair with no '='
      // counts as a name with an empty value.
      if (seen == name) return "the link names \"" + name.substr(0, 10) + "\" twice";
    }
    fields.emplace_back(name, value);
  }
  const auto value = [&](std::string_view name) -> const std::string* {
    for (const auto& [n, v] : fields) {
      if (n == name) return &v;
    }
    return nullptr;
  };
  // Missing names are reported before extra ones, in this order. A link with an unknown field and
  // no secret therefore names the secret.
  for (const char* name : {"server", "class", "child", "secret"}) {
    if (!value(name)) return std::string("the link has no ") + name + "; copy the whole link from the join card";
  }
  // All four names are present and none repeats, so any further field is one a join link lacks.
  if (fields.size() != 4) return "the link holds fields a join link does not have";
  if (!IsAllowedServer(*value("server"))) {
    return "the link's server is not an https:// address (http:// is taken only for this computer's own address)";
  }
  if (!IsClassId(*value("class"))) return "the link's class id is not in its form; copy the whole link from the join card";
  if (!IsChildId(*value("child"))) return "the link's child id is not in its form; copy the whole link from the join card";
  // This is reached when server, class and child pass their checks yet ParseJoinLink still refused
  // the link, so the secret is what is left to name.
  return "the link's secret is not in its form (it may be cut short); copy the whole link from the join card";
}

Session JoinedSession(const JoinLinkFields& link, std::string_view deviceId, std::uint64_t recordLines) {
  // first and cursor both start at recordLines, so lines already in the record stay on the device.
  // lastSent starts empty and refused starts false.
  return {link.server, link.classId, link.childId, link.secret, std::string(deviceId), recordLines, recordLines,
          std::nullopt, false};
}

bool IsSameChild(const JoinLinkFields& link, const Session& session) {
  return link.server == session.server && link.classId == session.classId && link.childId == session.childId;
}

Session SessionAfterJoin(const JoinLinkFields& link, const std::optional<Session>& current, std::string_view deviceId,
                         std::uint64_t recordLines) {
  // A different server, class or child, or no current session, starts afresh. Otherwise the
  // deviceId argument is not used.
  if (!current || !IsSameChild(link, *current)) return JoinedSession(link, deviceId, recordLines);
  Session session = *current;
  session.secret = link.secret;
  // Clearing refused lets pushes resume with the new secret. The kept cursor sends the lines that
  // waited while the card was refused.
  session.refused = false;
  return session;
}

std::string SessionText(const Session& session) {
  Json json = {{"server", session.server},
               {"classId", session.classId},
               {"childId", session.childId},
               {"secret", session.secret},
               {"deviceId", session.deviceId},
               {"first", session.first},
               {"cursor", session.cursor},
               {"lastSent", session.lastSent ? Json(UtcStamp(*session.lastSent)) : Json(nullptr)},
               {"refused", session.refused}};
  // Indented by two spaces; lastSent is written as UtcStamp text or JSON null, both of which
  // ReadSession reads back.
  return json.dump(2) + "\n";
}

std::optional<Session> ReadSession(std::string_view text, std::string& problem) {
  // Size and nesting are checked before parsing, so an oversized or deeply nested file is refused
  // without building a tree.
  if (text.size() > 64 * 1024 || !ShallowEnough(text)) {
    problem = "it is not a class session";
    return std::nullopt;
  }
  // With exceptions off, bad JSON gives a discarded value instead of throwing.
  const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    problem = "it is not JSON";
    return std::nullopt;
  }
  Session session;
  const char* field = nullptr;
  const std::string *server = Text(json, "server"), *classId = Text(json, "classId"), *childId = Text(json, "childId"),
                    *secret = Text(json, "secret"), *deviceId = Text(json, "deviceId");
  const std::optional<std::uint64_t> first = Index(json, "first"), cursor = Index(json, "cursor");
  // Only the first failing field in this order is named, and the message carries the field's name,
  // never its value.
  if (!server || !IsAllowedServer(*server)) field = "server";
  else if (!classId || !IsClassId(*classId)) field = "classId";
  else if (!childId || !IsChildId(*childId)) field = "childId";
  else if (!secret || !IsSecret(*secret)) field = "secret";
  else if (!deviceId || !IsDeviceId(*deviceId)) field = "deviceId";
  else if (!first) field = "first";
  else if (!cursor || *cursor < *first) field = "cursor";
  if (field) {
    problem = std::string("its field \"") + field + "\" is missing or wrong";
    return std::nullopt;
  }
  // A file written before the server could refuse a card has no "refused".
  const auto refused = json.find("refused");
  if (refused != json.end() && !refused->is_boolean()) {
    problem = "its field \"refused\" is wrong";
    return std::nullopt;
  }
  session = {*server, *classId, *childId, *secret, *deviceId, *first, *cursor, std::nullopt,
             refused != json.end() && refused->get<bool>()};
  const auto lastSent = json.find("lastSent");
  if (lastSent != json.end() && !lastSent->is_null()) {
    // A missing or null lastSent means nothing was sent yet. Any other value must be a string that
    // ParseUtcStamp accepts, or the read fails.
    std::optional<std::int64_t> when = lastSent->is_string() ? ParseUtcStamp(lastSent->get<std::string>()) : std::nullopt;
    if (!when) {
      problem = "its field \"lastSent\" is wrong";
      return std::nullopt;
    }
    session.lastSent = when;
  }
  return session;
}

std::vector<RecordDoc> NextBatch(const std::vector<records::Entry>& entries, const Session& session, std::size_t max) {
  std::vector<RecordDoc> docs;
  // Each document is numbered by its line index i, starting at the larger of cursor and first.
  const std::uint64_t from = std::max(session.cursor, session.first);
  // The loop stops at the record's end or after max documents, so max 0 gives an empty batch.
  for (std::uint64_t i = from; i < entries.size() && docs.size() < max; ++i) {
    docs.push_back(MakeRecordDoc(entries[static_cast<std::size_t>(i)], session.childId, session.deviceId, i));
  }
  return docs;
}

std::uint64_t Waiting(const Session& session, std::size_t lineCount) {
  const std::uint64_t from = std::max(session.cursor, session.first);
  // With 10 lines, first 3 and cursor 7, 3 lines wait. A record shorter than the start gives 0
  // rather than wrapping.
  return lineCount > from ? lineCount - from : 0;
}

int BackOffSeconds(int failures) {
  int seconds = 5;
  // 1 failure gives 5, 2 give 10, 3 give 20; at 7 the value reaches 320 and is cut to 300.
  // Doubling stops once 300 is reached, so large counts cannot overflow; 0 or fewer failures give
  // 5.
  for (int i = 1; i < failures && seconds < 300; ++i) seconds *= 2;
  return std::min(seconds, 300);
}

std::string StatusLine(std::string_view lastSentLocal, std::uint64_t waiting) {
  std::string line = lastSentLocal.empty() ? "Class records not sent yet"
                                           : "Class records last sent " + std::string(lastSentLocal);
  // For example, "" and 4 give "Class records not sent yet (4 waiting)".
  if (waiting > 0) line += " (" + std::to_string(waiting) + " waiting)";
  return line;
}

std::string_view WholeLines(std::string_view bytes) {
  const std::size_t end = bytes.find_last_of('\n');
  // "a\nb" gives "a\n" and leaves "b" for a later read; bytes with no line end give an empty view.
  return end == std::string_view::npos ? std::string_view() : bytes.substr(0, end + 1);
}

std::optional<std::int64_t> ParseUtcStamp(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SSZ
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text[19] != 'Z') {
    return std::nullopt;
  }
  // Reads a fixed number of digits at a fixed position; any non-digit, such as a sign or space,
  // gives nullopt.
  const auto number = [&](std::size_t at, std::size_t digits) -> std::optional<int> {
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const auto year = number(0, 4), month = number(5, 2), day = number(8, 2), hour = number(11, 2),
             minute = number(14, 2), second = number(17, 2);
  if (!year || !month || !day || !hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                         std::chrono::day(static_cast<unsigned>(*day))};
  // ok() refuses a day past its month's end, such as day 31 of month 4, and February 29 outside
  // leap years.
  if (!date.ok()) return std::nullopt;
  const auto days = std::chrono::sys_days(date).time_since_epoch().count();
  // Days since the epoch times 86400, plus the time of day: day 1 at 00:00:01 gives 86400 + 1 =
  // 86401.
  return static_cast<std::int64_t>(days) * 86400 + *hour * 3600 + *minute * 60 + *second;
}

}  // namespace tuvo::classroom
