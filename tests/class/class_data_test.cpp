/*
 * Tests the classroom data layer: opaque ids, record documents, children lists, join links, class
 * lists, bulk push answers, join cards, list ids, the teacher's report and the database
 * validators. The tests trace one path end to end. A record line is read by the records core into
 * an Entry, MakeRecordDoc strips it down to the teacher's fields, RecordJson serialises it,
 * CheckRecord re-validates server JSON field by field, and EntryOf turns it back into an Entry for
 * ReportTsv. The last test runs the same JSON case table that the page's reader uses, so both
 * readers are held to one set of answers.
 */
#include "class/class_data.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "class/join_card.h"

namespace tuvo::classroom {
namespace {

using Json = nlohmann::json;
using records::Day;

bool Has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

const std::string kChild = "k0123456789abcdef01234567";
const std::string kDevice = "00112233aabbccdd";

// Prefixes the header so ReadRecord accepts the text as a whole record. Exactly one entry is
// expected, and at(0) throws if there is none, ending the test instead of reading past the vector.
records::Entry Line(std::string_view text) {
  const records::Reading reading = records::ReadRecord(records::HeaderLine() + std::string(text) + "\n", "record.tsv");
  EXPECT_EQ(reading.entries.size(), 1u) << text;
  return reading.entries.at(0);
}

// Each random byte becomes two lowercase hex digits, so 12 bytes give 24 after the 'k' or 'c'.
// Uppercase digits and short ids are refused. DatabaseOf adds "tuvo_" in front of the class id.
// RecordId pads the counter to twelve digits: 42 becomes "000000000042".
TEST(ClassIds, AreOpaqueAndChecked) {
  const std::string random(12, '\xab');
  EXPECT_EQ(ChildId(random), "kabababababababababababab");
  EXPECT_TRUE(IsChildId(ChildId(random)));
  EXPECT_FALSE(IsChildId(ClassId(random)));
  EXPECT_TRUE(IsClassId(ClassId(random)));
  EXPECT_EQ(DatabaseOf(ClassId(random)), "tuvo_cabababababababababababab");
  EXPECT_FALSE(IsChildId("kABABABABABABABABABABABAB"));
  EXPECT_FALSE(IsChildId("k0123"));
  EXPECT_EQ(RecordId(kChild, kDevice, 42), kChild + ":" + kDevice + ":000000000042");
}

TEST(RecordDocs, CarryOnlyWhatTheTeacherNeeds) {
  const records::Entry spell =
      Line("2026-12-13T09:15:02+01:00\tspell\tB\tCAT\tright second try\tKAT,CAT\tweek12.txt");
  // The document keeps seven fields: id, game, level, word, outcome, day and list id. An ordinary
  // file name in the list column becomes "own".
  const RecordDoc doc = MakeRecordDoc(spell, kChild, kDevice, 7);
  EXPECT_EQ(doc, (RecordDoc{kChild + ":" + kDevice + ":000000000007", "spell", "B", "CAT", "right second try",
                            "2026-12-13", "own"}));
  const Json json = Json::parse(RecordJson(doc));
  EXPECT_EQ(json.size(), 7u);  // no tries, no file name, no time of day
  EXPECT_FALSE(Has(json.dump(), "KAT"));
  EXPECT_FALSE(Has(json.dump(), "week12"));
  EXPECT_EQ(CheckRecord(json), doc);

  const records::Entry mystery = Line("2026-12-13T23:59:59-05:00\tmystery\t\tHOUSE\tlost\tE,A\tbuilt-in");
  // The day is the date written in the stamp with its own offset, not converted to UTC, so a time
  // just before midnight at -05:00 stays on its written day.
  EXPECT_EQ(MakeRecordDoc(mystery, kChild, kDevice, 8).listId, "built-in");
  EXPECT_EQ(MakeRecordDoc(mystery, kChild, kDevice, 8).day, "2026-12-13");  // the local day
}

TEST(RecordDocs, ListColumnMapsToAListId) {
  // "built-in" and "review" pass through. A "class:" prefix is stripped only when the remainder is
  // a well-formed list id; anything else is "own".
  EXPECT_EQ(ListIdOf("built-in"), "built-in");
  EXPECT_EQ(ListIdOf("review"), "review");
  EXPECT_EQ(ListIdOf("class:list:20261213T184500Z-0a1b2c3d"), "list:20261213T184500Z-0a1b2c3d");
  EXPECT_EQ(ListIdOf("class:list:bad id"), "own");
  EXPECT_EQ(ListIdOf("spelling words.txt"), "own");
}

// A well-formed record, extra _rev included, passes, and its outcome text maps back to the enum.
TEST(RecordDocs, AnswerOfAServerIsCheckedFieldByField) {
  const Json good = {{"_id", kChild + ":" + kDevice + ":000000000001"},
                     {"_rev", "1-abc"},
                     {"game", "spell"},
                     {"level", "A"},
                     {"word", "DON'T"},
                     {"outcome", "spelled out"},
                     {"day", "2026-02-28"},
                     {"listId", "review"}};
  ASSERT_TRUE(CheckRecord(good));
  EXPECT_EQ(EntryOf(*CheckRecord(good)).play.outcome, PlayRecord::Outcome::SpelledOut);

  struct Case {
    const char* field;
    Json value;
  };
  // Each case breaks exactly one thing: the id's shape or counter width, a design id, the game,
  // the level, the word's letters, case, length or type, the outcome, an impossible date, a file
  // name as list id, or a field that does not belong.
  const Case bad[] = {
      {"_id", "kid:dev:1"},
      {"_id", kChild + ":" + kDevice + ":00000000001"},
      {"_id", "_design/tuvo"},
      {"game", "chess"},
      {"level", ""},
      {"level", "E"},
      {"word", "cat"},
      {"word", "ABCDEFGHI"},
      {"word", 5},
      {"outcome", "won"},
      {"day", "2026-02-30"},
      {"listId", "my list.txt"},
      {"tries", "KAT"},
      {"extra", nullptr},
  };
  // Each bad value replaces one field of the good record, or adds a new key, so a refusal can only
  // come from that field.
  for (const Case& c : bad) {
    Json doc = good;
    doc[c.field] = c.value;
    EXPECT_FALSE(CheckRecord(doc)) << c.field << " = " << c.value.dump();
  }
  Json missing = good;
  missing.erase("day");
  EXPECT_FALSE(CheckRecord(missing));
  EXPECT_FALSE(CheckRecord(Json::array()));
  Json mystery = good;
  mystery["game"] = "mystery";
  // A mystery game needs an empty level and a mystery outcome; the spell values are refused until
  // both are changed.
  EXPECT_FALSE(CheckRecord(mystery));  // a level and a spell outcome
  mystery["level"] = "";
  mystery["outcome"] = "won";
  EXPECT_TRUE(CheckRecord(mystery));
}

// Brackets inside a JSON string do not count toward depth. Exactly kMaxJsonDepth nested levels
// pass, one more is refused, and the million-bracket text is refused without being parsed.
TEST(Json, DeepNestingIsRefusedBeforeParsing) {
  EXPECT_TRUE(ShallowEnough(R"({"a":[1,{"b":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["}]})"));
  EXPECT_FALSE(ShallowEnough(std::string(1000000, '[')));
  EXPECT_TRUE(ShallowEnough(std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']')));
  EXPECT_FALSE(ShallowEnough(std::string(kMaxJsonDepth + 1, '{')));
}

