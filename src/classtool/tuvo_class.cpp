// tuvo-class: the teacher's tool for a class on one CouchDB 3 server. It sets
// up the class (accounts, databases, their security and validate_doc_update,
// and a join card per child), hands out word lists, prints the class report
// and gives a child a new join card. What is kept where: src/class/class_data.h.
//
// The teacher's name and password come from TUVO_CLASS_USER and
// TUVO_CLASS_PASSWORD, or a prompt on a terminal; never from the command line.
// They are sent on each request in an Authorization header and never printed.
// Only https:// servers are spoken to, and http:// only on the loopback
// address; certificates are checked against the system's trust store.

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "toy/word_list_file.h"
#include "class/class_data.h"
#include "class/join_card.h"
#include "class/server_settings.h"
#include "classnet/checked_client.h"
#include "records/report.h"

namespace {

using Json = nlohmann::json;
namespace cls = tuvo::classroom;
namespace fs = std::filesystem;

constexpr int kFailed = 1;
constexpr int kRefused = 2;  // the input given was refused (a list, the children file, the command line)
// How long one request may take in all, unless TUVO_CLASS_TIMEOUT (seconds,
// 1 to 3600) says otherwise: a server that stalls or trickles its answer is
// given up on.
constexpr int kDefaultTimeoutSeconds = 60;
// A child's record read back stops at this many documents.
constexpr std::size_t kMaxRecordDocs = 2'000'000;
constexpr int kPageSize = 1000;

// An error the tool stops on: the message, then the exit status.
struct Stop {
  std::string message;
  int status = kFailed;
};

void Say(const std::string& line) { std::fprintf(stderr, "tuvo-class: %s\n", line.c_str()); }

std::string RandomBytes(std::size_t count) {
  std::string bytes(count, '\0');
  for (char& b : bytes) b = static_cast<char>(QRandomGenerator::system()->bounded(256));
  return bytes;
}

std::optional<std::string> ReadFile(const std::string& path, std::size_t limit, std::string& problem) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) {
    problem = path + ": no such file";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problem = path + ": cannot be read";
    return std::nullopt;
  }
  std::string bytes(limit + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

bool WriteSecretFile(const fs::path& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0;
}

// The line typed on the terminal, without its echo when `hidden`.
std::string Prompt(const char* question, bool hidden) {
  std::fprintf(stderr, "%s", question);
  std::fflush(stderr);
  termios saved{};
  const bool restore = hidden && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (restore) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  for (int c; (c = std::getchar()) != EOF && c != '\n';) line += static_cast<char>(c);
  if (restore) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fprintf(stderr, "\n");
  }
  return line;
}

// TUVO_CLASS_TIMEOUT, or the default.
int TimeoutSeconds() {
  const char* text = std::getenv("TUVO_CLASS_TIMEOUT");
  if (!text) return kDefaultTimeoutSeconds;
  char* end = nullptr;
  const long seconds = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || seconds < 1 || seconds > 3600) {
    throw Stop{"TUVO_CLASS_TIMEOUT is \"" + std::string(text).substr(0, 40) + "\"; give 1 to 3600 seconds", kRefused};
  }
  return static_cast<int>(seconds);
}

// The server, spoken to with the teacher's credentials through the class
// client (src/classnet), which checks its answers; a failed call stops the
// tool (main turns CallFailed into its message).
class Server : public tuvo::classnet::CheckedClient {
 public:
  Server(const QUrl& base, std::string user, const std::string& password)
      : CheckedClient(base, std::move(user), password, TimeoutSeconds()) {}
  Server(const Server& other) = default;
};

// The server's address, checked (classnet::CheckServer).
QUrl CheckServer(const std::string& text) {
  std::string problem;
  std::optional<QUrl> url = tuvo::classnet::CheckServer(text, problem);
  if (!url) {
    if (problem.find("name or password") != std::string::npos) {
      problem += "; give them in TUVO_CLASS_USER and TUVO_CLASS_PASSWORD";
    }
    throw Stop{"--server: " + problem, kRefused};
  }
  return *url;
}

