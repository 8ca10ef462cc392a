/*
 * Tests the class session: how it is written to text and read back, how a join link becomes a
 * session, which record lines go in the next batch, and the helpers for back-off, status and
 * stamps. Sample() and Record() build the shared fixtures: a session with first 3 and cursor 5,
 * and a record of n judged lines whose list column alternates between a class list and "built-in".
 * Failing reads and bad links are checked for what they report, and each report is checked never
 * to hold the opening characters of the secret.
 */
#include "class/class_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tuvo::classroom {
namespace {

// The four ids are in the forms the reader accepts; tests swap them into the wrong fields to trip
// each form check.
const std::string kClass = "c0123456789abcdef01234567";
const std::string kChild = "k0123456789abcdef01234567";
const std::string kDevice = "00112233aabbccdd";
const std::string kSecret = "0123456789abcdef0123456789abcdef";

bool Has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Fields in order: server, class, child, secret, device, first 3, cursor 5, and a lastSent time
// that SessionText writes as the stamp checked in IsWrittenAndReadBack.
Session Sample() {
  return {"https://class.example.org/couch", kClass, kChild, kSecret, kDevice, 3, 5, 1765651500};
}

// Builds record text from the header and parses it, so the entries are what the reader yields; odd
// lines name a class list and even lines "built-in".
std::vector<records::Entry> Record(int lines) {
  std::string text = records::HeaderLine();
  for (int i = 0; i < lines; ++i) {
    text += "2026-12-13T09:15:0" + std::to_string(i % 10) + "+01:00\tspell\tA\tCAT\tright first try\tCAT\t" +
            (i % 2 ? "class:list:20261213T090000Z-0badf00d" : "built-in") + "\n";
  }
  return records::ReadRecord(text, "record.tsv").entries;
}

TEST(ClassSession, IsWrittenAndReadBack) {
  std::string problem;
  Session refused = Sample();
  refused.refused = true;
  // Each session must round-trip unchanged: the sample, the sample refused, and a fresh join whose
  // lastSent is unset.
  for (Session session : {Sample(), refused, JoinedSession({"http://127.0.0.1:5984", kClass, kChild, kSecret}, kDevice, 12)}) {
    const std::optional<Session> back = ReadSession(SessionText(session), problem);
    ASSERT_TRUE(back) << problem;
    EXPECT_EQ(*back, session);
  }
  // A join starts both first and cursor at the record length it is given, here 12.
  const Session joined = JoinedSession({"http://127.0.0.1:5984", kClass, kChild, kSecret}, kDevice, 12);
  EXPECT_EQ(joined.first, 12u);
  EXPECT_EQ(joined.cursor, 12u);
  EXPECT_FALSE(joined.lastSent);
  EXPECT_TRUE(Has(SessionText(Sample()), "\"lastSent\": \"2025-12-13T18:45:00Z\""));
  // A file from before a card could be refused reads as not refused.
  std::string older = SessionText(Sample());
  // The 20 characters are exactly the comma, newline, indent and "refused": false, so removing
  // them leaves the rest of the text intact.
  older.replace(older.find(",\n  \"refused\": false"), 20, "");
  ASSERT_FALSE(Has(older, "refused"));
  EXPECT_EQ(ReadSession(older, problem), Sample()) << problem;
}

// A new card for the same child (a revoke) keeps what waits to be sent and
// takes only the new secret; a card of another server, class or child starts
// from the record's end, under a new device id.
TEST(ClassSession, ANewCardForTheSameChildKeepsWhatWaits) {
  const std::string newSecret = "fedcba9876543210fedcba9876543210";
  Session refused = Sample();  // first 3, cursor 5
  refused.refused = true;
  const std::string otherId = "k99999999999999999999999f";
  const struct {
    const char* what;
    JoinLinkFields link;
    bool same;
  } cases[] = {
      {"the same child", {refused.server, kClass, kChild, newSecret}, true},
      {"the same card again", {refused.server, kClass, kChild, kSecret}, true},
      {"another child", {refused.server, kClass, otherId, newSecret}, false},
      {"another class", {refused.server, "c99999999999999999999999f", kChild, newSecret}, false},
      {"another server", {"https://other.example.org/couch", kClass, kChild, newSecret}, false},
  };
  // For a same-child card the expected result is the refused session itself, keeping first 3,
  // cursor 5 and the old device id; otherwise a fresh join at 9 under the new device id. Either
  // way the card's secret replaces the old one and refused is cleared.
  for (const auto& c : cases) {
    EXPECT_EQ(IsSameChild(c.link, refused), c.same) << c.what;
    const Session after = SessionAfterJoin(c.link, refused, "ffeeddccbbaa9988", 9);
    Session want = c.same ? refused : JoinedSession(c.link, "ffeeddccbbaa9988", 9);
    want.secret = c.link.secret;
    want.refused = false;
    EXPECT_EQ(after, want) << c.what;
  }
  // With no session yet, a join starts from the record's end.
  const JoinLinkFields link{refused.server, kClass, kChild, newSecret};
  EXPECT_EQ(SessionAfterJoin(link, std::nullopt, kDevice, 9), JoinedSession(link, kDevice, 9));
  // The lines judged while the card was refused go with the next push.
  const Session after = SessionAfterJoin(link, refused, "ffeeddccbbaa9988", 9);
  const std::vector<RecordDoc> batch = NextBatch(Record(9), after);
  ASSERT_EQ(batch.size(), 4u);
  EXPECT_EQ(batch.front().id, RecordId(kChild, kDevice, 5));
}

// A broken session file is refused with what is wrong, never its secret.
TEST(ClassSession, ABrokenFileSaysWhatIsWrong) {
  const std::string good = SessionText(Sample());
  // Copies the good text with the first occurrence of one piece replaced; the EXPECT_NE names a
  // piece that is not in the text.
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  // Forty nested brackets are reported as not a class session rather than not JSON; a cursor of 2
  // below first 3, a quoted cursor, and 30 February are each refused under their field's name.
  const struct {
    std::string text;
    std::string problem;
  } cases[] = {
      {"", "it is not JSON"},
      {good.substr(0, good.size() / 2), "it is not JSON"},
      {"[1, 2]", "it is not JSON"},
      {std::string(40, '[') + std::string(40, ']'), "not a class session"},
      {with("https://class.example.org/couch", "http://class.example.org"), "\"server\""},
      {with(kClass, "c0123"), "\"classId\""},
      {with(kChild, kClass), "\"childId\""},
      {with(kSecret, kSecret.substr(1) + "Z"), "\"secret\""},
      {with(kDevice, "device"), "\"deviceId\""},
      {with("\"first\": 3", "\"first\": -3"), "\"first\""},
      {with("\"cursor\": 5", "\"cursor\": 2"), "\"cursor\""},
      {with("\"cursor\": 5", "\"cursor\": \"5\""), "\"cursor\""},
      {with("2025-12-13T18:45:00Z", "yesterday"), "\"lastSent\""},
      {with("2025-12-13T18:45:00Z", "2025-02-30T18:45:00Z"), "\"lastSent\""},
      {with("\"refused\": false", "\"refused\": \"no\""), "\"refused\""},
  };
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_FALSE(ReadSession(c.text, problem)) << c.text;
    EXPECT_TRUE(Has(problem, c.problem)) << c.text << " -> " << problem;
    // Whichever field broke, the report must not carry the secret's first eight characters.
    EXPECT_FALSE(Has(problem, kSecret.substr(0, 8))) << problem;
  }
}

