#pragma once

// The splash and the farewell as both front ends draw them: each window's
// size and frame, and every label, picture and button in it with its text,
// place and face. Plain C++: the desktop's dialogs build their widgets from
// these tables, and the page's build tool (tuvo-page-layout) writes them out
// for the page, so the two never drift apart.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tuvo::art {

// A rectangle in twips (TwipsRect turns it into pixels).
struct Twips {
  int left, top, width, height;
};

// A face as the desktop asks for it: family, size in points, weight.
struct Face {
  std::string_view family;
  double points;
  bool bold;
};

struct Rgb {
  int red, green, blue;
};

enum class Align { Left, Right, Centre };
enum class ItemKind { Label, Picture, Button };

// One thing in a window's frame. A picture is the toy's face, stretched to
// its rectangle and cut to the case's outline; a button is the window's one
// command, the default.
struct DialogItem {
  ItemKind kind;
  std::string_view name;    // the desktop's object name ("lblVersion")
  std::string_view pageId;  // the element's id on the page ("splash-version")
  Twips rect;               // in the frame's coordinates
  std::string_view text;    // kVersionMark stands for the program's version
  Face face;
  Align align = Align::Left;
  std::optional<Rgb> colour = std::nullopt;
};

struct DialogLayout {
  std::string_view name;          // the window's object name
  std::string_view pageId;        // its element on the page
  std::string_view title;         // the window's caption
  std::string_view titlePageId;   // the caption's element on the page ("" for none)
  Twips size;                     // the client area (left and top 0)
  Twips frame;                    // the frame around the items ("Frame1")
  std::string_view framePageId;   // the frame's element on the page
  Face font;                      // the window's own face
  std::span<const DialogItem> items;
};

// Replaced by the program's version in a DialogText.
inline constexpr std::string_view kVersionMark = "@VERSION@";

// What `item` shows: its text, with the version filled in.
std::string DialogText(const DialogItem& item);

// The faces the windows ask for, and what stands in for each where the
// system lacks it (Arial's metric twin first).
struct FaceSubstitutes {
  std::string_view family;
  std::array<std::string_view, 2> substitutes;
};
inline constexpr std::array<FaceSubstitutes, 3> kFaceSubstitutes{{
    {"Arial", {"Liberation Sans", "DejaVu Sans"}},
    {"Verdana", {"DejaVu Sans", "Liberation Sans"}},
    {"MS Sans Serif", {"Liberation Sans", "DejaVu Sans"}},
}};

namespace dialog_detail {

inline constexpr Face kDefault{"MS Sans Serif", 8.25, false};
inline constexpr Face kWarning{"Arial", 12, true};
inline constexpr Face kNotice{"MS Sans Serif", 9.75, true};
inline constexpr Rgb kRed{255, 0, 0};

using enum ItemKind;
using enum Align;

inline constexpr DialogItem kSplashItems[] = {
    {Label, "lblLicenseTo", "splash-licence", {3480, 240, 3495, 255}, "Please read README.txt",
     {"Arial", 9.75, true}, Right},
    {Label, "Label1", "splash-team", {2280, 600, 3255, 375}, "The TUVO Team", {"MS Sans Serif", 18, true}},
    {Label, "Label3", "splash-title", {2280, 1080, 4695, 615}, "TUVO Speller", {"Verdana", 20.25, true}, Left, kRed},
    {Label, "Label2", "splash-simulator", {2280, 1680, 1215, 255}, "Simulator", {"Arial", 11.25, true}},
    // The version label keeps its right edge and has room to the left, so a
    // wider substitute face shows the whole text without measuring it first.
    {Label, "lblVersion", "splash-version", {2280, 1800, 3600 + 3315 - 2280, 285}, "Version: Public Release @VERSION@",
     {"Arial", 12, true}, Right},
    {Label, "lblCopyright", "splash-copyright", {5040, 2160, 1935, 255}, "\u00A9 2024 the TUVO team",
     {"Arial", 8.25, false}, Right},
    {Button, "Command1", "letsgo", {2880, 2280, 1455, 735}, "Lets Go!", {"Verdana", 8.25, true}},
    {Picture, "imgLogo", "splash-logo", {240, 555, 1815, 2625}, "", kDefault},
    {Label, "lblWarning1", "splash-warning1", {120, 3360, 6855, 315}, "This simulator is free: share it with anyone,",
     kWarning, Centre},
    {Label, "lblWarning0", "splash-warning0", {120, 3720, 6855, 315}, "at home, at school or in a classroom,",
     kWarning, Centre},
    {Label, "lblWarning2", "splash-warning2", {120, 4080, 6855, 315}, "as long as nobody pays for it.", kWarning,
     Centre},
};

inline constexpr DialogItem kFarewellItems[] = {
    {Label, "Label1", "farewell-title", {120, 240, 4695, 375}, "TUVO, the talking speller", {"Verdana", 12, true},
     Centre},
    {Label, "Label2", "farewell-made", {120, 600, 4695, 255}, "Written in C++ with Qt, voiced by a speech synthesiser.",
     kDefault, Centre},
    {Label, "Label3", "farewell-credits", {240, 960, 615, 255}, "Credits:", kDefault, Right},
    {Label, "Label4", "farewell-team", {960, 960, 1575, 255}, "the TUVO team", kDefault},
    {Label, "Label5", "farewell-what", {960, 1200, 2415, 255}, "code, pictures and voice", kDefault},
    {Label, "Label6", "farewell-players", {960, 1440, 2415, 255}, "and every player who tried it", kDefault},
    {Label, "Label7", "farewell-words", {120, 1800, 735, 255}, "Words:", kDefault, Right},
    {Label, "Label9", "farewell-count", {960, 1800, 1815, 255}, "142 to spell", kDefault},
    {Label, "Label8", "farewell-levels", {960, 2040, 2175, 255}, "in four levels, A to D", kDefault},
    {Label, "Label10", "farewell-soon", {360, 2520, 3015, 255}, "Come back soon and keep on spelling!", kDefault},
    {Label, "S", "farewell-fun", {120, 2880, 4695, 255}, "TUVO is a simulation made for fun.", kNotice, Centre},
    {Label, "Label11", "farewell-maker", {120, 3120, 4695, 255}, "It is not connected with any toy maker.", kNotice,
     Centre},
    {Picture, "Image1", "farewell-logo", {3480, 960, 1245, 1650}, "", kDefault},
    {Button, "Command1", "letmeout", {1080, 3600, 2535, 495}, "OK let me out now!", kDefault},
};

}  // namespace dialog_detail

// The greeting shown while the toy loads; "Lets Go!" dismisses it. Its
// caption is a blank, which keeps the system from putting the program's
// name there.
inline constexpr DialogLayout kSplashLayout{
    "frmSplash", "splash", " ", "", {0, 0, 7305, 4545}, {120, 0, 7080, 4410}, "splash-frame",
    dialog_detail::kDefault, dialog_detail::kSplashItems};

// The parting window shown after OFF.
inline constexpr DialogLayout kFarewellLayout{
    "Form2", "farewell", "Final Words", "farewell-caption", {0, 0, 5175, 4440}, {120, 120, 4935, 4215},
    "farewell-frame", dialog_detail::kDefault, dialog_detail::kFarewellItems};

}  // namespace tuvo::art
