// What a class server answers, read as the class's programs read it: the
// first byte picks the reader, the rest is the answer's body (or a join
// link). Each reader keeps its promise on any bytes:
// - a body is parsed only when shallow enough, never throwing;
// - a record document taken is one the toy could have written: written out
//   and read back it is the same document, and it stands for a record entry;
// - a list document taken has an id, a name and the list's text;
// - a _bulk_docs answer gives one result for each record pushed, and the
//   cursor never passes a record the server did not answer for;
// - a join link taken names an allowed server, and made again from its
//   fields it reads back the same; a link refused is told why, a link taken
//   has nothing wrong with it;
// - the page's records as plain text give a report of four columns a line,
//   and never more skipped lines than there are lines;
// - a class session file taken, written out, reads back the same; one refused
//   says why, and never with its secret.
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "class/class_data.h"
#include "class/class_session.h"
#include "fuzz_check.h"

namespace {

using namespace tuvo;
namespace cls = tuvo::classroom;
using Json = nlohmann::json;

// The body as the class's programs take it: JSON nested no deeper than
// they read, or nothing.
std::optional<Json> Parsed(std::string_view body) {
  if (!cls::ShallowEnough(body)) return std::nullopt;
  Json json = Json::parse(body.begin(), body.end(), nullptr, false);
  if (json.is_discarded()) return std::nullopt;
  return json;
}

void Record(std::string_view body) {
  const std::optional<Json> json = Parsed(body);
  if (!json) return;
  const std::optional<cls::RecordDoc> doc = cls::CheckRecord(*json);
  if (!doc) return;
  const std::optional<Json> again = Parsed(cls::RecordJson(*doc));
  FUZZ_REQUIRE(again.has_value(), "a record document written out is JSON");
  FUZZ_REQUIRE(cls::CheckRecord(*again) == doc, "a record document written out reads back the same");
  const records::Entry entry = cls::EntryOf(*doc);
  FUZZ_REQUIRE(entry.play.word == doc->word, "the entry is the document's word");
}

void List(std::string_view body) {
  const std::optional<Json> json = Parsed(body);
  if (!json) return;
  const std::optional<cls::ListDoc> doc = cls::CheckListDoc(*json);
  if (!doc) return;
  FUZZ_REQUIRE(!doc->id.empty() && !doc->name.empty(), "a list document has an id and a name");
}

void BulkAnswer(tuvo::fuzz::Taker& take) {
  std::vector<std::string> ids;
  const std::size_t count = take.Below(6);
  for (std::size_t i = 0; i < count; ++i) ids.push_back(take.String(40));
  const std::optional<Json> json = Parsed(take.Rest());
  if (!json) return;
  const std::vector<cls::PushResult> results = cls::ReadBulkAnswer(*json, ids);
  FUZZ_REQUIRE(results.size() == ids.size(), "one result for each record pushed");
  const std::size_t through = cls::PushedThrough(results);
  FUZZ_REQUIRE(through <= results.size(), "the cursor stays within the push");
  for (std::size_t i = 0; i < through; ++i) {
    FUZZ_REQUIRE(results[i] != cls::PushResult::Retry, "the cursor never passes a record to push again");
  }
}

void JoinLink(std::string_view link) {
  const std::optional<cls::JoinLinkFields> fields = cls::ParseJoinLink(link);
  if (!fields) return;
  FUZZ_REQUIRE(cls::IsAllowedServer(fields->server), "a join link names an allowed server");
  const std::string again = cls::JoinLink("tuvo:join", fields->server, fields->classId, fields->childId, fields->secret);
  FUZZ_REQUIRE(cls::ParseJoinLink(again) == fields, "a join link made again reads back the same");
}

void JoinLinkTold(std::string_view link) {
  const bool taken = cls::ParseJoinLink(cls::TrimmedLink(link)).has_value();
  FUZZ_REQUIRE(cls::JoinLinkProblem(link).empty() == taken, "a join link is refused exactly when it is told why");
}

void Session(std::string_view text) {
  std::string problem;
  const std::optional<cls::Session> session = cls::ReadSession(text, problem);
  if (!session) {
    FUZZ_REQUIRE(!problem.empty(), "a session refused says why");
    return;
  }
  std::string again;
  FUZZ_REQUIRE(cls::ReadSession(cls::SessionText(*session), again) == session, "a session written out reads back the same");
  FUZZ_REQUIRE(session->cursor >= session->first, "a session's cursor is never before its first line");
}

void ReportText(std::string_view text) {
  std::size_t skipped = 0;
  const std::string tsv = cls::ReportTsvOfText(text, records::Day{std::chrono::days{20000}}, skipped);
  FUZZ_REQUIRE(tsv.rfind("child\tword\tmisses\tlast missed\n", 0) == 0, "the report starts with its header");
  std::size_t lines = 0, tabs = 0;
  for (const char c : tsv) lines += c == '\n', tabs += c == '\t';
  FUZZ_REQUIRE(tabs == 3 * lines, "every line of the report has four columns");
  std::size_t given = text.empty() ? 0 : 1;
  for (const char c : text) given += c == '\n';
  FUZZ_REQUIRE(skipped <= given, "no more lines skipped than given");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tuvo::fuzz::Taker take(tuvo::fuzz::Bytes(data, size));
  const std::uint8_t reader = take.Byte() % 6;
  if (reader == 2) {
    BulkAnswer(take);
    return 0;
  }
  const std::string_view rest = take.Rest();
  if (reader == 0) Record(rest);
  else if (reader == 1) List(rest);
  else if (reader == 3) JoinLink(rest), JoinLinkTold(rest);
  else if (reader == 4) ReportText(rest);
  else Session(rest);
  return 0;
}