TEST(ClassSession, TheBatchStartsAtTheCursorNeverBeforeTheFirstLine) {
  const std::vector<records::Entry> record = Record(9);
  Session session = Sample();  // first 3, cursor 5
  std::vector<RecordDoc> batch = NextBatch(record, session);
  ASSERT_EQ(batch.size(), 4u);
  // Each document is numbered by its line: the same line gives the same id.
  EXPECT_EQ(batch[0].id, RecordId(kChild, kDevice, 5));
  EXPECT_EQ(batch[3].id, RecordId(kChild, kDevice, 8));
  EXPECT_EQ(batch[0].listId, "list:20261213T090000Z-0badf00d");
  EXPECT_EQ(batch[1].listId, "built-in");
  // Waiting here is record size minus cursor: 9 - 5 = 4.
  EXPECT_EQ(Waiting(session, record.size()), 4u);

  session.cursor = 0;  // a cursor behind the join: the lines before it stay
  batch = NextBatch(record, session);
  // The batch starts at first (3), not the cursor, giving 9 - 3 = 6 waiting.
  EXPECT_EQ(batch.front().id, RecordId(kChild, kDevice, 3));
  EXPECT_EQ(Waiting(session, record.size()), 6u);

  // The third argument caps the batch size.
  EXPECT_EQ(NextBatch(record, session, 2).size(), 2u);
  session.cursor = 9;
  EXPECT_TRUE(NextBatch(record, session).empty());
  EXPECT_EQ(Waiting(session, record.size()), 0u);
  session.cursor = 12;  // a record shorter than the cursor (replaced by hand)
  EXPECT_TRUE(NextBatch(record, session).empty());
  // Waiting is zero, not a wrapped count, when the cursor passes the record's end.
  EXPECT_EQ(Waiting(session, record.size()), 0u);

  const std::vector<records::Entry> long_record = Record(1203);
  session.cursor = session.first = 0;
  // With 1203 lines waiting the batch is cut at kMaxBatch.
  EXPECT_EQ(NextBatch(long_record, session).size(), kMaxBatch);
}

