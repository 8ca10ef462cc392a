/*
 * Checks the clip path helpers and the catalogue: each helper gives a backslash path under
 * "sounds\", and the catalogue lists 188 clips, each once and with speech, 142 of them words.
 */
#include <gtest/gtest.h>

#include <set>

#include "toy/voice/clips.h"

namespace tuvo {
namespace {

TEST(Clips, PathsAsTheToyNamesThem) {
  struct Case {
    std::string got;
    std::string want;
  };
  const Case cases[] = {
      {LetterKeyClip('A'), "sounds\\a.wav"},
      {LetterKeyClip('Z'), "sounds\\z.wav"},
      {SpokenLetterClip("P"), "sounds\\P.wav"},
      {ApostropheClip(), "sounds\\'.wav"},
      {ChimeClip(1), "sounds\\on1.wav"},
      {ChimeClip(3), "sounds\\on3.wav"},
      {WordClip("APPLE"), "sounds\\words\\APPLE.wav"},
      {PhraseClip(kTheCorrectSpellingOf), "sounds\\the correct spelling of.wav"},
      {PhraseClip(kIWin), "sounds\\i win.wav"},
      {PhraseClip(kSayIt), "sounds\\say it.wav"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Clips, CatalogueHoldsEveryClipOnce) {
  const auto entries = ClipCatalogue();
  ASSERT_EQ(entries.size(), 188u);
  std::set<std::string> paths;
  int words = 0;
  for (const auto& e : entries) {
    EXPECT_TRUE(paths.insert(e.path).second) << e.path;
    EXPECT_FALSE(e.speech.empty()) << e.path;
    EXPECT_EQ(e.path.rfind("sounds\\", 0), 0u) << e.path;
    // Words are counted by path prefix alone.
    if (e.path.rfind("sounds\\words\\", 0) == 0) ++words;
  }
  EXPECT_EQ(words, 142);
  // The rest: 188 - 142 = 46 clips outside the words folder.
  EXPECT_EQ(entries.size() - words, 46u);
  for (const char* p : {"sounds\\on2.wav", "sounds\\'.wav", "sounds\\perfect score.wav",
                        "sounds\\words\\REFEREE.wav", "sounds\\m.wav"}) {
    EXPECT_TRUE(paths.count(p)) << p;
  }
}

}  // namespace
}  // namespace tuvo
