/*
 * Holds the per-key tables of the face, indexed by the Key's value, and answers lookups against
 * them: names, face labels, screen-reader names, a zone's pixel box and the keyboard map. The
 * keyboard map is built at compile time from the top row, the letters and four more entries.
 * KeyOfKeyboard tries a one-character name as a typed character first, then searches the map;
 * KeyboardKeysOf collects every map entry of one key.
 */
#include "toy/toy_keys.h"

namespace tuvo {
namespace {

// These three tables hold one entry per Key at the Key's own position, so a new Key needs an entry
// at the same place in each.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "Off", "Go", "Replay", "Repeaet", "Clue", "Word", "Code", "Letter", "Sayit", "On",
    "A",   "B",  "C",      "D",       "E",    "F",    "G",    "H",      "I",     "J",
    "K",   "L",  "M",      "N",       "O",    "P",    "Q",    "R",      "S",     "T",
    "U",   "V",  "W",      "X",       "Y",    "Z",    "Comma", "Hash",  "Erase", "Enter",
};

constexpr std::array<std::string_view, kKeyCount> kAccessibleNames = {
    "Off",        "Go",          "Replay",      "Repeat",      "Clue",        "Mystery word", "Secret code",
    "Letter game", "Say it",     "Spell on",    "Letter A",    "Letter B",    "Letter C",     "Letter D",
    "Letter E",   "Letter F",    "Letter G",    "Letter H",    "Letter I",    "Letter J",     "Letter K",
    "Letter L",   "Letter M",    "Letter N",    "Letter O",    "Letter P",    "Letter Q",     "Letter R",
    "Letter S",   "Letter T",    "Letter U",    "Letter V",    "Letter W",    "Letter X",     "Letter Y",
    "Letter Z",   "Apostrophe",  "Module select", "Erase",     "Enter",
};

constexpr std::array<std::string_view, kKeyCount> kFaceLabels = {
    "OFF", "GO", "REPLAY", "REPEAT", "CLUE", "MYSTERY WORD", "SECRET CODE", "LETTER", "SAY IT", "ON",
    "A",   "B",  "C",      "D",      "E",    "F",            "G",           "H",      "I",      "J",
    "K",   "L",  "M",      "N",      "O",    "P",            "Q",           "R",      "S",      "T",
    "U",   "V",  "W",      "X",      "Y",    "Z",            "'",           "#",      "ERASE",  "ENTER",
};

// The zone grid in twips: ten columns, four rows; zone i sits in row i / 10,
// column i % 10.
constexpr std::array<int, 10> kColumnLeft{600, 1080, 1560, 1920, 2400, 2880, 3360, 3720, 4200, 4680};
// A zone whose size breaks its column's or row's is set apart in ZoneBoxOf.
constexpr std::array<int, 10> kColumnWidth{495, 375, 375, 495, 495, 375, 375, 495, 495, 495};
constexpr std::array<int, 4> kRowTop{4200, 4680, 5040, 5520};
constexpr std::array<int, 4> kRowHeight{495, 375, 375, 375};

// The top row of the face from GO on, left to right: F2 to F10, and the
// digits 1 to 9. OFF has no key of the map, so that no stray key ends the
// game (F1 is help); a front end gives OFF a key of its own (the desktop's
// Ctrl+Q) or none.
constexpr std::array<Key, 9> kTopRow{Key::Go,   Key::Replay, Key::Repeaet, Key::Clue, Key::Word,
                                     Key::Code, Key::Letter, Key::Sayit,   Key::On};
constexpr std::array<std::string_view, 9> kFunctionKeys{"F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
constexpr std::string_view kDigits = "123456789";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Nine function keys, nine digits, 26 letters, and the apostrophe, Backspace, Return and Enter: 48
// entries, each filled once by BuildKeyboardMap.
constexpr std::size_t kKeyboardKeyCount = kFunctionKeys.size() + kDigits.size() + kLetters.size() + 4;

constexpr std::array<KeyboardKey, kKeyboardKeyCount> BuildKeyboardMap() {
  std::array<KeyboardKey, kKeyboardKeyCount> map{};
  std::size_t n = 0;
  // Each top-row key gets its function key, then its digit, so F2 and 1 both press GO, and F10 and
  // 9 press ON.
  for (std::size_t i = 0; i < kTopRow.size(); ++i) {
    map[n++] = {kFunctionKeys[i], kTopRow[i]};
    map[n++] = {kDigits.substr(i, 1), kTopRow[i]};
  }
  for (std::size_t i = 0; i < kLetters.size(); ++i) {
    // Relies on A to Z being consecutive in Key.
    map[n++] = {kLetters.substr(i, 1), static_cast<Key>(static_cast<int>(Key::A) + static_cast<int>(i))};
  }
  map[n++] = {"'", Key::Comma};
  map[n++] = {"Backspace", Key::Erase};
  map[n++] = {"Return", Key::Enter};
  map[n++] = {"Enter", Key::Enter};
  return map;
}

constexpr std::array<KeyboardKey, kKeyboardKeyCount> kKeyboardMap = BuildKeyboardMap();

}  // namespace

std::array<Key, kKeyCount> AllKeys() {
  std::array<Key, kKeyCount> keys{};
  for (int i = 0; i < kKeyCount; ++i) keys[i] = static_cast<Key>(i);
  return keys;
}

std::string_view KeyName(Key key) { return kNames[static_cast<int>(key)]; }

std::optional<Key> KeyOfCharacter(char c) {
  // Only ASCII letters are folded; digits and every other character map to no key.
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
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

ZoneBox ZoneBoxOf(Key key) {
  const int index = static_cast<int>(key);
  // Example: Go is index 1, row 0, column 1: left 1080/15 = 72, top 4200/15 = 280, width 375/15 =
  // 25, height 495/15 = 33.
  const int row = index / 10;
  const int column = index % 10;
  int width = kColumnWidth[column];
  int height = kRowHeight[row];
  // T is taller than its row (495, 33 pixels); U and V are shorter (255, 17 pixels); Y is narrower
  // than its column (375, 25 pixels).
  switch (key) {
    case Key::Y: width = 375; break;
    case Key::T: height = 495; break;
    case Key::U:
    case Key::V: height = 255; break;
    default: break;
  }
  // Each value is rounded down to whole pixels on its own, as the layout was.
  return {kColumnLeft[column] / kTwipsPerPixel, kRowTop[row] / kTwipsPerPixel, width / kTwipsPerPixel,
          height / kTwipsPerPixel};
}

std::string_view FaceLabel(Key key) { return kFaceLabels[static_cast<int>(key)]; }

std::string_view AccessibleName(Key key) { return kAccessibleNames[static_cast<int>(key)]; }

std::span<const KeyboardKey> KeyboardMap() { return kKeyboardMap; }

std::optional<Key> KeyOfKeyboard(std::string_view keyName) {
  // A one-character name such as "q" goes through KeyOfCharacter, so its case is folded; digits
  // and longer names fall through to the map, which compares exactly, so "f2" finds nothing.
  if (keyName.size() == 1) {
    if (const std::optional<Key> key = KeyOfCharacter(keyName[0])) return key;
  }
  for (const KeyboardKey& entry : kKeyboardMap) {
    if (entry.name == keyName) return entry.key;
  }
  return std::nullopt;
}

// A linear scan; Off and Hash give an empty list.
std::vector<std::string_view> KeyboardKeysOf(Key key) {
  std::vector<std::string_view> names;
  for (const KeyboardKey& entry : kKeyboardMap) {
    if (entry.key == key) names.push_back(entry.name);
  }
  return names;
}

}  // namespace tuvo
