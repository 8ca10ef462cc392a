#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "class/class_data.h"
#include "records/record_file.h"

// A player's class session on one device, and which of their record's lines
// go to the server next. Plain C++: the desktop keeps the session in a file
// of its own (mode 0600) and pushes from it on a thread of its own.
namespace tuvo::classroom {

// At most this many records go in one push.
inline constexpr std::size_t kMaxBatch = 500;

// What a device keeps of a player's class: where and who (from the join
// link), the device's own id (made at the join), and how far the player's
// record has been pushed. `first` is the index of the first record line to
// push (the lines there were at the join stay on the device); `cursor` the
// index of the next line to push; `lastSent` the UTC time (seconds since
// 1970) of the last push the server took; `refused` whether the server
// refused the secret (no push is tried then until a new card is joined).
struct Session {
  std::string server, classId, childId, secret, deviceId;
  std::uint64_t first = 0, cursor = 0;
  std::optional<std::int64_t> lastSent;
  bool refused = false;
  bool operator==(const Session&) const = default;
};

// What the player is told, once, when the server refuses their card.
inline constexpr std::string_view kCardRefusedNotice =
    "This player's class card no longer works. Ask the teacher for a new card: the words played are kept here "
    "and sent once it is joined.";

// The session of a new join: from `link`'s fields, with `deviceId`, and
// `recordLines` (the lines in the player's record now) as first and cursor.
Session JoinedSession(const JoinLinkFields& link, std::string_view deviceId, std::uint64_t recordLines);

// Whether `link` is a new card for the very child of `session`: the same
// server, class and child.
bool IsSameChild(const JoinLinkFields& link, const Session& session);

// The session a join with `link` leaves when the player's session is
// `current`: a new card for the same child (IsSameChild) keeps the device
// id, first, cursor and lastSent, so that every line not yet sent (those
// judged while the old card was refused too) goes with the next push, and
// takes only the new secret; any other join is JoinedSession's.
Session SessionAfterJoin(const JoinLinkFields& link, const std::optional<Session>& current, std::string_view deviceId,
                         std::uint64_t recordLines);

// The session as the text of its file (a JSON object and a line end).
std::string SessionText(const Session& session);
// What is wrong with a join link, as a sentence part that never quotes the
// link (it holds the secret); "" when ParseJoinLink takes it. Blanks around
// the link are ignored here and by TrimmedLink.
std::string JoinLinkProblem(std::string_view link);
std::string_view TrimmedLink(std::string_view link);

// A session file's text read back and checked (the server by
// IsAllowedServer, the ids and the secret in their form, cursor >= first);
// nullopt, with a sentence part in `problem` that never quotes the secret,
// for anything else.
std::optional<Session> ReadSession(std::string_view text, std::string& problem);

// The record documents to push next: the record's lines from the cursor
// (never before `first`), at most `max`, each numbered by its line index.
std::vector<RecordDoc> NextBatch(const std::vector<records::Entry>& entries, const Session& session,
                                 std::size_t max = kMaxBatch);
// How many of the record's `lineCount` lines wait to be pushed.
std::uint64_t Waiting(const Session& session, std::size_t lineCount);

// The wait before the next try after `failures` failed pushes in a row
// (1 or more): 5 s, doubling, at most 5 min.
int BackOffSeconds(int failures);

// The line About shows: "Class records last sent LOCAL" or "Class records
// not sent yet" (`lastSentLocal` empty), then " (N waiting)" when N > 0.
std::string StatusLine(std::string_view lastSentLocal, std::uint64_t waiting);

// The bytes of a record file up to its last line end: a line the writer has
// not finished is left for the next reading.
std::string_view WholeLines(std::string_view bytes);

// "2026-12-13T18:45:00Z" (UtcStamp's form) as seconds since 1970, or nullopt.
std::optional<std::int64_t> ParseUtcStamp(std::string_view text);

}  // namespace tuvo::classroom
