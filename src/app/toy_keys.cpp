/*
 * Maps the Key enum to and from names, letters and typed characters by its integer value, so the
 * name table and the A to Z run must keep the enum's order.
 */
#include "app/toy_keys.h"

namespace tuvo {
namespace {

// Indexed by the enum value, so a new Key needs its name at the same place here.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "Off", "Go", "Replay", "Repeaet", "Clue", "Word", "Code", "Letter", "Sayit", "On",
    "A",   "B",  "C",      "D",       "E",    "F",    "G",    "H",      "I",     "J",
    "K",   "L",  "M",      "N",       "O",    "P",    "Q",    "R",      "S",     "T",
    "U",   "V",  "W",      "X",       "Y",    "Z",    "Comma", "Hash",  "Erase", "Enter",
};

}  // namespace

std::array<Key, kKeyCount> AllKeys() {
  std::array<Key, kKeyCount> keys{};
  for (int i = 0; i < kKeyCount; ++i) keys[i] = static_cast<Key>(i);
  return keys;
}

std::string_view KeyName(Key key) { return kNames[static_cast<int>(key)]; }

std::optional<Key> KeyOfCharacter(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // Letters map by offset from Key::A: 'c' becomes 'C', then Key::A plus 2, which is Key::C.
  if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
  if (c == '\'') return Key::Comma;
  return std::nullopt;
}

char KeyLetter(Key key) {
  const int i = static_cast<int>(key);
  const int a = static_cast<int>(Key::A);
  if (i >= a && i <= static_cast<int>(Key::Z)) return static_cast<char>('A' + (i - a));
  return 0;
}

}  // namespace tuvo
