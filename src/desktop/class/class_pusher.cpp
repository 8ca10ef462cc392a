/*
 * ClassPusher stays on its owner's thread and forwards setPlayer, wordJudged and join as queued
 * calls to a PushWorker that lives on a low-priority thread of its own. The worker holds the
 * session, the pending flags and both timers, and run() takes them in a fixed order: player
 * switch, join, push, list fetch. A push posts batches of record entries from the session's cursor
 * to the child's _bulk_docs, saves the advanced cursor, and on failure retries after a growing
 * wait; a list fetch reads the class's list documents, caches them beside the session and reads
 * them as word lists. Results come back by queued calls to takeStatus and takeLists, which emit
 * the signals.
 */
#include "desktop/class/class_pusher.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <tuple>
#include <utility>
#include <memory>
#include <nlohmann/json.hpp>

#include "toy/word_list_file.h"
#include "class/class_session.h"
#include "classnet/class_client.h"
#include "desktop/class/class_session_file.h"
#include "desktop/base/trace.h"
#include "records/record_file.h"

namespace tuvo::desktop {

namespace cls = tuvo::classroom;
using Json = nlohmann::json;

namespace {

// One request may take this long; a server that stalls is tried again later.
constexpr int kTimeoutSeconds = 30;
// A class holds at most this many lists that a device takes.
constexpr std::size_t kMaxLists = 200;

// Returns `bytes` system-random bytes as hex; takeJoin asks for kDeviceHexDigits / 2 bytes, since
// each byte gives two hex digits.
std::string RandomHex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  for (char& b : raw) b = static_cast<char>(QRandomGenerator::system()->bounded(256));
  return cls::Hex(raw);
}

// Prints only when the tuvo.class category has debug enabled.
void TraceClass(const QString& line) { qCDebug(lcClass).noquote() << line; }

}  // namespace