struct Options {
  std::string command;
  std::map<std::string, std::string> values;
  std::string Get(const std::string& name) const {
    const auto found = values.find(name);
    return found == values.end() ? "" : found->second;
  }
  std::string Need(const std::string& name) const {
    const std::string value = Get(name);
    if (value.empty()) throw Stop{command + " needs --" + name, kRefused};
    return value;
  }
};

const char* const kUsage =
    "usage: tuvo-class setup  --server URL --class NAME --children FILE [--cards DIR] [--page URL]\n"
    "       tuvo-class assign --server URL --class NAME --list FILE [--name NAME]\n"
    "       tuvo-class report --server URL --class NAME\n"
    "       tuvo-class revoke --server URL --class NAME --child NAME [--cards DIR] [--page URL]\n"
    "The teacher's name and password come from TUVO_CLASS_USER and TUVO_CLASS_PASSWORD\n"
    "(or are asked for on a terminal). --page is the page's address for the join links.\n";

Options ParseArguments(int argc, char** argv) {
  Options options;
  if (argc < 2) throw Stop{std::string("no command given\n") + kUsage, kRefused};
  options.command = argv[1];
  static const std::map<std::string, std::vector<std::string>> kAllowed = {
      {"setup", {"server", "class", "children", "cards", "page"}},
      {"assign", {"server", "class", "list", "name"}},
      {"report", {"server", "class"}},
      {"revoke", {"server", "class", "child", "cards", "page"}},
  };
  const auto command = kAllowed.find(options.command);
  if (command == kAllowed.end()) throw Stop{"unknown command \"" + options.command + "\"\n" + kUsage, kRefused};
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    if (arg.rfind("--", 0) != 0) throw Stop{"unexpected \"" + arg + "\"\n" + kUsage, kRefused};
    arg = arg.substr(2);
    if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      throw Stop{"--" + arg + " needs a value", kRefused};
    }
    const auto& allowed = command->second;
    if (std::find(allowed.begin(), allowed.end(), arg) == allowed.end()) {
      throw Stop{options.command + " takes no --" + arg + "\n" + kUsage, kRefused};
    }
    options.values[arg] = value;
  }
  return options;
}

Server Connect(const Options& options) {
  const QUrl url = CheckServer(options.Need("server"));
  const char* user = std::getenv("TUVO_CLASS_USER");
  const char* password = std::getenv("TUVO_CLASS_PASSWORD");
  std::string name = user ? user : "", secret = password ? password : "";
  if ((name.empty() || secret.empty()) && isatty(STDIN_FILENO)) {
    if (name.empty()) name = Prompt("Teacher's name on the server: ", false);
    if (secret.empty()) secret = Prompt("Password: ", true);
  }
  if (name.empty() || secret.empty()) {
    throw Stop{"no credentials: set TUVO_CLASS_USER and TUVO_CLASS_PASSWORD, or run on a terminal to be asked"};
  }
  return Server(url, name, secret);
}

// Stops unless the credentials are a server admin's, which making accounts
// and databases and reading the roster needs.
void NeedAdmin(Server& server) {
  const Json session = server.Expect("GET", "/_session", std::nullopt, {200}, "check the name and password");
  const Json* roles = nullptr;
  if (session.is_object() && session.contains("userCtx") && session["userCtx"].is_object() &&
      session["userCtx"].contains("roles")) {
    roles = &session["userCtx"]["roles"];
  }
  if (!roles || !roles->is_array()) throw Stop{"the server's answer to GET /_session is not as expected"};
  for (const Json& role : *roles) {
    if (role == "_admin") return;
  }
  throw Stop{server.User() + " is not an admin of the server; a class's accounts and databases are made by one"};
}

std::string DocPath(std::string_view db, std::string_view id) {
  return "/" + std::string(db) + "/" + cls::PercentEncode(id);
}

// The roster's document of a class, checked.
struct Roster {
  std::string classId;
  std::string teacher;
  std::string page;
  std::vector<std::pair<std::string, std::string>> children;  // id, name
  Json doc;
};

