#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tuvo::records {

// A player's name: 1 to 32 characters, each a letter of any alphabet (with
// the marks its script writes on letters), a digit, a space, a hyphen or an
// apostrophe; at least one letter or digit; no space first or last. Two
// names are one player when they are the same after Unicode normalisation
// (NFC) and case folding.
inline constexpr int kMaxPlayerNameLength = 32;

struct PlayerName {
  std::string shown;  // as typed, in NFC, a typographic apostrophe made plain
  std::string key;    // `shown` case-folded: what names are compared by
};

// The name, or why it is refused: a sentence that quotes the name and says
// what a name may hold.
struct NameCheck {
  std::optional<PlayerName> name;
  std::string problem;
};
NameCheck CheckPlayerName(std::string_view typed);

// Where each player has a folder of their own:
// $XDG_DATA_HOME/tuvo/players, else ~/.local/share/tuvo/players.
std::string PlayersFolder();

// The folder of the player who plays without a name. Its last part holds a
// character that no name may, so no player's folder can ever be it.
std::string DefaultPlayerFolder(const std::string& players);

// The folder of `name` under `players`: the one that is already there for
// this player (whatever case it was first written in), else one named
// `name.shown`. Makes nothing.
std::string PlayerFolder(const std::string& players, const PlayerName& name);

// The players who have a folder under `players`, as first written, ordered
// A to Z without regard to case. The default player is not among them.
std::vector<std::string> ListPlayers(const std::string& players);

// The word list a player used last, remembered in their folder for their
// next start: the file's path as it was given, or empty when the player plays
// with the built-in words.
std::string RememberedList(const std::string& playerFolder);
// Remembers `listPath` as the player's list (empty: the built-in words),
// making the folder if need be. Replaces what was remembered whole or not at
// all; false if it cannot be written.
bool RememberList(const std::string& playerFolder, const std::string& listPath);

}  // namespace tuvo::records
