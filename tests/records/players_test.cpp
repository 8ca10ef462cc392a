#include "records/players.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "disk_faults.h"
#include "scratch_folder.h"

namespace tuvo::records {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

TEST(PlayerNames, AllowedNamesAndWhatTheyAreComparedBy) {
  struct Case {
    const char* typed;
    const char* shown;
    const char* key;
  };
  const Case cases[] = {
      {"Anna", "Anna", "anna"},
      {"ANNA", "ANNA", "anna"},
      {"Zo\xC3\xAB", "Zo\xC3\xAB", "zo\xC3\xAB"},                 // Zoë, precomposed
      {"Zoe\xCC\x88", "Zo\xC3\xAB", "zo\xC3\xAB"},                // Zoë typed with a combining diaeresis: the same player
      {"Jean-Luc O'Neil", "Jean-Luc O'Neil", "jean-luc o'neil"},
      {"O\xE2\x80\x99" "Brien", "O'Brien", "o'brien"},            // a typographic apostrophe is the plain one
      {"Sam 2", "Sam 2", "sam 2"},
      {"7", "7", "7"},                                            // a digit is enough
      {"-A-", "-A-", "-a-"},
      {"\xCE\x94\xCE\xB7\xCE\xBC\xCE\xAE\xCF\x84\xCF\x81\xCE\xB7\xCF\x82", "\xCE\x94\xCE\xB7\xCE\xBC\xCE\xAE\xCF\x84\xCF\x81\xCE\xB7\xCF\x82",
       "\xCE\xB4\xCE\xB7\xCE\xBC\xCE\xAE\xCF\x84\xCF\x81\xCE\xB7\xCF\x83"},  // Δημήτρης: final sigma folds too
      {"Stra\xC3\x9F" "e", "Stra\xC3\x9F" "e", "strasse"},        // ß folds to ss
      {"\xE0\xA4\x85\xE0\xA4\xA8\xE0\xA5\x81", "\xE0\xA4\x85\xE0\xA4\xA8\xE0\xA5\x81",
       "\xE0\xA4\x85\xE0\xA4\xA8\xE0\xA5\x81"},                   // अनु: a vowel sign on a letter
      {"\xE6\x9C\x88", "\xE6\x9C\x88", "\xE6\x9C\x88"},           // 月: one character
      {"abcdefghijklmnopqrstuvwxyzABCDEF", "abcdefghijklmnopqrstuvwxyzABCDEF", "abcdefghijklmnopqrstuvwxyzabcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const NameCheck check = CheckPlayerName(c.typed);
    EXPECT_EQ(check.problem, "");
    ASSERT_TRUE(check.name.has_value());
    EXPECT_EQ(check.name->shown, c.shown);
    EXPECT_EQ(check.name->key, c.key);
  }
}

TEST(PlayerNames, RefusedNamesSayWhy) {
  const std::string only = "; a player's name has letters, digits, spaces, hyphens and apostrophes only";
  struct Case {
    std::string typed;
    std::string problem;
  };
  const Case cases[] = {
      {"", "a player's name needs at least one letter or digit"},
      {"-", "\"-\" has no letter or digit; a player's name needs at least one letter or digit"},
      {"' -", "\"' -\" has no letter or digit; a player's name needs at least one letter or digit"},
      {"../Anna", "\"../Anna\" has '.'" + only},
      {"..", "\"..\" has '.'" + only},
      {"Anna/Ben", "\"Anna/Ben\" has '/'" + only},
      {"Anna/\x1B[31m", "\"Anna/\\x1b[31m\" has '/'" + only},  // the escape shown, not acted on
      {"_default", "\"_default\" has '_'" + only},
      {"Anna\tBen", "the name has a control character" + only},
      {"Anna\n", "the name has a control character" + only},
      {"Anna\xE2\x80\x8B", "the name has a control character" + only},  // a zero-width space
      {"Ann\xC3\xA4!", "\"Ann\xC3\xA4!\" has '!'" + only},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\" has '\xF0\x9F\x98\x80'" + only},  // an emoji
      {"\xCC\x88" "Anna", "\"\xCC\x88" "Anna\" has '\xCC\x88'" + only},  // a mark on no letter
      {" Anna", "\" Anna\" starts with a space; a player's name may not"},
      {"Anna ", "\"Anna \" ends with a space; a player's name may not"},
      {" ", "\" \" starts with a space; a player's name may not"},
      {"abcdefghijklmnopqrstuvwxyzABCDEFG", "\"abcdefghijklmnopqrstuvwxyzABCDEFG\" has 33 characters; a player's name has at most 32"},
      {"Anna\xFF", "the player's name is not UTF-8 text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const NameCheck check = CheckPlayerName(c.typed);
    EXPECT_FALSE(check.name.has_value());
    EXPECT_EQ(check.problem, c.problem);
  }
}

class PlayersTest : public ScratchFolderTest {
 protected:
  static PlayerName Name(const char* typed) { return CheckPlayerName(typed).name.value(); }
  std::string Players() const { return folder.string(); }
};

TEST_F(PlayersTest, AFolderOfItsOwnInsideThePlayersFolder) {
  EXPECT_EQ(PlayerFolder(Players(), Name("Anna")), (folder / "Anna").string());
  EXPECT_EQ(PlayerFolder(Players(), Name("Zoe\xCC\x88")), (folder / "Zo\xC3\xAB").string());
  // The default player's folder is no name a player may have.
  const std::string fallback = DefaultPlayerFolder(Players());
  EXPECT_EQ(fs::path(fallback).parent_path(), folder);
  EXPECT_FALSE(CheckPlayerName(fs::path(fallback).filename().string()).name.has_value());
}

TEST_F(PlayersTest, OnePlayerWhateverTheCaseTheNameIsTypedIn) {
  fs::create_directories(folder / "Anna");
  EXPECT_EQ(PlayerFolder(Players(), Name("anna")), (folder / "Anna").string());
  EXPECT_EQ(PlayerFolder(Players(), Name("ANNA")), (folder / "Anna").string());
  EXPECT_EQ(PlayerFolder(Players(), Name("Anne")), (folder / "Anne").string());
  // A second spelling made by hand: the name as typed finds its own folder.
  fs::create_directories(folder / "anna");
  EXPECT_EQ(PlayerFolder(Players(), Name("anna")), (folder / "anna").string());
  EXPECT_EQ(PlayerFolder(Players(), Name("ANNA")), (folder / "Anna").string());
}

TEST_F(PlayersTest, TheListHasEachPlayerOnceFromAToZ) {
  for (const char* name : {"ben", "Anna", "anna", "Zo\xC3\xAB", "_default", "not a player.txt", "Cara"}) {
    fs::create_directories(folder / name);
  }
  std::ofstream(folder / "Dan") << "a file, not a folder";
  EXPECT_EQ(ListPlayers(Players()), (Names{"Anna", "ben", "Cara", "Zo\xC3\xAB"}));
  EXPECT_EQ(ListPlayers((folder / "none").string()), Names{});
}

TEST_F(PlayersTest, TheListInUseIsRememberedForTheNextStart) {
  const std::string anna = (folder / "Anna").string();
  EXPECT_EQ(RememberedList(anna), "");  // a new player: the built-in words
  EXPECT_TRUE(RememberList(anna, "/home/family/week 12.txt"));
  EXPECT_EQ(RememberedList(anna), "/home/family/week 12.txt");
  EXPECT_EQ(RememberedList((folder / "Ben").string()), "");  // one player's list is not another's
  EXPECT_TRUE(RememberList(anna, ""));
  EXPECT_EQ(RememberedList(anna), "");
  // A folder that cannot be made changes nothing and says so.
  std::ofstream(folder / "Cara") << "a file where the folder should be";
  EXPECT_FALSE(RememberList((folder / "Cara").string(), "/home/family/week 12.txt"));
}

// A full disk leaves the list remembered before as it was, and no empty
// file of the new one behind; a named pipe in its place keeps no start waiting.
TEST_F(PlayersTest, TheListInUseOnAFullDiskOrAPipe) {
  const fs::path anna = folder / "Anna";
  ASSERT_TRUE(RememberList(anna.string(), "/home/family/week 11.txt"));
  {
    FullDisk disk;
    FullDisk::mode = FullDisk::Mode::Full;
    EXPECT_FALSE(RememberList(anna.string(), "/home/family/week 12.txt"));
  }
  EXPECT_FALSE(fs::exists(anna / "list-in-use.new"));
  EXPECT_EQ(RememberedList(anna.string()), "/home/family/week 11.txt");
  fs::remove(anna / "list-in-use");
  ASSERT_EQ(::mkfifo((anna / "list-in-use").c_str(), 0600), 0);
  EXPECT_EQ(RememberedList(anna.string()), "");
}

TEST(PlayersFolder, FollowsXdgDataHome) {
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "/";
  setenv("XDG_DATA_HOME", "/data/home", 1);
  EXPECT_EQ(PlayersFolder(), "/data/home/tuvo/players");
  setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
  setenv("HOME", "/home/anna", 1);
  EXPECT_EQ(PlayersFolder(), "/home/anna/.local/share/tuvo/players");
  setenv("HOME", home.c_str(), 1);
  if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace tuvo::records