std::optional<Roster> FindClass(Server& server, const std::string& name) {
  Server::Answer answer = server.Call("GET", DocPath(cls::kRosterDb, "class:" + name));
  if (answer.status == 404) return std::nullopt;
  if (answer.status == 401 || answer.status == 403) {
    throw Stop{server.User() + " may not read the class roster; the teacher's account is a server admin"};
  }
  if (answer.status != 200) {
    throw Stop{"could not read the class roster: the server answered HTTP " + std::to_string(answer.status) +
               Server::Reason(answer.body)};
  }
  const Json& doc = answer.body;
  const auto bad = [&] { return Stop{"the roster of class \"" + name + "\" on the server is damaged"}; };
  if (!doc.is_object() || !doc.contains("classId") || !doc["classId"].is_string() || !doc.contains("children") ||
      !doc["children"].is_array() || doc["children"].size() > cls::kMaxChildren) {
    throw bad();
  }
  Roster roster;
  roster.classId = doc["classId"].get<std::string>();
  if (!cls::IsClassId(roster.classId)) throw bad();
  if (doc.contains("teacher") && doc["teacher"].is_string()) roster.teacher = doc["teacher"].get<std::string>();
  if (doc.contains("page") && doc["page"].is_string()) roster.page = doc["page"].get<std::string>();
  for (const Json& child : doc["children"]) {
    if (!child.is_object() || !child.contains("id") || !child["id"].is_string() || !child.contains("name") ||
        !child["name"].is_string()) {
      throw bad();
    }
    const std::string id = child["id"].get<std::string>(), childName = child["name"].get<std::string>();
    if (!cls::IsChildId(id) || !cls::NameProblem(childName).empty()) throw bad();
    roster.children.emplace_back(id, childName);
  }
  roster.doc = doc;
  return roster;
}

Roster NeedClass(Server& server, const std::string& name) {
  std::optional<Roster> roster = FindClass(server, name);
  if (!roster) throw Stop{"there is no class \"" + name + "\" on " + server.Url()};
  return *roster;
}

Json Security(const std::vector<std::string>& adminNames, const std::vector<std::string>& adminRoles,
              const std::vector<std::string>& memberNames, const std::vector<std::string>& memberRoles) {
  return {{"admins", {{"names", adminNames}, {"roles", adminRoles}}},
          {"members", {{"names", memberNames}, {"roles", memberRoles}}}};
}

// Makes database `db` (or finds it made) with its security object and,
// when `validator` is given, its design document.
void MakeDatabase(Server& server, const std::string& db, const Json& security, const std::string& validator) {
  server.Expect("PUT", "/" + db, std::nullopt, {201, 202, 412}, "make the database " + db);
  server.Expect("PUT", "/" + db + "/_security", security, {200}, "set who may use " + db);
  if (validator.empty()) return;
  Json design = {{"_id", cls::kDesignId}, {"validate_doc_update", validator}};
  Server::Answer old = server.Call("GET", "/" + db + "/" + std::string(cls::kDesignId));
  if (old.status == 200 && old.body.is_object() && old.body.contains("_rev")) design["_rev"] = old.body["_rev"];
  server.Expect("PUT", "/" + db + "/" + std::string(cls::kDesignId), design, {201, 202},
                "write the design document of " + db);
}

// The page's origin (scheme://host[:port]) of a --page address, or "".
std::string OriginOf(const std::string& page) {
  const QUrl url(QString::fromStdString(page), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty() || (url.scheme() != "https" && url.scheme() != "http")) return "";
  return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
      .toString(QUrl::FullyEncoded)
      .toStdString();
}

