// Players' names: a name is either refused, with a sentence fit for the
// terminal, or maps to exactly one folder, directly inside the players'
// folder, which is never the default player's and reads back as the same
// player.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "toy/printable.h"
#include "fuzz_check.h"
#include "records/players.h"

namespace {

using namespace tuvo::records;
namespace fs = std::filesystem;

fs::path g_players;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A players' folder with a few players already in it, in other spellings.
  g_players = tuvo::fuzz::ScratchFolder() / ("tuvo-fuzz-players-" + std::to_string(::getpid()));
  for (const char* name : {"Anna", "ZO\xC3\x8B", "o'brien", "_default", "Jean-Luc", "\xE6\x9D\x8E"}) {
    fs::create_directories(g_players / name);
  }
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(g_players, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view typed = tuvo::fuzz::Bytes(data, size);
  const NameCheck check = CheckPlayerName(typed);
  if (!check.name) {
    FUZZ_REQUIRE(!check.problem.empty(), "a name refused says why");
    FUZZ_REQUIRE(tuvo::Printable(check.problem) == check.problem, check.problem);
    return 0;
  }
  const PlayerName& name = *check.name;
  FUZZ_REQUIRE(check.problem.empty(), check.problem);
  FUZZ_REQUIRE(!name.shown.empty() && !name.key.empty(), std::string(typed));
  FUZZ_REQUIRE(name.shown.find_first_of("/\\") == std::string::npos && tuvo::Printable(name.shown) == name.shown,
               name.shown);

  // The name as shown is a name of the same player, shown the same.
  const NameCheck again = CheckPlayerName(name.shown);
  FUZZ_REQUIRE(again.name && again.name->shown == name.shown && again.name->key == name.key, name.shown);

  const std::string players = g_players.string();
  const fs::path folder = PlayerFolder(players, name);
  FUZZ_REQUIRE(folder.parent_path() == g_players, folder.string());
  const std::string last = folder.filename().string();
  FUZZ_REQUIRE(last != "." && last != ".." && !last.empty(), folder.string());
  FUZZ_REQUIRE(folder != fs::path(DefaultPlayerFolder(players)), folder.string());
  const NameCheck back = CheckPlayerName(last);
  FUZZ_REQUIRE(back.name && back.name->key == name.key, "the folder is this player's: " + folder.string());
  FUZZ_REQUIRE(PlayerFolder(players, *again.name) == folder.string(), "one folder for one player");
  return 0;
}