// The pusher's half on its own thread. Every request waits in a nested event
// loop, so calls that come meanwhile (a judged word, a player switch, a join)
// only note what is wanted; the one loop in run() does it in order once the
// request is done.
class PushWorker : public QObject {
 public:
  // Both timers are single-shot and children of the worker, so they move with it to the pusher
  // thread; either timeout sets m_pushWanted and runs the loop, so a debounced word and a retry
  // end in the same push.
  explicit PushWorker(ClassPusher* ui) : m_ui(ui), m_debounce(this), m_retry(this) {
    m_debounce.setSingleShot(true);
    m_retry.setSingleShot(true);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
      m_pushWanted = true;
      run();
    });
    connect(&m_retry, &QTimer::timeout, this, [this] {
      m_pushWanted = true;
      run();
    });
  }

  // The switch is only noted: m_nextPlayer replaces any earlier switch still pending, and `link`,
  // or nothing, replaces any pending join, which run() then takes after the player.
  void setPlayer(const QString& sessionPath, const QString& recordPath,
                 const std::optional<cls::JoinLinkFields>& link) {
    m_nextPlayer = std::make_pair(sessionPath, recordPath);
    m_join = link;
    run();
  }
  void judged() {
    // An already running debounce is not restarted, so a quick run of judged words yields one
    // push, one delay after the first of them.
    if (!m_debounce.isActive()) m_debounce.start(ClassPusher::pushDelayMs());
  }
  void join(const cls::JoinLinkFields& link) {
    // A second join arriving before run() gets to the first replaces it.
    m_join = link;
    run();
  }

 private:
  void run() {
    // A call that arrives while a request is waiting finds m_busy set and returns at once; the
    // outer loop sees its flag on the next pass. The loop goes round until no flag is left, so a
    // switch is taken before a join (which saves to the new player's session) and both before a
    // push.
    if (m_busy) return;
    m_busy = true;
    for (;;) {
      if (m_nextPlayer) {
        takePlayer();
      } else if (m_join) {
        takeJoin();
      } else if (m_pushWanted) {
        m_pushWanted = false;
        push();
      } else if (m_listsWanted) {
        m_listsWanted = false;
        fetchLists();
      } else {
        break;
      }
    }
    m_busy = false;
  }

  // Everything of the previous player goes first: client, failure count, pending retry, session
  // and line count. A broken session file is reported through problem() and leaves m_session
  // empty, so the player counts as not in a class.
  void takePlayer() {
    std::tie(m_sessionPath, m_recordPath) = *m_nextPlayer;
    m_nextPlayer.reset();
    m_client.reset();
    m_failures = 0;
    m_retry.stop();
    m_session.reset();
    m_lines = 0;
    const ClassSessionLoad load = LoadClassSession(m_sessionPath);
    if (!load.problem.isEmpty()) {
      const QString message = load.problem;
      QMetaObject::invokeMethod(m_ui, [ui = m_ui, message] { emit ui->problem(message); }, Qt::QueuedConnection);
    }
    m_session = load.session;
    // The lists fetched last, until the server gives them afresh.
    tellLists(m_session ? ReadLists(LoadClassLists(ClassListsPath(m_sessionPath))) : QList<ClassList>(), false);
    if (m_session) {
      // A refused card is not tried again: the push only counts what waits,
      // and says so unless a join (given with the player) comes first.
      m_pushWanted = true;
      m_listsWanted = !m_session->refused;
      m_refusedUntold = m_session->refused;
    }
    tellStatus();
  }

  void takeJoin() {
    // The record is read first so SessionAfterJoin gets its line count, and `again` is judged
    // against the old session before it is replaced. On a failed save the old session stays and
    // joined() reports the problem with `again` false.
    const cls::JoinLinkFields link = *m_join;
    m_join.reset();
    std::vector<records::Entry> entries;
    readRecord(entries);
    const bool again = m_session && cls::IsSameChild(link, *m_session);
    cls::Session session = cls::SessionAfterJoin(link, m_session, RandomHex(cls::kDeviceHexDigits / 2), entries.size());
    QString problem;
    if (!SaveClassSession(m_sessionPath, session, &problem)) {
      QMetaObject::invokeMethod(m_ui, [ui = m_ui, problem] { emit ui->joined(problem, false); }, Qt::QueuedConnection);
      return;
    }
    TraceClass(QStringLiteral("joined as %1, from record line %2")
                   .arg(QString::fromStdString(session.childId)).arg(session.first));
    m_session = session;
    // The lists of the class left behind go; the new class's come.
    QFile::remove(ClassListsPath(m_sessionPath));
    tellLists({}, false);
    m_client.reset();
    m_failures = 0;
    m_retry.stop();
    m_lines = entries.size();
    m_pushWanted = m_listsWanted = true;
    m_refusedUntold = false;
    m_useNewest = true;
    QMetaObject::invokeMethod(m_ui, [ui = m_ui, again] { emit ui->joined(QString(), again); }, Qt::QueuedConnection);
    tellStatus();
  }

  cls::Session* session() { return m_session ? &*m_session : nullptr; }

  // Built lazily from the session's server, child id and secret and kept until a switch or join
  // resets it; when CheckServer rejects the address it returns null, which push() counts as a
  // failure and fetchLists skips quietly.
  classnet::Client* client() {
    if (!m_session) return nullptr;
    if (!m_client) {
      std::string problem;
      const std::optional<QUrl> url = classnet::CheckServer(m_session->server, problem);
      if (!url) return nullptr;
      m_client = std::make_unique<classnet::Client>(*url, m_session->childId, m_session->secret, kTimeoutSeconds);
    }
    return m_client.get();
  }

  // The record's whole lines; false (and nothing) when it cannot be read.
  bool readRecord(std::vector<records::Entry>& entries) {
    // A missing record counts as readable and empty, so nothing is pushed yet; reading stops at
    // kMaxRecordBytes and the bytes go through cls::WholeLines before ReadRecord parses them.
    entries.clear();
    QFile file(m_recordPath);
    if (!file.exists()) return true;
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.read(static_cast<qint64>(records::kMaxRecordBytes));
    const std::string_view whole = cls::WholeLines(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    entries = records::ReadRecord(whole, m_recordPath.toStdString()).entries;
    return true;
  }

  void push() {
    if (!m_session) return;
    std::vector<records::Entry> entries;
    if (!readRecord(entries)) {
      failed(QStringLiteral("the record cannot be read"));
      return;
    }
    // Refreshed even when nothing is sent, so the waiting count in the status follows the record.
    m_lines = entries.size();
    if (m_session->refused) {
      // Nothing goes with the card the server refused; About counts what waits.
      if (std::exchange(m_refusedUntold, false)) tellRefused();
      tellStatus();
      return;
    }
    bool sent = false;
    for (;;) {
      cls::Session& s = *m_session;
      const std::vector<cls::RecordDoc> batch = cls::NextBatch(entries, s);
      if (batch.empty()) break;
      classnet::Client* server = client();
      if (!server) {
        failed(QStringLiteral("the session's server address is not allowed"));
        return;
      }
      TraceClass(QStringLiteral("pushing %1 from line %2").arg(batch.size()).arg(std::max(s.cursor, s.first)));
      const std::string path = "/" + cls::DatabaseOf(s.childId) + "/_bulk_docs";
      const classnet::Client::Answer answer = server->Call("POST", path, Json::parse(cls::BulkDocsJson(batch)));
      // A player switch or join while the request ran: its answer is still
      // the old session's, saved to the old session's file below.
      // A refusal whatever its body says.
      if (answer.status == 401 || answer.status == 403) {
        refused();
        return;
      }
      if (!answer.ok()) {
        failed(QString::fromStdString(answer.problem));
        return;
      }
      // A transport that worked but a status other than 200 or 201, say 500, is a failure quoting
      // the server's reason.
      if (answer.status != 201 && answer.status != 200) {
        failed(QStringLiteral("the server answered HTTP %1%2")
                   .arg(answer.status)
                   .arg(QString::fromStdString(classnet::Client::Reason(answer.body))));
        return;
      }
      std::vector<std::string> ids;
      for (const cls::RecordDoc& doc : batch) ids.push_back(doc.id);
      // Ids in batch order let ReadBulkAnswer match the answer; the cursor moves by `through`, so
      // it counts kept records from the batch's start. With first 40, cursor 0 and 10 kept, the
      // cursor becomes 50.
      const std::size_t through = cls::PushedThrough(cls::ReadBulkAnswer(answer.body, ids));
      if (through > 0) {
        s.cursor = std::max(s.cursor, s.first) + through;
        s.lastSent = QDateTime::currentSecsSinceEpoch();
        QString problem;
        if (!SaveClassSession(m_sessionPath, s, &problem)) {
          failed(problem);
          return;
        }
        sent = true;
      }
      TraceClass(QStringLiteral("pushed %1, cursor %2").arg(through).arg(s.cursor));
      tellStatus();
      // The kept part is already saved, so the retry starts at the first record not kept.
      if (through < batch.size()) {
        failed(QStringLiteral("the server kept %1 of %2 records").arg(through).arg(batch.size()));
        return;
      }
      if (m_nextPlayer || m_join) return;  // the rest after the switch
    }
    m_failures = 0;
    m_retry.stop();
    // Lists are fetched again only after something was actually sent.
    if (sent) m_listsWanted = true;
    tellStatus();
  }

  // `text` (which may quote the server's own words) with the secret blanked
  // out, should a server echo it.
  QString withoutSecret(QString text) const {
    // Both the secret itself, case-insensitively, and the base64 of "childId:secret", the form
    // HTTP Basic authentication sends, are blanked.
    if (m_session && !m_session->secret.empty()) {
      const QString secret = QString::fromStdString(m_session->secret);
      const QString token = QString::fromLatin1(QByteArray::fromStdString(m_session->childId + ":" + m_session->secret).toBase64());
      text.replace(secret, QStringLiteral("(secret)"), Qt::CaseInsensitive);
      text.replace(token, QStringLiteral("(secret)"));
    }
    return text;
  }

  // BackOffSeconds grows with m_failures, which goes back to zero only on a finished push, a
  // refusal, a player switch or a join; starting m_retry again replaces any retry still pending.
  void failed(const QString& reason) {
    ++m_failures;
    const int seconds = cls::BackOffSeconds(m_failures);
    TraceClass(QStringLiteral("push failed: %1, next try in %2 s").arg(withoutSecret(reason)).arg(seconds));
    m_retry.start(seconds * 1000);
    tellStatus();
  }

  // The server refused the session's secret: the session says so (for the
  // next start too), and no push is tried until a new card is joined.
  void refused() {
    // m_refusedUntold is cleared because the notice is given right here; the saved flag makes the
    // next start's takePlayer tell it again.
    m_session->refused = true;
    m_refusedUntold = false;
    m_failures = 0;
    m_retry.stop();
    TraceClass(QStringLiteral("card refused"));
    QString problem;
    if (!SaveClassSession(m_sessionPath, *m_session, &problem)) {
      const QString message = problem;
      QMetaObject::invokeMethod(m_ui, [ui = m_ui, message] { emit ui->problem(message); }, Qt::QueuedConnection);
    }
    tellRefused();
    tellStatus();
  }

  void tellRefused() {
    QMetaObject::invokeMethod(
        m_ui, [ui = m_ui] { emit ui->notice(QString::fromUtf8(cls::kCardRefusedNotice.data(), cls::kCardRefusedNotice.size())); },
        Qt::QueuedConnection);
  }

  // The start and end keys are JSON-encoded and then percent-encoded, bounding the range of
  // document ids fetched from the class's database.
  void fetchLists() {
    if (!m_session || m_session->refused) return;
    classnet::Client* server = client();
    if (!server) return;
    const std::string query = "?include_docs=true&startkey=" + cls::PercentEncode(Json("list:").dump()) +
                              "&endkey=" + cls::PercentEncode(Json("list:\xef\xbf\xb0").dump());
    const classnet::Client::Answer answer =
        server->Call("GET", "/" + cls::DatabaseOf(m_session->classId) + "/_all_docs" + query);
    // A failed request, a non-200 status or an unexpected body leaves the cached file and the
    // lists the UI holds untouched; only the trace says why.
    if (!answer.ok() || answer.status != 200 || !answer.body.is_object() || !answer.body.contains("rows") ||
        !answer.body["rows"].is_array()) {
      const QString why = !answer.ok() ? QString::fromStdString(answer.problem)
                                       : QStringLiteral("the server answered HTTP %1").arg(answer.status);
      TraceClass(QStringLiteral("lists not fetched: %1").arg(withoutSecret(why)));
      return;
    }
    std::vector<cls::ListDoc> docs;
    for (const Json& row : answer.body["rows"]) {
      // Counts accepted documents only, so rows that fail CheckListDoc do not use up the kMaxLists
      // places.
      if (docs.size() >= kMaxLists) break;
      if (!row.is_object() || !row.contains("doc")) continue;
      if (std::optional<cls::ListDoc> doc = cls::CheckListDoc(row["doc"])) docs.push_back(std::move(*doc));
    }
    // The cache holds every checked document, including those ReadWordList refuses below.
    SaveClassLists(ClassListsPath(m_sessionPath), docs);
    QList<ClassList> lists = ReadLists(docs);
    TraceClass(QStringLiteral("lists %1").arg(lists.size()));
    // Only the first successful fetch after a join asks for the newest list.
    tellLists(std::move(lists), std::exchange(m_useNewest, false));
  }

  // The lists the program's word-list reader takes, oldest first.
  QList<ClassList> ReadLists(const std::vector<cls::ListDoc>& docs) const {
    // Each list is read under the name "Class: " plus its name; a refused one is skipped with its
    // first problem traced, and the rest are sorted by id so the oldest comes first.
    QList<ClassList> lists;
    for (const cls::ListDoc& doc : docs) {
      WordListReading reading = ReadWordList(doc.text, "Class: " + doc.name);
      if (!reading.words) {
        TraceClass(withoutSecret(QStringLiteral("list %1 refused: %2")
                                     .arg(QString::fromStdString(doc.id),
                                          QString::fromStdString(reading.problems.empty() ? std::string() : reading.problems.front()))));
        continue;
      }
      ClassList list{QString::fromStdString(doc.id), QString::fromStdString(doc.name), std::move(*reading.words), {}};
      for (const std::string& w : reading.warnings) list.warnings << QString::fromStdString(w);
      lists << std::move(list);
    }
    std::sort(lists.begin(), lists.end(), [](const ClassList& a, const ClassList& b) { return a.id < b.id; });
    return lists;
  }

  void tellLists(QList<ClassList> lists, bool useNewest) {
    // The lists move into the lambda, which runs takeLists, a private member reached through
    // friendship, on the pusher's own thread.
    QMetaObject::invokeMethod(
        m_ui, [ui = m_ui, lists = std::move(lists), useNewest]() mutable { ui->takeLists(std::move(lists), useNewest); },
        Qt::QueuedConnection);
  }

  void tellStatus() {
    // The status is copied by value so the UI thread reads no worker state; the waiting count
    // comes from the session and m_lines.
    const bool in = m_session.has_value();
    const std::optional<std::int64_t> lastSent = in ? m_session->lastSent : std::nullopt;
    const std::uint64_t waiting = in ? cls::Waiting(*m_session, m_lines) : 0;
    QMetaObject::invokeMethod(m_ui, [ui = m_ui, in, lastSent, waiting] { ui->takeStatus(in, lastSent, waiting); },
                              Qt::QueuedConnection);
  }

  // Reached only through queued calls, so the worker never touches ClassPusher from its own
  // thread.
  ClassPusher* const m_ui;
  QTimer m_debounce, m_retry;
  bool m_busy = false;
  bool m_pushWanted = false, m_listsWanted = false, m_useNewest = false;
  // A refused session was read, and the player not told yet.
  bool m_refusedUntold = false;
  // Session path and record path of a switch not yet taken.
  std::optional<std::pair<QString, QString>> m_nextPlayer;
  std::optional<cls::JoinLinkFields> m_join;
  QString m_sessionPath, m_recordPath;
  std::optional<cls::Session> m_session;
  std::size_t m_lines = 0;
  int m_failures = 0;
  std::unique_ptr<classnet::Client> m_client;
};