// Where each node of the server keeps its configuration: CORS is a node's
// setting, so a CouchDB 3 cluster is set node by node, each node that
// /_membership names; a server that names none is one node
// (/_node/_local/_config), or keeps its configuration at /_config.
std::vector<std::string> ConfigPrefixes(Server& server) {
  std::vector<std::string> prefixes;
  const Server::Answer members = server.Call("GET", "/_membership");
  if (members.status == 200 && members.body.is_object()) {
    for (const char* list : {"cluster_nodes", "all_nodes"}) {
      const auto nodes = members.body.find(list);
      if (nodes == members.body.end() || !nodes->is_array()) continue;
      for (const Json& node : *nodes) {
        if (!node.is_string()) continue;
        const std::string name = node.get<std::string>();
        const bool plain = !name.empty() && name.size() <= 255 && std::all_of(name.begin(), name.end(), [](char c) {
          return std::isalnum(static_cast<unsigned char>(c)) || c == '@' || c == '.' || c == '-' || c == '_';
        });
        const std::string prefix = "/_node/" + name + "/_config";
        if (!plain) {
          Say("warning: the server names a node \"" + name.substr(0, 80) + "\" that tuvo-class cannot address; "
              "set its CORS by hand (the server guide says how)");
        } else if (std::find(prefixes.begin(), prefixes.end(), prefix) == prefixes.end()) {
          prefixes.push_back(prefix);
        }
      }
    }
  }
  if (prefixes.empty()) {
    prefixes.push_back(server.Call("GET", "/_node/_local/_config/cors").status == 404 ? "/_config"
                                                                                       : "/_node/_local/_config");
  }
  return prefixes;
}

// Lets the page at `origin` in on every node: CORS on, the origin added to
// those each node lets in (never replacing them: the server may serve other
// schools' pages), and the methods and headers the page uses added where the
// node lists its own. The session cookie's and cors/credentials' settings
// are left as they are: the page sends its name and password on each
// request, never a cookie.
void SetCors(Server& server, const std::string& origin) {
  for (const std::string& prefix : ConfigPrefixes(server)) {
    std::map<std::string, std::string> cors;
    const Server::Answer now = server.Call("GET", prefix + "/cors");
    if (now.status == 200 && now.body.is_object()) {
      for (const auto& [key, value] : now.body.items()) {
        if (value.is_string()) cors[key] = value.get<std::string>();
      }
    } else if (now.status != 404) {
      Say("warning: could not read the CORS settings at " + prefix + " (HTTP " + std::to_string(now.status) +
          "); set them in the server's configuration (the server guide says how)");
      continue;
    }
    for (const cls::ConfigSetting& setting : cls::CorsSettings(origin, cors)) {
      const int status = server.Call("PUT", prefix + "/" + setting.section + "/" + setting.key, Json(setting.value)).status;
      if (status != 200) {
        Say("warning: could not set " + setting.section + "/" + setting.key + " at " + prefix + " (HTTP " +
            std::to_string(status) + "); set it in the server's configuration (the server guide says how)");
      }
    }
  }
}

fs::path CardsFolder(const Options& options) {
  fs::path folder = options.Get("cards").empty() ? fs::path("join-cards") : fs::path(options.Get("cards"));
  std::error_code error;
  fs::create_directories(folder, error);
  if (error || !fs::is_directory(folder)) throw Stop{"cannot make the cards folder " + folder.string()};
  fs::permissions(folder, fs::perms::owner_all, error);
  return folder;
}

void WriteCardFile(const fs::path& path, const std::string& html) {
  if (!WriteSecretFile(path, html)) throw Stop{"cannot write the join card " + path.string()};
}

Json UserDoc(const std::string& childId, const std::string& classId, const std::string& secret) {
  const std::string id = "org.couchdb.user:" + childId;
  return {{"_id", id}, {"name", childId}, {"type", "user"}, {"roles", {cls::ClassRole(classId)}}, {"password", secret}};
}

std::string LinkBase(const std::string& page) { return page.empty() ? "tuvo:join" : page; }

