// The server's address the teacher's tool and the desktop speak to is
// checked by the rule a join link's server is read by: an address taken is
// one whose cards join, and one refused makes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "class/class_data.h"
#include "classnet/class_client.h"

namespace tuvo::classnet {
namespace {

// Whether `text` is taken, and then that a card made with it is joined.
bool Taken(const std::string& text) {
  std::string problem;
  const std::optional<QUrl> url = CheckServer(text, problem);
  if (!url) {
    EXPECT_FALSE(problem.empty()) << text;
    return false;
  }
  const std::string server = url->toString(QUrl::FullyEncoded).toStdString();
  const auto fields = classroom::ParseJoinLink(classroom::JoinLink(
      "tuvo:join", server, "c" + std::string(24, '1'), "k" + std::string(24, '2'), std::string(32, 'f')));
  EXPECT_TRUE(fields && fields->server == server) << text << " gives cards that do not join: " << server;
  return true;
}

TEST(ServerAddress, IsTheJoinLinksRule) {
  std::ifstream file(TUVO_CLASS_LINK_CASES);
  ASSERT_TRUE(file) << TUVO_CLASS_LINK_CASES;
  const nlohmann::json cases = nlohmann::json::parse(file);
  for (const auto& c : cases["servers"]) EXPECT_EQ(Taken(c["url"].get<std::string>()), c["allowed"]) << c["url"];
  // Loopback addresses but these three, which no card carries.
  for (const char* refused : {"http://127.0.0.2:5984", "http://127.1:5984", "http://[::ffff:127.0.0.1]:5984",
                              "http://[0:0:0:0:0:0:0:1]:5984", "http://localhost.:5984", "http://LOCALHOST:5984",
                              "http://2130706433:5984"}) {
    EXPECT_FALSE(Taken(refused)) << refused;
  }
  for (const char* taken : {"https://couch.school.example:6984", "https://couch.school.example/couch//",
                            "http://localhost:5984/", "https://[2001:db8::1]:6984"}) {
    EXPECT_TRUE(Taken(taken)) << taken;
  }
}

TEST(ServerAddress, RefusalsSayWhy) {
  std::string problem;
  EXPECT_FALSE(CheckServer("http://127.0.0.2:5984", problem));
  EXPECT_NE(problem.find("loopback address: 127.0.0.1, [::1] or localhost"), std::string::npos) << problem;
  EXPECT_FALSE(CheckServer("https://u:p@couch.example", problem));
  EXPECT_NE(problem.find("name or password"), std::string::npos) << problem;
  EXPECT_FALSE(CheckServer("https://couch.example/\xC3\xA9", problem));
  EXPECT_NE(problem.find("outside ASCII"), std::string::npos) << problem;
}

}  // namespace
}  // namespace tuvo::classnet
