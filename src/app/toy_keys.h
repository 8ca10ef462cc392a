#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tuvo {

// The 40 click zones of the toy's face, in the order of the zone table: row 1
// left to right, then the letters, then the last row's four keys.
enum class Key {
  Off, Go, Replay, Repeaet, Clue, Word, Code, Letter, Sayit, On,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Comma, Hash, Erase, Enter,
};

inline constexpr int kKeyCount = 40;

// Every zone, in table order.
std::array<Key, kKeyCount> AllKeys();

// The zone's control name ("On", "Repeaet", "Comma", "A").
std::string_view KeyName(Key key);

// The capital letter of a letter key, or 0 for any other zone.
char KeyLetter(Key key);

// The key that types `c`: a letter key for A to Z in either case, Comma for
// the apostrophe; none for anything else.
std::optional<Key> KeyOfCharacter(char c);

}  // namespace tuvo