// Stops unless the cards made for `server` and `page` are ones the desktop
// and the page join by: the link read back (classroom::ParseJoinLink) gives
// the very server, so no card is made that no child can join with.
void NeedJoinableCards(const QUrl& server, const std::string& page) {
  const std::string url = server.toString(QUrl::FullyEncoded).toStdString();
  const std::string id(cls::kIdHexDigits / 2, '\0');
  const std::string link = cls::JoinLink(LinkBase(page), url, cls::ClassId(id), cls::ChildId(id),
                                         std::string(cls::kSecretHexDigits, '0'));
  const std::optional<cls::JoinLinkFields> fields = cls::ParseJoinLink(link);
  if (!fields || fields->server != url) {
    throw Stop{"a join card for " + url + (page.empty() ? "" : " and the page " + page) +
                   " could not be joined with (its link would be longer than 2048 bytes, or the page's address "
                   "holds a #); give a shorter address",
               kRefused};
  }
}

int Setup(const Options& options) {
  const std::string className = options.Need("class");
  if (const std::string problem = cls::NameProblem(className); !problem.empty()) {
    throw Stop{"--class: " + problem, kRefused};
  }
  const std::string childrenFile = options.Need("children");
  const std::string page = options.Get("page");
  if (!page.empty() && OriginOf(page).empty()) throw Stop{"--page: \"" + page + "\" is not a page's address", kRefused};
  std::string problem;
  const std::optional<std::string> bytes = ReadFile(childrenFile, 1 << 20, problem);
  if (!bytes) throw Stop{problem, kRefused};
  const cls::ChildrenReading children = cls::ReadChildren(*bytes, childrenFile);
  if (!children.problems.empty()) {
    for (const std::string& p : children.problems) std::fprintf(stderr, "%s\n", p.c_str());
    return kRefused;
  }
  NeedJoinableCards(CheckServer(options.Need("server")), page);
  Server server = Connect(options);
  NeedAdmin(server);
  const fs::path folder = CardsFolder(options);

  // The roster: only server admins read it.
  MakeDatabase(server, std::string(cls::kRosterDb), Security({}, {"_admin"}, {}, {"_admin"}), "");
  if (FindClass(server, className)) {
    throw Stop{"class \"" + className + "\" is on the server already; give a child a new card with revoke"};
  }
  const std::string classId = cls::ClassId(RandomBytes(cls::kIdHexDigits / 2));
  const std::string teacher = server.User();
  Roster roster{classId, teacher, page, {}, {}};
  Json list = Json::array();
  for (const std::string& name : children.names) {
    const std::string id = cls::ChildId(RandomBytes(cls::kIdHexDigits / 2));
    roster.children.emplace_back(id, name);
    list.push_back({{"id", id}, {"name", name}});
  }
  // The roster first, so that a setup cut short leaves a class that revoke
  // can mend child by child.
  const Json doc = {{"_id", "class:" + className}, {"classId", classId}, {"teacher", teacher}, {"page", page},
                    {"children", list}};
  server.Expect("PUT", DocPath(cls::kRosterDb, "class:" + className), doc, {201, 202}, "write the class roster");

  MakeDatabase(server, cls::DatabaseOf(classId), Security({teacher}, {}, {teacher}, {cls::ClassRole(classId)}),
               cls::ClassDbValidator(teacher));
  // Each child's card in a file of its own, as it is made (one path a line
  // on standard output), then all of them in the class's file to print.
  std::vector<cls::CardOf> cards;
  for (std::size_t i = 0; i < roster.children.size(); ++i) {
    const auto& [id, name] = roster.children[i];
    const std::string secret = cls::Hex(RandomBytes(cls::kSecretHexDigits / 2));
    server.Expect("PUT", DocPath("_users", "org.couchdb.user:" + id), UserDoc(id, classId, secret), {201, 202},
                  "make the account of " + name);
    MakeDatabase(server, cls::DatabaseOf(id), Security({teacher}, {}, {id}, {}), cls::ChildDbValidator(id));
    const std::string link = cls::JoinLink(LinkBase(page), server.Url(), classId, id, secret);
    const fs::path path = folder / cls::CardFileName(i, name);
    WriteCardFile(path, cls::JoinCard(name, className, link));
    std::printf("%s\n", path.c_str());
    std::fflush(stdout);
    cards.push_back({name, link});
  }
  const fs::path all = folder / cls::ClassCardsFileName(className);
  WriteCardFile(all, cls::JoinCards(className, cards));
  if (!page.empty()) SetCors(server, OriginOf(page));
  Say("class \"" + className + "\" is set up with " + std::to_string(roster.children.size()) +
      " children; print their join cards from " + all.string() + " (" + std::to_string(cls::kCardsPerPage) +
      " to an A4 page; each child's card is a file of its own there too)");
  return 0;
}