TEST(Children, FileGivesNamesOrProblems) {
  // A leading byte-order mark, "#" lines and blank lines are skipped, and spaces and the carriage
  // return are trimmed from each name.
  const ChildrenReading good = ReadChildren("\xEF\xBB\xBF# class 3B\nAnn\n\n  Bo Li \r\nZo\xC3\xAB\n", "kids.txt");
  EXPECT_EQ(good.names, (std::vector<std::string>{"Ann", "Bo Li", "Zo\xC3\xAB"}));
  EXPECT_TRUE(good.problems.empty());

  // Each bad line gives one problem with file and line. A file naming nobody gives a single
  // problem with no line number.
  const ChildrenReading bad = ReadChildren("Ann\nAnn\nB\x01x\n\xC3\n" + std::string(100, 'x') + "\n", "kids.txt");
  EXPECT_EQ(bad.problems, (std::vector<std::string>{
                              "kids.txt:2: \"Ann\" is named twice",
                              "kids.txt:3: the name holds a control character",
                              "kids.txt:4: the name is not UTF-8 text",
                              "kids.txt:5: the name is longer than 80 bytes",
                          }));
  EXPECT_EQ(ReadChildren("# nobody\n", "kids.txt").problems, (std::vector<std::string>{"kids.txt: names no child"}));
}

