/*
 * Checks the toy's secret code: ENTER swaps each letter on the display for its partner in a fixed
 * pairing of the 26 letters, and a second ENTER swaps it back. The tests also cover the
 * alternating chimes, an empty display, LETTER's random letter, and how LETTER ends a Mystery Word
 * game. Each test starts from the ToyTest fixture and reads the host's virtual-time timeline back
 * as a transcript.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "toy_fixture.h"

namespace tuvo {
namespace {

using Lines = std::vector<std::string>;

class SecretCodeTest : public ToyTest {
 protected:
  // Clears the timeline after CODE so that transcripts hold only what the test's own clicks
  // produce.
  void StartCode() {
    SwitchOn();
    host.Click(Key::Code);
    host.ClearTimeline();
  }
};

TEST_F(SecretCodeTest, TheCodePairsEveryLetterWithAnother) {
  StartCode();
  std::string coded;
  // The four chunks cover A to Z exactly once. ERASE before each chunk drops the previous chunk's
  // text, so each code is checked alone.
  for (const std::string plain : {"ABCDEFGH", "IJKLMNOP", "QRSTUVWX", "YZ"}) {
    host.Click(Key::Erase);
    Type(plain);
    host.Click(Key::Enter);
    const std::string code = toy.ShownText();
    ASSERT_EQ(code.size(), plain.size());
    // No letter may be its own code.
    for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_NE(code[i], plain[i]) << plain[i];
    host.Click(Key::Enter);
    EXPECT_EQ(toy.ShownText(), plain);  // coding twice gives the text back
    coded += code;
  }
  // Every letter is some letter's code: the pairing is one to one.
  std::sort(coded.begin(), coded.end());
  EXPECT_EQ(coded, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

TEST_F(SecretCodeTest, EnterShowsTheCodeAtOnceAndChimes) {
  StartCode();
  Type("IT'S");
  host.ClearTimeline();
  // The first ENTER paints the code and plays on1. The second paints "IT'S" again and plays on2,
  // so the chimes alternate.
  host.Clicks({Key::Enter, Key::Enter});
  const Lines t = Transcript();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[1], "0.000 play sounds\\on1.wav");
  EXPECT_EQ(t[3], "0.000 play sounds\\on2.wav");
  EXPECT_EQ(t[2], "0.000 show \"IT'S\"");
  EXPECT_EQ(toy.DisplayText()[2], '\'');
  EXPECT_EQ(t[0].substr(0, 11), "0.000 show ");
  // "0.000 show \"" is 12 characters, so index 14 is the coded text's third character, the same
  // place as the apostrophe in "IT'S".
  EXPECT_EQ(t[0][14], '\'');  // the apostrophe keeps its place
}

TEST_F(SecretCodeTest, EnterOnAnEmptyDisplayOnlyChimes) {
  StartCode();
  // An empty display is still repainted and chimed, with nothing to code.
  host.Click(Key::Enter);
  EXPECT_EQ(Transcript(), (Lines{"0.000 show \"\"", "0.000 play sounds\\on1.wav"}));
  EXPECT_EQ(toy.DisplayText(), "");
}

TEST_F(SecretCodeTest, LettersTypedAfterTheCodeAreCodedWithTheRest) {
  StartCode();
  Type("AB");
  host.Click(Key::Enter);
  const std::string code = toy.DisplayText();
  // C is typed after the code, so the display now mixes two coded letters with a plain C.
  Type("C");
  host.Click(Key::Enter);
  // The first two turn back into plain letters, the C into its code.
  ASSERT_EQ(toy.DisplayText().size(), 3u);
  EXPECT_EQ(toy.DisplayText().substr(0, 2), "AB");
  EXPECT_NE(toy.DisplayText()[2], 'C');
  EXPECT_NE(code, "AB");
}

TEST_F(SecretCodeTest, LetterShowsAndSpeaksARandomLetterThenCode) {
  SwitchOn();
  // Pick(6, 26) is 6.5 / 26 = 0.25, and 26 x 0.25 = 6.5 truncates to 6, the letter G.
  host.ScriptRandom({Pick('G' - 'A', 26)});
  host.Click(Key::Letter);
  EXPECT_EQ(Transcript(), (Lines{"0.000 play sounds\\G.wav", "0.000 show \"G\""}));
  EXPECT_EQ(probe.Mode(), "code");
  // The chime index stays at the 2 that ON left, because LETTER plays no chime.
  EXPECT_EQ(probe.ChimeIndex(), 2);  // no chime

  host.ScriptRandom({Pick('K' - 'A', 26)});
  host.Click(Key::Letter);  // replaces, does not append
  EXPECT_EQ(toy.DisplayText(), "K");
  host.Click(Key::B);
  EXPECT_EQ(toy.DisplayText(), "KB");
  host.Click(Key::Enter);
  EXPECT_NE(toy.DisplayText()[0], 'K');
  EXPECT_NE(toy.DisplayText()[1], 'B');
  host.Click(Key::Erase);
  EXPECT_EQ(toy.ShownText(), "");
}

TEST_F(SecretCodeTest, LetterEndsAMysteryWordGame) {
  SwitchOn();
  // The second draw, Pick(0, 26), makes LETTER choose A after WORD has started a game.
  host.ScriptRandom({47.0 / 144, Pick(0, 26)});
  host.Clicks({Key::Word, Key::Letter});
  EXPECT_EQ(toy.DisplayText(), "A");
  host.Click(Key::L);  // typed, not guessed
  EXPECT_EQ(toy.DisplayText(), "AL");
  // The chance count is unchanged, so the L was not taken as a guess, and CLUE afterwards produces
  // nothing.
  EXPECT_EQ(probe.ChancesLeft(), 7);
  host.ClearTimeline();
  host.Click(Key::Clue);
  EXPECT_TRUE(host.Timeline().empty());
}

}  // namespace
}  // namespace tuvo