// What a teacher is told of a revoke that stopped before it was done.
std::string Unfinished(const std::string& name, const fs::path& pending) {
  return "tuvo-class: the revoke of " + name + " is not finished: the old card works until the server has the new "
         "one's secret, and the new card (" + pending.string() + ") from then on; run the same revoke again to "
         "finish it with that card";
}

// The secret of the card a revoke cut short left at `pending`, when it is a
// card of this child of this class: the account may have that secret already.
std::string PendingSecret(const fs::path& pending, const std::string& classId, const std::string& childId) {
  std::string problem;
  const std::optional<std::string> html = ReadFile(pending.string(), 1 << 20, problem);
  const std::optional<std::string> link = html ? cls::FirstCardLink(*html) : std::nullopt;
  const std::optional<cls::JoinLinkFields> fields = link ? cls::ParseJoinLink(*link) : std::nullopt;
  if (!fields || fields->classId != classId || fields->childId != childId) return "";
  return fields->secret;
}

// A new card, written before the account's password changes, so that the
// child has a working card whenever revoke stops: the old one until the
// password changes, the new one from then on. The new card is first written
// as NN-NAME.new.html and takes the card's own name once the server has its
// secret; a revoke that was cut short left that file behind, and the next
// revoke of the child gives the account that file's secret, so it finishes
// the job with the card already written.
int Revoke(const Options& options) {
  const std::string className = options.Need("class");
  const std::string childName = options.Need("child");
  Server server = Connect(options);
  NeedAdmin(server);
  const Roster roster = NeedClass(server, className);
  std::vector<std::string> names;
  for (const auto& child : roster.children) names.push_back(child.second);
  bool ambiguous = false;
  const std::optional<std::size_t> index = cls::FindChild(names, childName, ambiguous);
  if (ambiguous) {
    throw Stop{"class \"" + className + "\" has several children named \"" + childName +
                   "\" written in other ways; give the name exactly as the children file wrote it",
               kRefused};
  }
  if (!index) throw Stop{"class \"" + className + "\" has no child \"" + childName + "\"", kRefused};
  const std::string& id = roster.children[*index].first;
  const std::string& name = roster.children[*index].second;
  const std::string page = options.Get("page").empty() ? roster.page : options.Get("page");
  NeedJoinableCards(QUrl(QString::fromStdString(server.Url())), page);
  const fs::path folder = CardsFolder(options);
  const fs::path card = folder / cls::CardFileName(*index, name);
  fs::path pending = card;
  pending.replace_extension(".new.html");

  std::string secret = PendingSecret(pending, roster.classId, id);
  const bool resumed = !secret.empty();
  if (!resumed) secret = cls::Hex(RandomBytes(cls::kSecretHexDigits / 2));
  WriteCardFile(pending, cls::JoinCard(name, className, cls::JoinLink(LinkBase(page), server.Url(), roster.classId, id, secret)));
  try {
    const std::string path = DocPath("_users", "org.couchdb.user:" + id);
    Json user = UserDoc(id, roster.classId, secret);
    Server::Answer old = server.Call("GET", path);
    if (old.status == 200 && old.body.is_object() && old.body.contains("_rev") && old.body["_rev"].is_string()) {
      user["_rev"] = old.body["_rev"];
    } else if (old.status != 404) {
      throw Stop{"could not read the account of " + name + ": HTTP " + std::to_string(old.status)};
    }
    // The new password: the old secret and every session made with it stop
    // working.
    server.Expect("PUT", path, user, {201, 202}, "change the account of " + name);
    MakeDatabase(server, cls::DatabaseOf(id),
                 Security({roster.teacher.empty() ? server.User() : roster.teacher}, {}, {id}, {}),
                 cls::ChildDbValidator(id));
  } catch (const tuvo::classnet::CallFailed& failed) {
    throw Stop{std::string(failed.what()) + "\n" + Unfinished(name, pending)};
  } catch (const Stop& stop) {
    throw Stop{stop.message + "\n" + Unfinished(name, pending), stop.status};
  }
  std::error_code error;
  fs::rename(pending, card, error);
  if (error) throw Stop{"the new card of " + name + " works, but it could not be named " + card.string() + "; it is " + pending.string()};
  std::printf("%s\n", card.c_str());
  Say(std::string(resumed ? "finished the revoke cut short before: " : "") + "the old card of " + name +
      " no longer works; the new one is " + card.string());
  return 0;
}

