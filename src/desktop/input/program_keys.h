#pragma once

#include <array>
#include <string_view>

namespace tuvo::desktop {

// The desktop program's own keys, beside the toy's keys that the key table
// maps (toy/toy_keys.h): the two tables are the keyboard map. Every text
// that tells the keyboard (--help, the players' README.txt, the manual page,
// the keyboard keys window) is made from them. Plain C++: the build's text tool reads it too.
struct ProgramKey {
  std::string_view keys;  // as a person reads them: "Ctrl+Q", "Menu, Shift+F10"
  std::string_view what;
};

// OFF from the keyboard: the desktop's usual quit, through OFF, farewell and all.
inline constexpr std::string_view kOffKeys = "Ctrl+Q";

inline constexpr std::array<ProgramKey, 5> kProgramKeys{{
    {kOffKeys, "OFF: the toy says goodbye and the program ends"},
    {"F1", "the keyboard keys in a window"},
    {"Menu, Shift+F10", "the toy's menu (a right click on the toy opens it too)"},
    {"Ctrl+O", "open a word list"},
    {"Ctrl+plus, Ctrl+minus, Ctrl+0", "make the toy bigger, smaller, its first size"},
}};

}  // namespace tuvo::desktop