// The worker is created without a QObject parent, which lets moveToThread move it; deleteLater on
// the thread's finish destroys it, with its timers and client, on that thread.
ClassPusher::ClassPusher(QObject* parent) : QObject(parent) {
  m_thread.setObjectName(QStringLiteral("tuvo class"));
  m_worker = new PushWorker(this);
  m_worker->moveToThread(&m_thread);
  connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
  m_thread.start(QThread::LowPriority);
}

ClassPusher::~ClassPusher() {
  // A request in flight is given up: the cursor it would have moved stays,
  // and the same records go again at the next start.
  m_thread.quit();
  m_thread.wait();
}

// Unset, non-numeric, negative or over 600000 values give 3000, e.g. "abc" gives 3000 and "500"
// gives 500.
int ClassPusher::pushDelayMs() {
  bool ok = false;
  const int ms = qEnvironmentVariableIntValue("TUVO_CLASS_PUSH_DELAY_MS", &ok);
  return ok && ms >= 0 && ms <= 600000 ? ms : 3000;
}

void ClassPusher::setPlayer(const QString& playerFolder, const QString& recordPath,
                            const std::optional<classroom::JoinLinkFields>& link) {
  const QString sessionPath = ClassSessionPath(playerFolder);
  QMetaObject::invokeMethod(
      m_worker, [w = m_worker, sessionPath, recordPath, link] { w->setPlayer(sessionPath, recordPath, link); },
      Qt::QueuedConnection);
}

