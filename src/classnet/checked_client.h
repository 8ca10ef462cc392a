#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "classnet/class_client.h"

namespace tuvo::classnet {

// Why a checked call gave up: a sentence part a message can quote as it is
// (it never holds the password).
struct CallFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The class client for a program that stops at the first failure (the
// teacher's tool): every request either answers with a status and parsed
// JSON or throws CallFailed, which says what went wrong and names the user
// when the server refused their name or password.
class CheckedClient {
 public:
  CheckedClient(const QUrl& base, std::string user, const std::string& password, int timeoutSeconds);
  // The same server and credentials with a network manager of its own, for
  // another thread: construct it on the thread that will call it.
  CheckedClient(const CheckedClient& other);
  CheckedClient& operator=(const CheckedClient&) = delete;

  const std::string& User() const { return user_; }
  std::string Url() const { return client_.Url(); }

  struct Answer {
    int status = 0;
    nlohmann::json body;
  };

  // One request; `path` is already percent-encoded. Throws CallFailed on a
  // network failure, an answer that is too large or not JSON, and a refused
  // name or password.
  Answer Call(const char* method, const std::string& path, const std::optional<nlohmann::json>& body = std::nullopt);

  // A call that must answer with one of `ok`; else throws CallFailed naming
  // `doing` ("could not DOING: the server answered HTTP …").
  nlohmann::json Expect(const char* method, const std::string& path, const std::optional<nlohmann::json>& body,
                        std::initializer_list<int> ok, const std::string& doing);

  static std::string Reason(const nlohmann::json& body) { return Client::Reason(body); }

 private:
  Client client_;
  std::string user_;
};

}  // namespace tuvo::classnet