TEST(ClassSession, ALineTheWriterHasNotEndedWaits) {
  // Keeps text up to and including the last newline, so a line still being written waits for the
  // next read.
  EXPECT_EQ(WholeLines("a\nb\npart"), "a\nb\n");
  EXPECT_EQ(WholeLines("a\n"), "a\n");
  EXPECT_EQ(WholeLines("part"), "");
}

TEST(ClassSession, FailuresWaitLongerUpToFiveMinutes) {
  // Failure n waits 5 * 2^(n-1) seconds capped at 300: the seventh would be 320 and is cut to 300,
  // as is every later one.
  const int waits[] = {5, 10, 20, 40, 80, 160, 300, 300};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(BackOffSeconds(i + 1), waits[i]) << i + 1;
  EXPECT_EQ(BackOffSeconds(1000), 300);
}

TEST(ClassSession, TheStatusLine) {
  // An empty last-sent text reads as not sent yet; the waiting count is appended only when
  // nonzero.
  EXPECT_EQ(StatusLine("", 0), "Class records not sent yet");
  EXPECT_EQ(StatusLine("", 3), "Class records not sent yet (3 waiting)");
  EXPECT_EQ(StatusLine("2026-12-13 18:45", 0), "Class records last sent 2026-12-13 18:45");
  EXPECT_EQ(StatusLine("2026-12-13 18:45", 12), "Class records last sent 2026-12-13 18:45 (12 waiting)");
  // Seconds since 1970-01-01T00:00:00Z, so one minute in gives 60; UtcStamp and ParseUtcStamp
  // invert each other.
  EXPECT_EQ(ParseUtcStamp("1970-01-01T00:01:00Z"), 60);
  EXPECT_EQ(ParseUtcStamp(UtcStamp(1765651500)), 1765651500);
}

// A bad link is told by what is wrong with it, never by what it holds.
TEST(ClassSession, ABadJoinLinkSaysWhatIsWrong) {
  // The server is percent-escaped in the link; the escaped http case shows it is decoded before
  // the https check.
  const std::string server = "https%3A%2F%2Fclass.example.org";
  const std::string good = "tuvo:join#tuvo-join&server=" + server + "&class=" + kClass + "&child=" + kChild +
                           "&secret=" + kSecret;
  EXPECT_EQ(JoinLinkProblem(good), "");
  // Surrounding spaces and CRLF are trimmed before any check.
  EXPECT_EQ(JoinLinkProblem("  " + good + "\r\n"), "");
  EXPECT_EQ(TrimmedLink(" " + good + "\n"), good);
  // 2100 extra characters fail on length alone; a missing child or secret, a doubled child, or an
  // unknown field each has its own report; kChild as class and kClass as child trip the id forms;
  // dropping the secret's last character trips its form; ending in "%4" leaves an escape with one
  // hex digit.
  const struct {
    std::string link;
    std::string problem;
  } cases[] = {
      {"", "the link is empty"},
      {good + std::string(2100, 'a'), "longer than a join link"},
      {"https://example.org/" + kSecret, "not a join link"},
      {"tuvo:join#tuvo-joins&secret=" + kSecret, "not a join link"},
      {"tuvo:join#tuvo-join&server=" + server + "&class=" + kClass + "&secret=" + kSecret, "has no child"},
      {good.substr(0, good.find("&secret")), "has no secret"},
      {good + "&page=x", "fields a join link does not have"},
      {good + "&child=" + kChild, "names \"child\" twice"},
      {"tuvo:join#tuvo-join&server=http%3A%2F%2Fclass.example.org&class=" + kClass + "&child=" + kChild + "&secret=" + kSecret,
       "not an https:// address"},
      {"tuvo:join#tuvo-join&server=" + server + "&class=" + kChild + "&child=" + kChild + "&secret=" + kSecret,
       "class id is not in its form"},
      {"tuvo:join#tuvo-join&server=" + server + "&class=" + kClass + "&child=" + kClass + "&secret=" + kSecret,
       "child id is not in its form"},
      {good.substr(0, good.size() - 1), "secret is not in its form"},
      {good.substr(0, good.size() - 2) + "%4", "broken %-escape"},
  };
  for (const auto& c : cases) {
    const std::string problem = JoinLinkProblem(c.link);
    EXPECT_TRUE(Has(problem, c.problem)) << c.link.substr(0, 100) << " -> " << problem;
    EXPECT_FALSE(Has(problem, kSecret.substr(0, 8))) << problem;
    // Every link JoinLinkProblem faults must also fail ParseJoinLink.
    EXPECT_FALSE(ParseJoinLink(c.link)) << c.link.substr(0, 100);
  }
}

}  // namespace
}  // namespace tuvo::classroom
