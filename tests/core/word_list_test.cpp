/*
 * Pins the built-in word list: 145 capital-letter entries of 3 to 8 letters with exactly three
 * repeated words. It then checks the built-in Vocabulary's four level stretches of 36 and the
 * state a freshly loaded Toy reports through ToyProbe.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "toy/toy.h"
#include "toy/word_list.h"
#include "sim_host.h"
#include "toy_probe.h"

namespace tuvo {
namespace {

TEST(WordList, ShapeOfTheList) {
  const auto& words = Words();
  ASSERT_EQ(words.size(), 145u);
  EXPECT_EQ(words.front(), "ABOUT");
  EXPECT_EQ(words[35], "YELLOW");
  EXPECT_EQ(words[36], "BIRTHDAY");
  // Indices 0, 36, 72 and 108 open the four levels. Index 144 lies past level D's stretch, which
  // ends at 143.
  EXPECT_EQ(words[72], "AGAIN");
  EXPECT_EQ(words[107], "WATCH");
  EXPECT_EQ(words[108], "ALTHOUGH");
  EXPECT_EQ(words[143], "ROUGH");
  EXPECT_EQ(words[144], "YOUNG");

  std::set<std::string_view> distinct;
  for (std::string_view w : words) {
    EXPECT_GE(w.size(), 3u) << w;
    EXPECT_LE(w.size(), 8u) << w;
    for (char c : w) EXPECT_TRUE(c >= 'A' && c <= 'Z') << w;
    distinct.insert(w);
  }
  // 145 entries less the three repeats leaves 142 distinct words.
  EXPECT_EQ(distinct.size(), 142u);

  // The three repeats, and nothing else repeats.
  EXPECT_EQ(words[142], words[137]);
  EXPECT_EQ(words[143], words[138]);
  EXPECT_EQ(words[144], words[116]);
  std::map<std::string_view, int> counts;
  for (std::string_view w : words) ++counts[w];
  for (const auto& [w, n] : counts) {
    const bool repeated = w == "REFEREE" || w == "ROUGH" || w == "YOUNG";
    EXPECT_EQ(n, repeated ? 2 : 1) << w;
  }
}

TEST(WordList, TheBuiltInLevels) {
  const Vocabulary builtIn;
  using Stretch = Vocabulary::Stretch;
  EXPECT_EQ(builtIn.Size(), 145);
  EXPECT_EQ(builtIn.Level("A"), (Stretch{0, 36}));
  EXPECT_EQ(builtIn.Level("B"), (Stretch{36, 36}));
  EXPECT_EQ(builtIn.Level("C"), (Stretch{72, 36}));
  EXPECT_EQ(builtIn.Level("D"), (Stretch{108, 36}));
  // An empty, unknown or lower-case level name gets level A's stretch.
  EXPECT_EQ(builtIn.Level(""), (Stretch{0, 36}));
  EXPECT_EQ(builtIn.Level("E"), (Stretch{0, 36}));
  EXPECT_EQ(builtIn.Level("d"), (Stretch{0, 36}));
  EXPECT_TRUE(builtIn.HasMysteryWord());
}

TEST(ToyLoad, LoadValues) {
  SimHost host;
  Toy toy(host);
  toy.Load();
  const ToyProbe probe(toy);
  EXPECT_EQ(probe.SwitchedOn(), 0);
  EXPECT_EQ(probe.ChimeIndex(), 1);
  EXPECT_EQ(probe.AwaitingAnswer(), 0);
  EXPECT_EQ(probe.Level(), "A");
  EXPECT_EQ(probe.Mode(), "");
  EXPECT_EQ(probe.CurrentWord(), "");
  EXPECT_EQ(toy.DisplayText(), "");
  EXPECT_EQ(probe.LoopIndex(), 0);
  EXPECT_EQ(probe.SayItRunning(), 0);
  // The loaded toy's list must match Words() entry by entry.
  for (int i = 0; i < kWordListSize; ++i) EXPECT_EQ(probe.WordList().At(i), Words()[i]);
  EXPECT_TRUE(host.Timeline().empty());
}

}  // namespace
}  // namespace tuvo
