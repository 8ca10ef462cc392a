/*
 * Checks the table behind the toy's keys: the zone each key covers on the face, a distinct
 * accessible name for every key, face labels, and the keyboard map read both ways, from keyboard
 * name to face key and from face key to its keyboard names.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "toy/toy_keys.h"

namespace tuvo {
namespace {

using Names = std::vector<std::string_view>;

TEST(KeyTableTest, ZonesSitWhereTheFaceDrawsThem) {
  struct Row {
    Key key;
    ZoneBox box;
  };
  // Each ZoneBox is compared whole against ZoneBoxOf.
  const Row rows[] = {
      {Key::Off, {40, 280, 33, 33}},    {Key::Repeaet, {128, 280, 33, 33}}, {Key::On, {312, 280, 33, 33}},
      {Key::A, {40, 312, 33, 25}},      {Key::T, {312, 336, 33, 33}},       {Key::U, {40, 368, 33, 17}},
      {Key::Y, {160, 368, 25, 25}},     {Key::Enter, {312, 368, 33, 25}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(KeyName(row.key)));
    EXPECT_EQ(ZoneBoxOf(row.key), row.box);
  }
}

TEST(KeyTableTest, EveryKeyHasItsOwnAccessibleNameAndAFaceLabel) {
  struct Row {
    Key key;
    std::string_view name;
  };
  // Accessible names need not follow the enum: Repeaet reads "Repeat", Comma "Apostrophe", Hash
  // "Module select".
  const Row rows[] = {
      {Key::Off, "Off"},          {Key::Repeaet, "Repeat"},     {Key::Word, "Mystery word"},
      {Key::Code, "Secret code"}, {Key::Letter, "Letter game"}, {Key::On, "Spell on"},
      {Key::A, "Letter A"},       {Key::Z, "Letter Z"},         {Key::Comma, "Apostrophe"},
      {Key::Hash, "Module select"}, {Key::Enter, "Enter"},
  };
  for (const Row& row : rows) EXPECT_EQ(AccessibleName(row.key), row.name);
  EXPECT_EQ(FaceLabel(Key::Word), "MYSTERY WORD");
  EXPECT_EQ(FaceLabel(Key::Sayit), "SAY IT");
  EXPECT_EQ(FaceLabel(Key::Erase), "ERASE");
  std::set<std::string_view> all;
  for (Key key : AllKeys()) all.insert(AccessibleName(key));
  // The set drops duplicates, so its size matches kKeyCount only if no two keys share a name.
  EXPECT_EQ(all.size(), std::size_t(kKeyCount));
}

TEST(KeyTableTest, KeyboardKeysPressTheirFaceKeys) {
  struct Row {
    std::string_view keyboard;
    std::optional<Key> key;
  };
  // A single letter matches either case, but "f1" does not match F1; F1, F11, 0, #, Space, empty
  // and "AB" press nothing; two names can press one key, as F10 and 9 both press On.
  const Row rows[] = {
      {"A", Key::A},         {"a", Key::A},          {"z", Key::Z},         {"'", Key::Comma},
      {"Backspace", Key::Erase}, {"Return", Key::Enter}, {"Enter", Key::Enter}, {"F1", std::nullopt},
      {"F3", Key::Replay},   {"F10", Key::On},       {"1", Key::Go},        {"4", Key::Clue},
      {"5", Key::Word},      {"9", Key::On},         {"0", std::nullopt},   {"F11", std::nullopt},
      {"f1", std::nullopt},  {"#", std::nullopt},    {"Space", std::nullopt}, {"", std::nullopt},
      {"AB", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.keyboard));
    EXPECT_EQ(KeyOfKeyboard(row.keyboard), row.key);
  }
}

TEST(KeyTableTest, EachFaceKeyListsTheKeyboardKeysThatPressIt) {
  EXPECT_EQ(KeyboardKeysOf(Key::Off), Names{});  // F1 is help; no stray key ends the game
  // Names come in map order, function key before digit.
  EXPECT_EQ(KeyboardKeysOf(Key::Go), (Names{"F2", "1"}));
  EXPECT_EQ(KeyboardKeysOf(Key::On), (Names{"F10", "9"}));
  EXPECT_EQ(KeyboardKeysOf(Key::Q), (Names{"Q"}));
  EXPECT_EQ(KeyboardKeysOf(Key::Enter), (Names{"Return", "Enter"}));
  EXPECT_EQ(KeyboardKeysOf(Key::Hash), Names{});
  // The map and the lookup agree on every row, and list face keys in order.
  int last = 0;
  // last starts at 0, so every key's value must be non-negative and no row may go below the one
  // before it.
  for (const KeyboardKey& entry : KeyboardMap()) {
    SCOPED_TRACE(std::string(entry.name));
    // Each row's name must look up to the row's own key.
    EXPECT_EQ(KeyOfKeyboard(entry.name), entry.key);
    EXPECT_GE(static_cast<int>(entry.key), last);
    last = static_cast<int>(entry.key);
  }
}

}  // namespace
}  // namespace tuvo
