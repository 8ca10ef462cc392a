/*
 * Talks to a CouchDB server over Qt networking. CheckServer holds an address to
 * classroom::IsAllowedServer before a Client is built on it. Client::Call sends one request with
 * Basic authorization and waits in a nested QEventLoop, capping both time and size. It then turns
 * the outcome into an Answer whose problem names the first failure found. Reason formats CouchDB's
 * error and reason fields for those messages.
 */
#include "classnet/class_client.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>
#include <utility>

#include "class/class_data.h"

namespace tuvo::classnet {
namespace {

using Json = nlohmann::json;
namespace cls = tuvo::classroom;

// A path for a message: the query (which may name ids) left out.
std::string PathForMessage(const std::string& path) { return path.substr(0, path.find('?')); }

}  // namespace

std::optional<QUrl> CheckServer(const std::string& text, std::string& problem) {
  const auto refuse = [&](std::string why) -> std::optional<QUrl> {
    problem = std::move(why);
    return std::nullopt;
  };
  QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  // Quoted text is cut to 200 bytes so a long input cannot swamp the message.
  if (!url.isValid() || url.host().isEmpty()) return refuse("\"" + text.substr(0, 200) + "\" is not a server address");
  if (!url.userInfo().isEmpty()) return refuse("the address holds a name or password");
  if (url.hasQuery() || url.hasFragment()) return refuse("the address has a query or fragment");
  const QString scheme = url.scheme().toLower();
  if (scheme != "https" && scheme != "http") return refuse("only https:// is spoken to");
  // The rule a join link's server is read by, so that every address taken
  // here gives cards that join: what it refuses, nothing is made for.
  if (!cls::IsAllowedServer(text)) {
    if (scheme == "http" && text.rfind("http://", 0) == 0) {
      return refuse("only https:// is spoken to (http:// only on this computer's loopback address: 127.0.0.1, "
                    "[::1] or localhost)");
    }
    return refuse("\"" + text.substr(0, 200) +
                  "\" is not an address a join card can carry: write it as https://HOST[:PORT][/PATH] (or "
                  "http://127.0.0.1, http://[::1] or http://localhost), in lower case, with no space, backslash or "
                  "letter outside ASCII (percent-encode those in the path)");
  }
  QString path = url.path();
  while (path.endsWith('/')) path.chop(1);
  url.setPath(path);
  // Checked again because Qt's re-encoding of the URL may differ from the text as written.
  if (!cls::IsAllowedServer(url.toString(QUrl::FullyEncoded).toStdString())) {
    return refuse("\"" + text.substr(0, 200) + "\" is not an address a join card can carry");
  }
  return url;
}

Client::Client(QUrl base, const std::string& user, const std::string& password, int timeoutSeconds)
    : base_(std::move(base)),
      auth_("Basic " + QByteArray::fromStdString(user + ":" + password).toBase64()),
      timeoutSeconds_(timeoutSeconds) {
  // A redirect could lead the credentials elsewhere: none is followed.
  manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

// manager_ is not copied: the new client default-constructs its own, on the thread that builds it.
Client::Client(const Client& other) : base_(other.base_), auth_(other.auth_), timeoutSeconds_(other.timeoutSeconds_) {
  manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

std::string Client::Url() const { return base_.toString(QUrl::FullyEncoded).toStdString(); }

Client::Answer Client::Call(const char* method, const std::string& path, const std::optional<Json>& body) {
  const QByteArray encoded = base_.toEncoded() + QByteArray::fromStdString(path);
  QNetworkRequest request(QUrl::fromEncoded(encoded, QUrl::StrictMode));
  request.setRawHeader("Authorization", auth_);
  request.setRawHeader("Accept", "application/json");
  // Qt's transfer timeout counts time with no data moving. The QTimer below bounds the request as
  // a whole.
  request.setTransferTimeout(timeoutSeconds_ * 1000);
  QByteArray data;
  if (body) {
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // Compact output, with invalid UTF-8 replaced by U+FFFD instead of throwing.
    data = QByteArray::fromStdString(body->dump(-1, ' ', false, Json::error_handler_t::replace));
  }
  QNetworkReply* reply = manager_.sendCustomRequest(request, method, data);
  QByteArray got;
  bool tooLarge = false, tooSlow = false;
  QString certificate;
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  // With reply as the context object, the lambda cannot run once the reply is gone. The abort
  // makes the reply finish, which ends the loop.
  QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
    tooSlow = true;
    reply->abort();
  });
  deadline.start(timeoutSeconds_ * 1000);
  QObject::connect(reply, &QNetworkReply::readyRead, [&] {
    got += reply->readAll();
    // Checked as data arrives, so an oversized answer is cut off rather than read to its end.
    if (static_cast<std::size_t>(got.size()) > cls::kMaxAnswerBytes) {
      tooLarge = true;
      reply->abort();
    }
  });
  // Told, never ignored: the reply then fails.
  QObject::connect(reply, &QNetworkReply::sslErrors, [&](const QList<QSslError>& errors) {
    if (!errors.isEmpty() && certificate.isEmpty()) certificate = errors.first().errorString();
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // A reply that has already finished has already emitted finished, so exec would then never
  // return.
  if (!reply->isFinished()) loop.exec();
  if (!tooLarge) got += reply->readAll();
  const std::string what = std::string(method) + " " + PathForMessage(path);
  Answer answer;
  answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const std::string errorText = reply->errorString().toStdString();
  // Deletion is deferred until control returns to an event loop.
  reply->deleteLater();
  // Order matters here. An abort and a certificate failure both leave status 0, so a timeout, an
  // oversized answer and a refused certificate are each checked before the generic unreachable
  // case.
  if (tooSlow) {
    answer.problem = "the server at " + Url() + " did not answer " + what + " within " +
                     std::to_string(timeoutSeconds_) + " seconds";
  } else if (tooLarge) {
    answer.problem = "the server's answer to " + what + " is larger than " +
                     std::to_string(cls::kMaxAnswerBytes >> 20) + " MB; is " + Url() + " a CouchDB server?";
  } else if (!certificate.isEmpty()) {
    answer.problem = "cannot reach the server at " + Url() + ": its certificate is not trusted (" +
                     certificate.toStdString() + "); a school's own certificate authority goes into the system's trust store";
  } else if (answer.status == 0) {
    answer.problem = "cannot reach the server at " + Url() + " (" + what + "): " + errorText;
  } else if (!cls::ShallowEnough(std::string_view(got.constData(), static_cast<std::size_t>(got.size())))) {
    answer.problem = "the server's answer to " + what + " is nested too deeply; is " + Url() + " a CouchDB server?";
  } else {
    // With exceptions off, a parse error gives a discarded value. A JSON answer with any HTTP
    // status still counts as ok(), and the caller judges the status.
    answer.body = Json::parse(got.constData(), got.constData() + got.size(), nullptr, false);
    if (answer.body.is_discarded()) {
      answer.body = Json();
      answer.problem = "the server's answer to " + what + " (HTTP " + std::to_string(answer.status) +
                       ") is not JSON; is " + Url() + " a CouchDB server?";
    }
  }
  return answer;
}

// For example, {"error":"unauthorized","reason":"Name or password is incorrect."} gives "
// (unauthorized: Name or password is incorrect.)". A body with only one of the two gives " (that
// one)".
std::string Client::Reason(const Json& body) {
  if (!body.is_object()) return "";
  std::string out;
  for (const char* key : {"error", "reason"}) {
    const auto found = body.find(key);
    if (found != body.end() && found->is_string()) {
      std::string text = found->get<std::string>().substr(0, 200);
      for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
      }
      out += (out.empty() ? " (" : ": ") + text;
    }
  }
  return out.empty() ? out : out + ")";
}

}  // namespace tuvo::classnet
