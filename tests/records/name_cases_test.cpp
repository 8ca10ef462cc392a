// The table of players' names and their keys (name_cases.tsv), which the
// page's foldName is held to as well (name_cases.test.js): here against the
// desktop's CheckPlayerName.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "records/players.h"

namespace tuvo::records {
namespace {

// One row of the table: its line in the file, for messages, and its three tab-separated fields.
struct NameCase {
  int line;
  std::string name, key, group;
};

// Skips empty lines and lines starting with '#'. A row with fewer than three fields is a test
// failure, but reading goes on, and fields past the third are ignored. A file that cannot be
// opened gives no cases.
std::vector<NameCase> ReadNameCases() {
  std::ifstream in(TUVO_NAME_CASES, std::ios::binary);
  std::vector<NameCase> cases;
  std::string text;
  // Skipped lines are counted too, so a line number names the file's real line.
  for (int line = 1; std::getline(in, text); ++line) {
    if (text.empty() || text[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream row(text);
    for (std::string field; std::getline(row, field, '\t');) fields.push_back(field);
    if (fields.size() < 3) {
      ADD_FAILURE() << TUVO_NAME_CASES << ":" << line << ": needs a name, a key and a group";
      continue;
    }
    cases.push_back({line, fields[0], fields[1], fields[2]});
  }
  return cases;
}

TEST(PlayerNameCases, EachNameFoldsToItsKey) {
  const std::vector<NameCase> cases = ReadNameCases();
  // More than ten cases are required, so a missing or unreadable table cannot pass with nothing
  // checked.
  ASSERT_GT(cases.size(), 10u) << "cannot read " << TUVO_NAME_CASES;
  for (const NameCase& c : cases) {
    const NameCheck check = CheckPlayerName(c.name);
    ASSERT_TRUE(check.name) << "line " << c.line << ": " << check.problem;
    EXPECT_EQ(check.name->key, c.key) << "line " << c.line << ": " << c.name;
  }
}

// Every name in a group must fold to one key, and no key may belong to two groups. Spellings of
// one player agree, and two players never share a key.
TEST(PlayerNameCases, OneGroupIsOnePlayerAndNoOther) {
  std::map<std::string, std::set<std::string>> keysOfGroup;
  std::map<std::string, std::set<std::string>> groupsOfKey;
  for (const NameCase& c : ReadNameCases()) {
    const NameCheck check = CheckPlayerName(c.name);
    ASSERT_TRUE(check.name) << "line " << c.line;
    keysOfGroup[c.group].insert(check.name->key);
    groupsOfKey[check.name->key].insert(c.group);
  }
  for (const auto& [group, keys] : keysOfGroup) EXPECT_EQ(keys.size(), 1u) << "the names of " << group << " differ";
  for (const auto& [key, groups] : groupsOfKey) EXPECT_EQ(groups.size(), 1u) << "groups share the key " << key;
}

}  // namespace
}  // namespace tuvo::records
