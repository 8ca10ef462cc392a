/*
 * Turns Client's answers into exceptions for a caller that stops at the first failure. Call throws
 * CallFailed for any Client problem, and for a 401 whose CouchDB reason mentions a password,
 * naming the user. Expect builds on Call and throws unless the status is one of those listed.
 */
#include "classnet/checked_client.h"

#include <utility>

namespace tuvo::classnet {

CheckedClient::CheckedClient(const QUrl& base, std::string user, const std::string& password, int timeoutSeconds)
    : client_(base, user, password, timeoutSeconds), user_(std::move(user)) {}

// Copying client_ goes through Client's copy constructor, which starts a network manager of its
// own.
CheckedClient::CheckedClient(const CheckedClient& other) : client_(other.client_), user_(other.user_) {}

CheckedClient::Answer CheckedClient::Call(const char* method, const std::string& path,
                                          const std::optional<nlohmann::json>& body) {
  Client::Answer answer = client_.Call(method, path, body);
  if (!answer.ok()) throw CallFailed(answer.problem);
  // 401 is both "who are you?" and "not you": only the first is about the
  // password.
  if (answer.status == 401 && Reason(answer.body).find("assword") != std::string::npos) {
    throw CallFailed("the server refused the name or password of " + user_);
  }
  return {answer.status, std::move(answer.body)};
}

nlohmann::json CheckedClient::Expect(const char* method, const std::string& path,
                                     const std::optional<nlohmann::json>& body, std::initializer_list<int> ok,
                                     const std::string& doing) {
  Answer answer = Call(method, path, body);
  for (const int status : ok) {
    if (answer.status == status) return std::move(answer.body);
  }
  // Reason adds " (error: reason)" when the body has them, giving for example "could not DOING:
  // the server answered HTTP 403 (forbidden: …)".
  throw CallFailed("could not " + doing + ": the server answered HTTP " + std::to_string(answer.status) +
                   Reason(answer.body));
}

}  // namespace tuvo::classnet
