#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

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

// The face is laid out in twips; one window pixel at 100 % is 15 of them.
inline constexpr int kTwipsPerPixel = 15;

// A zone's rectangle in window pixels at 100 %, right and bottom exclusive.
struct ZoneBox {
  int x, y, width, height;
  bool operator==(const ZoneBox&) const = default;
};

// Where the zone of `key` lies on the window. Zones that meet share an edge;
// where two overlap, the later one in table order is on top.
ZoneBox ZoneBoxOf(Key key);

// The key as it is printed on the face and named in the help: "OFF",
// "MYSTERY WORD", "SAY IT", "ERASE", "A", "'", "#".
std::string_view FaceLabel(Key key);

// What a screen reader says for the key: "Off", "Repeat", "Mystery word",
// "Letter A", "Apostrophe".
std::string_view AccessibleName(Key key);

// One key of the computer's keyboard and the face key it presses. Keyboard
// keys are named as any front end can produce them: "A" to "Z", "'",
// "Backspace", "Return", "Enter" (the keypad's), "F2" to "F10", "1" to "9".
struct KeyboardKey {
  std::string_view name;
  Key key;
};

// The whole keyboard map, face key by face key in table order, and for each
// face key its keyboard keys in the order a person is told them: F2 to F10
// for the top row from GO on, left to right, then the digits 1 to 9 for the
// same keys; the letters and the apostrophe; Backspace for ERASE; Return and
// keypad Enter for ENTER. OFF and the hash key have no keyboard key here (F1
// is help; a front end may give OFF a key of its own). Whether a key
// held with Ctrl, Alt or the like presses anything is the front end's call.
std::span<const KeyboardKey> KeyboardMap();

// The face key that the keyboard key `keyName` presses; a letter in either
// case; none for a name that is not in the map.
std::optional<Key> KeyOfKeyboard(std::string_view keyName);

// The keyboard keys that press `key`, in map order; none for the hash key.
std::vector<std::string_view> KeyboardKeysOf(Key key);

}  // namespace tuvo