int Assign(const Options& options) {
  const std::string className = options.Need("class");
  const std::string file = options.Need("list");
  std::string problem;
  const std::optional<std::string> bytes = ReadFile(file, tuvo::kMaxWordListBytes, problem);
  if (!bytes) throw Stop{problem, kRefused};
  const tuvo::WordListReading reading = tuvo::ReadWordList(*bytes, file);
  for (const std::string& p : reading.problems) std::fprintf(stderr, "%s\n", p.c_str());
  if (!reading.words) return kRefused;
  for (const std::string& w : reading.warnings) std::fprintf(stderr, "%s\n", w.c_str());
  std::string name = options.Get("name");
  if (name.empty()) name = fs::path(file).stem().string();
  if (const std::string why = cls::NameProblem(name); !why.empty()) throw Stop{"the list's name: " + why, kRefused};

  Server server = Connect(options);
  const Roster roster = NeedClass(server, className);
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
  const std::string id = cls::ListId(now, RandomBytes(4));
  const Json doc = {{"_id", id}, {"name", name}, {"assigned", cls::UtcStamp(now)},
                    {"text", std::string(*bytes)}};
  server.Expect("PUT", DocPath(cls::DatabaseOf(roster.classId), id), doc, {201, 202}, "assign the list");
  std::printf("%s\n", id.c_str());
  Say("list \"" + name + "\" (" + std::to_string(reading.words->Size()) + " words) is assigned to class \"" +
      className + "\"");
  return 0;
}

// The record documents of one child that the report of `today` can count,
// checked; `skipped` counts those that were not records.
//
// Only the last 30 days count, and a device's counter grows with its days, so
// the records are read newest first, device by device: once a device has given
// kOldRunToSkip records in a row from before those days, the rest of that
// device (older still) is skipped with one jump of the start key to the device
// before it. A class's report so reads a month of each child, not their years.
// The run, not the first old record, ends a device, so a clock set back for a
// few words on one device loses none of the words after it.
std::vector<tuvo::records::Entry> ReadRecords(Server& server, const std::string& childId,
                                              tuvo::records::Day today, std::size_t& skipped) {
  constexpr std::size_t kOldRunToSkip = 200;
  const std::string cutoff = cls::FirstRecentDay(today);
  std::vector<tuvo::records::Entry> entries;
  const std::string db = cls::DatabaseOf(childId);
  const std::string prefix = childId + ":";
  std::string start = childId + ";";  // just past every "<child>:..." id
  std::string device;                 // the device being read, and its run of old records
  std::size_t oldRun = 0;
  std::size_t seen = 0;
  for (;;) {
    const std::string query = "?include_docs=true&descending=true&limit=" + std::to_string(kPageSize + 1) +
                              "&startkey=" + cls::PercentEncode(Json(start).dump()) +
                              "&endkey=" + cls::PercentEncode(Json(prefix).dump()) + "&inclusive_end=false";
    const Json page = server.Expect("GET", "/" + db + "/_all_docs" + query, std::nullopt, {200},
                                    "read the records of " + childId);
    if (!page.is_object() || !page.contains("rows") || !page["rows"].is_array()) {
      throw Stop{"the server's answer to reading " + db + " is not as expected"};
    }
    const Json& rows = page["rows"];
    const std::size_t count = std::min<std::size_t>(rows.size(), kPageSize);
    std::optional<std::string> jump;  // the next start key, when a device ends in this page
    for (std::size_t i = 0; i < count && !jump; ++i) {
      const Json& row = rows[i];
      const Json* doc = row.is_object() && row.contains("doc") ? &row["doc"] : nullptr;
      std::optional<cls::RecordDoc> record = doc ? cls::CheckRecord(*doc) : std::nullopt;
      if (!record || record->id.rfind(prefix, 0) != 0) {
        ++skipped;
        continue;
      }
      const std::string of = record->id.substr(prefix.size(), cls::kDeviceHexDigits);
      if (of != device) device = of, oldRun = 0;
      if (record->day >= cutoff) {
        oldRun = 0;
        entries.push_back(cls::EntryOf(*record));
      } else if (++oldRun >= kOldRunToSkip) {
        jump = prefix + device + ":";  // below every record of this device
      }
    }
    seen += count;
    if (seen > kMaxRecordDocs) throw Stop{"the records of " + childId + " hold more than " + std::to_string(kMaxRecordDocs) + " documents"};
    if (jump) {
      start = *jump;
      device.clear(), oldRun = 0;
      continue;
    }
    if (rows.size() <= kPageSize) break;
    const Json& next = rows[kPageSize];
    if (!next.is_object() || !next.contains("id") || !next["id"].is_string() || next["id"].get<std::string>() >= start) {
      throw Stop{"the server's answer to reading " + db + " is not as expected"};
    }
    start = next["id"].get<std::string>();
  }
  return entries;
}