// All fields go after '#' with the server percent-encoded, and there is no '?'. So the secret lies
// in the fragment, after the '#'.
TEST(JoinLinks, CarryTheSecretInTheFragmentOnly) {
  const std::string link = JoinLink("https://tuvo.school.example/", "https://couch.school.example:6984", "cabc",
                                    "kdef", "00ff");
  EXPECT_EQ(link,
            "https://tuvo.school.example/#tuvo-join&server=https%3A%2F%2Fcouch.school.example%3A6984&class=cabc"
            "&child=kdef&secret=00ff");
  EXPECT_EQ(link.find('?'), std::string::npos);
  EXPECT_LT(link.find('#'), link.find("secret"));
}

// A link made by JoinLink reads back to the same four fields. Plain http is taken only for
// loopback servers.
TEST(JoinLinks, ReadBackOnlyWhenWhole) {
  const std::string classId = "c" + std::string(24, '1'), secret(32, 'f');
  const std::string server = "https://couch.school.example:6984/tuvo";
  EXPECT_EQ(ParseJoinLink(JoinLink("https://page.example/", server, classId, kChild, secret)),
            (JoinLinkFields{server, classId, kChild, secret}));
  EXPECT_TRUE(ParseJoinLink(JoinLink("tuvo:join", "http://127.0.0.1:5984", classId, kChild, secret)));
  EXPECT_TRUE(ParseJoinLink(JoinLink("tuvo:join", "http://[::1]:5984", classId, kChild, secret)));
  // Refused: plain http to another host, a host that only begins like loopback, a name and
  // password, a query in the server, another scheme, ids or a secret of the wrong shape, a
  // repeated or extra key, a cut-off percent escape, a secret in the query, and a server too long.
  const std::string bad[] = {
      JoinLink("tuvo:join", "http://couch.school.example", classId, kChild, secret),  // plain http, not loopback
      JoinLink("tuvo:join", "http://127.0.0.1.evil.example", classId, kChild, secret),
      JoinLink("tuvo:join", "https://u:p@couch.example", classId, kChild, secret),
      JoinLink("tuvo:join", "https://couch.example/?x=1", classId, kChild, secret),
      JoinLink("tuvo:join", "ftp://couch.example", classId, kChild, secret),
      JoinLink("tuvo:join", server, "c1", kChild, secret),
      JoinLink("tuvo:join", server, classId, "kid", secret),
      JoinLink("tuvo:join", server, classId, kChild, "short"),
      JoinLink("tuvo:join", server, classId, kChild, secret) + "&secret=" + secret,
      JoinLink("tuvo:join", server, classId, kChild, secret) + "&more=1",
      JoinLink("tuvo:join", server, classId, kChild, secret) + "%4",
      "https://page.example/?secret=" + secret,
      JoinLink("tuvo:join", server + std::string(3000, 'x'), classId, kChild, secret),
  };
  for (const std::string& link : bad) EXPECT_FALSE(ParseJoinLink(link)) << link;
}

