#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// The one way TUVO talks to a class's CouchDB server, for the teacher's tool
// and the desktop's pusher alike: a request waited for on the caller's
// thread (a nested event loop), with a time limit, the answer read up to
// classroom::kMaxAnswerBytes and no deeper than classroom::kMaxJsonDepth, and
// parsed as JSON. Only https:// servers are spoken to (http:// only on the
// loopback address); certificates are checked against the system's trust
// store, and there is no way to skip that. A client lives on one thread:
// make it on the thread that calls it.
namespace tuvo::classnet {

// The server's address checked by the rule a join link's server is read by
// (classroom::IsAllowedServer): https://, or http:// only on 127.0.0.1,
// [::1] or localhost; no name, password, query or fragment; trailing
// slashes dropped. So an address taken here is one every card made with it
// can be joined by. Nullopt, with what is wrong in `problem`, for anything
// else.
std::optional<QUrl> CheckServer(const std::string& text, std::string& problem);

class Client {
 public:
  // `base` as CheckServer gives it; `user` and `password` go into each
  // request's Authorization header and nowhere else. `timeoutSeconds`: how
  // long one request may take in all.
  Client(QUrl base, const std::string& user, const std::string& password, int timeoutSeconds);
  // The same server and credentials with a network manager of its own, for
  // another thread: construct it on the thread that will call it.
  Client(const Client& other);
  Client& operator=(const Client&) = delete;

  struct Answer {
    int status = 0;       // the HTTP status; 0 when there is no answer
    nlohmann::json body;  // the answer, parsed
    // Why the request failed (no answer, too slow, too large, not JSON, a
    // certificate refused), as a sentence part; empty when it was answered.
    std::string problem;
    bool ok() const { return problem.empty(); }
  };

  // One request; `path` is already percent-encoded and starts with "/".
  // Never throws for what the server does.
  Answer Call(const char* method, const std::string& path, const std::optional<nlohmann::json>& body = std::nullopt);

  // The server's address, for messages.
  std::string Url() const;
  int TimeoutSeconds() const { return timeoutSeconds_; }

  // " (error: reason)" from a CouchDB error answer, control characters
  // blanked and each part cut to 200 bytes; "" when it has neither.
  static std::string Reason(const nlohmann::json& body);

 private:
  QUrl base_;
  QByteArray auth_;
  int timeoutSeconds_;
  QNetworkAccessManager manager_;
};

}  // namespace tuvo::classnet