// Each child's part of the report, read kParallelReads children at a time:
// a CouchDB (and the stand-in) answers several requests at once in well
// under the time of the same requests one after another.
std::vector<cls::ChildReport> ReadClass(Server& server, const Roster& roster, tuvo::records::Day today) {
  constexpr std::size_t kParallelReads = 6;
  const std::size_t n = roster.children.size();
  std::vector<cls::ChildReport> children(n);
  std::vector<std::size_t> skipped(n, 0);
  std::exception_ptr failure;
  std::mutex failed;
  std::atomic<std::size_t> next{0};
  const auto reader = [&] {
    Server own(server);
    for (std::size_t i; (i = next++) < n;) {
      try {
        children[i] = {roster.children[i].second, ReadRecords(own, roster.children[i].first, today, skipped[i])};
      } catch (...) {
        const std::lock_guard lock(failed);
        if (!failure) failure = std::current_exception();
        next = n;
      }
    }
  };
  std::vector<std::unique_ptr<QThread>> threads;
  for (std::size_t t = 0; t < std::min(n, kParallelReads); ++t) {
    threads.emplace_back(QThread::create(reader));
    threads.back()->start();
  }
  for (const auto& thread : threads) thread->wait();
  if (failure) std::rethrow_exception(failure);
  for (std::size_t i = 0; i < n; ++i) {
    if (skipped[i] > 0) {
      Say("warning: " + std::to_string(skipped[i]) + " documents in the records of " + children[i].name +
          " are not records and were skipped");
    }
  }
  return children;
}

int Report(const Options& options) {
  const std::string className = options.Need("class");
  Server server = Connect(options);
  const Roster roster = NeedClass(server, className);
  const tuvo::records::Day today = tuvo::records::ReportToday();
  const std::string tsv = cls::ReportTsv(ReadClass(server, roster, today), today);
  std::fwrite(tsv.data(), 1, tsv.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  try {
    const Options options = ParseArguments(argc, argv);
    if (options.command == "setup") return Setup(options);
    if (options.command == "assign") return Assign(options);
    if (options.command == "report") return Report(options);
    return Revoke(options);
  } catch (const Stop& stop) {
    Say(stop.message);
    return stop.status;
  } catch (const tuvo::classnet::CallFailed& failed) {
    Say(failed.what());
    return kFailed;
  } catch (const std::exception& error) {
    Say(std::string("unexpected failure: ") + error.what());
    return kFailed;
  }
}