// One bad field at a time, as for records. The id must keep the list-id shape, the name must be a
// non-empty string, the stamp must be well formed, a text of 65537 bytes is too long, and unknown
// fields are refused.
TEST(ClassLists, AreCheckedAsTheServerChecksThem) {
  const Json good = {{"_id", "list:20261213T184500Z-0a1b2c3d"}, {"_rev", "1-x"}, {"name", "Week 12"},
                     {"assigned", "2026-12-13T18:45:00Z"}, {"text", "CAT\nDOG\nSUN\nRUN\n"}};
  EXPECT_EQ(CheckListDoc(good), (ListDoc{"list:20261213T184500Z-0a1b2c3d", "Week 12", "2026-12-13T18:45:00Z",
                                         "CAT\nDOG\nSUN\nRUN\n"}));
  struct Case {
    const char* field;
    Json value;
  };
  const Case bad[] = {{"_id", "list:1"}, {"_id", "_design/tuvo"}, {"name", ""}, {"name", 12},
                      {"assigned", "yesterday"}, {"text", std::string(65537, 'A')}, {"words", "CAT"}};
  for (const Case& c : bad) {
    Json doc = good;
    doc[c.field] = c.value;
    EXPECT_FALSE(CheckListDoc(doc)) << c.field;
  }
}

// Results follow the order of ids. An ok, a conflict, or a forbidden answer whose reason is that
// records never change all count as Kept. Any other forbidden answer is Refused, any other error
// is Retry, and an id the answer omits ("f") is Retry too.
TEST(Pushes, ReadWhatTheServerKept) {
  const std::vector<std::string> ids = {"a", "b", "c", "d", "e", "f"};
  const Json answer = Json::parse(R"([
    {"id": "a", "ok": true, "rev": "1-x"},
    {"id": "b", "error": "conflict", "reason": "Document update conflict."},
    {"id": "c", "error": "forbidden", "reason": "tuvo: a record is kept once and never changed"},
    {"id": "d", "error": "forbidden", "reason": "tuvo: word is 1 to 8 of A-Z"},
    {"id": "e", "error": "unknown_error", "reason": "disk full"}
  ])");
  using R = PushResult;
  const std::vector<PushResult> results = ReadBulkAnswer(answer, ids);
  EXPECT_EQ(results, (std::vector<PushResult>{R::Kept, R::Kept, R::Kept, R::Refused, R::Retry, R::Retry}));
  // Four here: the Kept and Refused results, all of which come before the first Retry. An empty
  // list gives zero.
  EXPECT_EQ(PushedThrough(results), 4u);
  // An answer that is an error object rather than a list gives Retry for every id.
  EXPECT_EQ(ReadBulkAnswer(Json::object({{"error", "unauthorized"}}), ids), std::vector<PushResult>(6, R::Retry));
  EXPECT_EQ(PushedThrough({}), 0u);

  const records::Entry entry = Line("2026-12-13T09:15:02+01:00\tspell\tB\tCAT\tright first try\tCAT\tbuilt-in");
  // BulkDocsJson keeps the documents in the order given under "docs".
  const Json body = Json::parse(BulkDocsJson({MakeRecordDoc(entry, kChild, kDevice, 1), MakeRecordDoc(entry, kChild, kDevice, 2)}));
  ASSERT_EQ(body["docs"].size(), 2u);
  EXPECT_EQ(body["docs"][1]["_id"], RecordId(kChild, kDevice, 2));
}