void ClassPusher::wordJudged() {
  // m_inClass follows the last status the worker sent, so judged words before the first status
  // send nothing.
  if (!m_inClass) return;
  QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->judged(); }, Qt::QueuedConnection);
}

void ClassPusher::join(const classroom::JoinLinkFields& link) {
  QMetaObject::invokeMethod(m_worker, [w = m_worker, link] { w->join(link); }, Qt::QueuedConnection);
}

QString ClassPusher::statusLine() const {
  if (!m_inClass) return {};
  // The last send in local time as "yyyy-MM-dd HH:mm", or empty when nothing was ever sent.
  const QString when = m_lastSent ? QDateTime::fromSecsSinceEpoch(*m_lastSent).toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                  : QString();
  return QString::fromStdString(cls::StatusLine(when.toStdString(), m_waiting));
}

void ClassPusher::takeStatus(bool inClass, std::optional<std::int64_t> lastSent, std::uint64_t waiting) {
  m_inClass = inClass;
  m_lastSent = lastSent;
  m_waiting = waiting;
  emit statusChanged(statusLine());
}

void ClassPusher::takeLists(QList<ClassList> lists, bool useNewest) {
  m_lists = std::move(lists);
  emit listsChanged(useNewest);
}

}  // namespace tuvo::desktop