TEST(JoinCards, EscapeTheNameAndDrawTheLink) {
  // The name is escaped, and the link's '&' is escaped inside the href too.
  const std::string card = JoinCard("<Ann & \"Bo\">", "3B", "tuvo:join#tuvo-join&secret=1");
  EXPECT_TRUE(Has(card, "&lt;Ann &amp; &quot;Bo&quot;&gt;"));
  EXPECT_FALSE(Has(card, "<Ann"));
  EXPECT_TRUE(Has(card, "<svg"));
  EXPECT_TRUE(Has(card, "tuvo-join&amp;secret=1"));
  const auto svg = QrSvg("hello");
  ASSERT_TRUE(svg);
  EXPECT_TRUE(Has(*svg, "viewBox=\"0 0 29 29\""));  // version 1: 21 modules and the quiet zone
  // Data too long for a QR code gives nullopt.
  EXPECT_FALSE(QrSvg(std::string(8000, 'x')));
}

// The list id is "list:", a compact UTC stamp, "-" and the four random bytes in hex. The stamp
// comes first and has a fixed width, so string order is time order: one second later sorts after
// even the largest random bytes.
TEST(ListIds, SortByWhenAssigned) {
  EXPECT_EQ(UtcStamp(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(ListId(1797187500, "\x0a\x1b\x2c\x3d"), "list:20261213T184500Z-0a1b2c3d");
  EXPECT_LT(ListId(1797187500, "\xff\xff\xff\xff"), ListId(1797187501, std::string(4, '\0')));
}

// Rows follow the children's order, and within a child the words run from most misses to fewest.
// Both "spelled out" and "right second try" count as misses; "right first try" does not. Ann's
// miss 30 days before today is left out, while Cy's miss 29 days before counts. Bo has no entries,
// so the tab in his name never reaches the output.
TEST(Report, IsTheProgramsMissedWordsRuleChildByChild) {
  const Day today = *records::ParseDay("2026-12-13");
  const auto doc = [&](const char* word, const char* outcome, const char* day, int n) {
    const Json json = {{"_id", RecordId(kChild, kDevice, n)}, {"game", "spell"}, {"level", "A"}, {"word", word},
                       {"outcome", outcome}, {"day", day}, {"listId", "built-in"}};
    return EntryOf(*CheckRecord(json));
  };
  const std::vector<ChildReport> children = {
      {"Ann", {doc("CAT", "spelled out", "2026-12-10", 1), doc("DOG", "right second try", "2026-12-12", 2),
               doc("DOG", "spelled out", "2026-12-13", 3), doc("SUN", "right first try", "2026-12-13", 4),
               doc("OLD", "spelled out", "2026-11-13", 5)}},
      {"Bo\tLi", {}},
      {"Cy", {doc("RUN", "right second try", "2026-11-14", 1)}},
  };
  EXPECT_EQ(ReportTsv(children, today),
            "child\tword\tmisses\tlast missed\n"
            "Ann\tDOG\t2\t2026-12-13\n"
            "Ann\tCAT\t1\t2026-12-10\n"
            "Cy\tRUN\t1\t2026-11-14\n");
}

// The page's core reports from plain text: the same lines as ReportTsv, and
// what is no record of the child before it (a bad field, another child's id,
// a stray line) skipped and counted.
TEST(Report, OfPlainTextIsTheSameRule) {
  const Day today = *records::ParseDay("2026-12-13");
  const std::string other = "k" + std::string(24, 'b');
  const auto record = [&](const std::string& child, int n, const char* word, const char* outcome, const char* day) {
    return "record\t" + RecordId(child, kDevice, n) + "\tspell\tA\t" + word + "\t" + outcome + "\t" + day +
           "\tbuilt-in\n";
  };
  // A "child" line names the child the following records belong to, and each record is checked
  // against that child's id.
  const std::string text = "child\t" + kChild + "\tAnn\n" + record(kChild, 1, "CAT", "spelled out", "2026-12-10") +
                           record(kChild, 2, "DOG", "spelled out", "2026-12-12") +
                           record(kChild, 3, "DOG", "right second try", "2026-12-13") +
                           record(kChild, 4, "dog", "spelled out", "2026-12-13") +     // a bad word
                           record(other, 5, "SUN", "spelled out", "2026-12-13") +      // not Ann's
                           "child\t" + other + "\tBo\n" + record(other, 1, "SUN", "spelled out", "2026-12-01") +
                           "nonsense\n";
  std::size_t skipped = 0;
  EXPECT_EQ(ReportTsvOfText(text, today, skipped),
            "child\tword\tmisses\tlast missed\n"
            "Ann\tDOG\t2\t2026-12-13\n"
            "Ann\tCAT\t1\t2026-12-10\n"
            "Bo\tSUN\t1\t2026-12-01\n");
  // Three lines are skipped: the lowercase word, the other child's record under Ann, and the
  // nonsense line. Bo's records still count after his own "child" line.
  EXPECT_EQ(skipped, 3u);
}

TEST(DesignDocuments, NameTheirOwner) {
  // The child's id replaces the placeholder in the validator's source. In the teacher's name, the
  // quote is escaped for the script string.
  const std::string child = ChildDbValidator(kChild);
  EXPECT_TRUE(Has(child, "var child = '" + kChild + "';"));
  EXPECT_FALSE(Has(child, "@CHILD@"));
  EXPECT_TRUE(Has(ClassDbValidator("o'brien"), "var teacher = 'o\\'brien';"));
}

// The table of cases the page's reader (web/class_link.js) is tested with
// too: both sides read links, lists, push answers and record lines alike.
TEST(SharedCases, SameAsThePage) {
  // For each section of the table, a null expected value means the reader must refuse the input.
  // Push results are compared by name so the table can be shared with the page.
  std::ifstream file(TUVO_CLASS_LINK_CASES);
  ASSERT_TRUE(file) << TUVO_CLASS_LINK_CASES;
  const Json cases = Json::parse(file);
  for (const Json& c : cases["joinLinks"]) {
    const auto fields = ParseJoinLink(c["link"].get<std::string>());
    if (c["fields"].is_null()) {
      EXPECT_FALSE(fields) << c["link"];
    } else {
      const Json& f = c["fields"];
      EXPECT_EQ(fields, (JoinLinkFields{f["server"], f["classId"], f["childId"], f["secret"]})) << c["link"];
    }
  }
  for (const Json& c : cases["servers"]) EXPECT_EQ(IsAllowedServer(c["url"].get<std::string>()), c["allowed"]) << c["url"];
  for (const Json& c : cases["listDocs"]) {
    const auto list = CheckListDoc(c["doc"]);
    if (c["list"].is_null()) {
      EXPECT_FALSE(list) << c["doc"].dump();
    } else {
      const Json& l = c["list"];
      EXPECT_EQ(list, (ListDoc{l["id"], l["name"], l["assigned"], l["text"]})) << c["doc"].dump();
    }
  }
  const auto name = [](PushResult r) {
    return r == PushResult::Kept ? "kept" : r == PushResult::Refused ? "refused" : "retry";
  };
  for (const Json& c : cases["bulkAnswers"]) {
    const std::vector<PushResult> results = ReadBulkAnswer(c["answer"], c["ids"].get<std::vector<std::string>>());
    std::vector<std::string> names;
    for (const PushResult r : results) names.emplace_back(name(r));
    EXPECT_EQ(names, c["results"].get<std::vector<std::string>>()) << c["answer"].dump();
    EXPECT_EQ(PushedThrough(results), c["through"].get<std::size_t>()) << c["answer"].dump();
  }
  for (const Json& c : cases["listIds"]) EXPECT_EQ(ListIdOf(c["column"].get<std::string>()), c["listId"]) << c["column"];
  for (const Json& c : cases["recordDocs"]) {
    const RecordDoc doc = MakeRecordDoc(Line(c["line"].get<std::string>()), cases["child"].get<std::string>(),
                                        cases["device"].get<std::string>(), c["counter"].get<std::uint64_t>());
    EXPECT_EQ(Json::parse(RecordJson(doc)), c["doc"]) << c["line"];
  }
}

}  // namespace
}  // namespace tuvo::classroom
