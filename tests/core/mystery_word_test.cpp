/*
 * Checks the Mystery Word game. WORD draws a hidden word by rounding 144 × r, half to even, and
 * draws again until the word has five or more letters. A right guess uncovers every place of its
 * letter and chimes, while a wrong or repeated guess costs one of seven chances, and each CLUE
 * uncovers a letter for two chances. The tests also cover how a game ends in a win or a loss and
 * what WORD and CLUE do outside a game. MysteryWordTest adds a helper that turns an index into a
 * draw and one that starts a game hiding LITTLE.
 */
#include <gtest/gtest.h>

#include "toy_fixture.h"

namespace tuvo {
namespace {

using Lines = std::vector<std::string>;

// kHow and index 9 are drawn before LITTLE in WordHidesAWordOfFiveOrMoreLetters, and both are
// rejected.
constexpr int kLittle = 47;
constexpr int kHow = 13;

class MysteryWordTest : public ToyTest {
 protected:
  // The random number that makes 144 x r round to `index`.
  static double At(int index) { return index / 144.0; }

  // ON, then WORD hiding LITTLE; the timeline starts after it.
  void StartLittle() {
    SwitchOn();
    host.ScriptRandom({At(kLittle)});
    host.Click(Key::Word);
    // Clearing here makes later transcripts start at the first key of the game.
    host.ClearTimeline();
  }
  void Guess(char letter) { host.Click(LetterKeyOf(letter)); }
};

TEST_F(MysteryWordTest, WordHidesAWordOfFiveOrMoreLetters) {
  SwitchOn();
  // The first two draws fall on words shorter than five letters and are drawn again; only the
  // third is kept.
  host.ScriptRandom({At(kHow), At(9) /* FIVE */, At(kLittle)});
  host.Click(Key::Word);
  EXPECT_EQ(probe.CurrentWord(), "LITTLE");
  EXPECT_EQ(toy.ShownText(), "______");
  EXPECT_EQ(probe.Mode(), "word");
  EXPECT_EQ(probe.ChancesLeft(), 7);
  EXPECT_EQ(probe.CluesUsed(), 0);
  // The board is cleared at once, then the chime and the blank board come 0.1 s later.
  EXPECT_EQ(Transcript(), (Lines{"0.000 show \"\"", "0.100 play sounds\\on3.wav", "0.100 show \"______\""}));
}

TEST_F(MysteryWordTest, TheDrawRoundsHalvesToEven) {
  struct Case {
    double r;
    std::string word;
  };
  // 144 x r: 0.5 rounds to 0, 1.5 to 2, 143.5 to 144, 2.5 to 2.
  const Case cases[] = {{0.5 / 144, "ABOUT"}, {1.5 / 144, "APPLE"}, {2.5 / 144, "APPLE"},
                        {143.5 / 144, "YOUNG"}, {0.9999999, "YOUNG"}};
  for (const Case& c : cases) {
    LoadedToy fresh;
    SimHost& h = fresh.host;
    Toy& t = fresh.toy;
    h.Click(Key::On);
    h.ScriptRandom({c.r});
    h.Click(Key::Word);
    EXPECT_EQ(ToyProbe(t).CurrentWord(), c.word) << c.r;
  }
}

TEST_F(MysteryWordTest, ARightGuessUncoversEveryPlaceWithOneChime) {
  StartLittle();
  Guess('T');
  // T's clip plays at 0.1 s, and 0.7 s later the board shows both Ts with the one chime; the clock
  // then runs on to 1.8 s.
  EXPECT_EQ(Transcript(), (Lines{"0.100 play sounds\\t.wav", "0.800 show \"__TT__\"", "0.800 play sounds\\on2.wav"}));
  EXPECT_EQ(host.NowMs(), 1800);
  EXPECT_EQ(probe.ChancesLeft(), 7);
  EXPECT_EQ(probe.ChimeIndex(), 2);

  host.ClearTimeline();
  Guess('T');  // already uncovered: a wrong guess, no chime
  EXPECT_EQ(Transcript(), (Lines{"1.800 play sounds\\t.wav", "2.500 show \"__TT__\""}));
  EXPECT_EQ(probe.ChancesLeft(), 6);
  // A wrong guess resets the chime cycle to 0.
  EXPECT_EQ(probe.ChimeIndex(), 0);
}

TEST_F(MysteryWordTest, TheNextChimeDependsOnTheLastGuess) {
  struct Case {
    char guess;
    std::string chime;
  };
  // After a right T the chime index is 2 and CODE plays on3; after a wrong Z it is 0 and CODE
  // plays on1.
  const Case cases[] = {{'T', "sounds\\on3.wav"}, {'Z', "sounds\\on1.wav"}};
  for (const Case& c : cases) {
    LoadedToy fresh;
    SimHost& h = fresh.host;
    h.Click(Key::On);
    h.ScriptRandom({At(kLittle)});
    h.Click(Key::Word);
    h.Click(LetterKeyOf(c.guess));
    h.Click(Key::Code);
    EXPECT_EQ(h.Clips().back(), c.chime) << c.guess;
  }
}

TEST_F(MysteryWordTest, SevenWrongGuessesLose) {
  StartLittle();
  // None of these seven letters is in LITTLE, so each one costs a chance.
  for (char c : std::string("ABCDFGH")) Guess(c);
  EXPECT_EQ(toy.ShownText(), "LITTLE");
  // On a loss the toy reveals the word and plays its own win clip.
  EXPECT_EQ(host.Clips().back(), "sounds\\i win.wav");
  EXPECT_EQ(probe.Mode(), "");
  EXPECT_EQ(probe.ChancesLeft(), 0);
  EXPECT_TRUE(probe.CurrentWord().empty());
  // After the end, letters only speak and CLUE does nothing.
  host.ClearTimeline();
  host.Clicks({Key::L, Key::Clue});
  EXPECT_EQ(host.Clips(), (Lines{"sounds\\l.wav"}));
  EXPECT_EQ(toy.ShownText(), "LITTLE");
}

TEST_F(MysteryWordTest, UncoveringTheLastLetterWins) {
  StartLittle();
  for (char c : std::string("LIT")) Guess(c);
  host.ClearTimeline();
  // The times below are measured from just before the final guess.
  const std::int64_t t0 = host.NowMs();
  Guess('E');
  EXPECT_EQ(toy.ShownText(), "LITTLE");
  const Lines t = Transcript();
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[3].substr(t[3].find(' ') + 1), "record mystery LITTLE [L,I,T,E] won");
  // The closing chime comes 0.7 s after E, the win clip 1 s later, and the clock ends 1 s after
  // that.
  EXPECT_EQ(ClipTime("sounds\\on2.wav", t0) - t0, 700);
  EXPECT_EQ(ClipTime("sounds\\you win.wav", t0) - t0, 1700);
  EXPECT_EQ(host.NowMs() - t0, 2700);
  EXPECT_EQ(probe.Mode(), "");
  EXPECT_TRUE(probe.CurrentWord().empty());
}

TEST_F(MysteryWordTest, EachOfThreeCluesUncoversOneLetterForTwoChances) {
  StartLittle();
  host.ScriptRandom({Pick('Z' - 'A', 26), Pick('T' - 'A', 26)});  // Z is not in the word: drawn again
  host.Click(Key::Clue);
  EXPECT_EQ(Transcript(), (Lines{"0.100 show \"__TT__\"", "0.100 play sounds\\T.wav", "0.800 play sounds\\on1.wav"}));
  // One clue costs two chances: 7 becomes 5.
  EXPECT_EQ(probe.ChancesLeft(), 5);
  EXPECT_EQ(probe.CluesUsed(), 1);
  EXPECT_EQ(probe.ClueLetter(), "T");
  EXPECT_EQ(probe.ClueFound(), 1);

  host.ScriptRandom({Pick('L' - 'A', 26), Pick('I' - 'A', 26)});
  host.Clicks({Key::Clue, Key::Clue});
  EXPECT_EQ(toy.ShownText(), "LITTL_");
  // Three clues cost six chances and leave one, so the game goes on until that chance is spent.
  EXPECT_EQ(probe.ChancesLeft(), 1);
  EXPECT_EQ(probe.Mode(), "word");

  host.ClearTimeline();
  Guess('Q');  // the last chance
  EXPECT_EQ(toy.ShownText(), "LITTLE");
  EXPECT_EQ(host.Clips().back(), "sounds\\i win.wav");
  EXPECT_EQ(probe.Mode(), "");
}

TEST_F(MysteryWordTest, TheFourthClueGivesTheWordAway) {
  SwitchOn();
  host.ScriptRandom({At(36) /* BIRTHDAY */});
  host.Click(Key::Word);
  host.ScriptRandom({Pick('B' - 'A', 26), Pick('I' - 'A', 26), Pick('R' - 'A', 26)});
  host.Clicks({Key::Clue, Key::Clue, Key::Clue});
  // BIRTHDAY has eight letters, so three clues leave it unfinished with one chance.
  EXPECT_EQ(toy.ShownText(), "BIR_____");
  EXPECT_EQ(probe.ChancesLeft(), 1);
  host.ClearTimeline();
  host.Click(Key::Clue);
  EXPECT_EQ(host.Paints(), (Lines{"BIRTHDAY"}));
  EXPECT_EQ(host.Clips(), (Lines{"sounds\\i win.wav"}));  // no letter spoken, no pause
  EXPECT_EQ(toy.ShownText(), "BIRTHDAY");
  // The fourth clue counts as used even though it gives the word away, and it takes the last
  // chance.
  EXPECT_EQ(probe.CluesUsed(), 4);
  EXPECT_EQ(probe.ChancesLeft(), 0);
  EXPECT_EQ(probe.Mode(), "");
}

TEST_F(MysteryWordTest, AClueThatEndsTheGameIsTheToysWin) {
  struct Case {
    std::string name;
    std::string wrongGuesses;
    std::vector<char> clues;
  };
  const Case cases[] = {
      {"third clue after a wrong guess", "Z", {'L', 'I', 'T'}},
      {"clue uncovers the last letters", "", {'L', 'I', 'T', 'E'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedToy fresh;
    SimHost& h = fresh.host;
    Toy& t = fresh.toy;
    h.Click(Key::On);
    h.ScriptRandom({At(kLittle)});
    h.Click(Key::Word);
    for (char g : c.wrongGuesses) h.Click(LetterKeyOf(g));
    if (c.wrongGuesses.empty()) {
      // Uncover L, I, T by guesses, then let the clue find E.
      for (char g : std::string("LIT")) h.Click(LetterKeyOf(g));
      h.ScriptRandom({Pick('E' - 'A', 26)});
      h.Click(Key::Clue);
    } else {
      for (char clue : c.clues) {
        h.ScriptRandom({Pick(clue - 'A', 26)});
        h.Click(Key::Clue);
      }
    }
    const auto clips = h.Clips();
    EXPECT_EQ(clips.back(), "sounds\\i win.wav");
    EXPECT_EQ(clips[clips.size() - 2].substr(0, 9), "sounds\\on");  // the chime, cut off
    EXPECT_EQ(t.ShownText(), "LITTLE");
    EXPECT_EQ(ToyProbe(t).Mode(), "");
    EXPECT_EQ(ToyProbe(t).ChancesLeft(), 0);
  }
}

TEST_F(MysteryWordTest, WordStartsAfreshAndClueNeedsAGame) {
  SwitchOn();
  host.Click(Key::Clue);  // no game: nothing
  EXPECT_TRUE(host.Timeline().empty());
  host.ScriptRandom({At(kLittle)});
  host.Click(Key::Word);
  host.Click(Key::Z);
  host.ScriptRandom({Pick('T' - 'A', 26)});
  host.Click(Key::Clue);
  // Seven chances, less 1 for Z and 2 for the clue, leave 4.
  ASSERT_EQ(probe.ChancesLeft(), 4);
  host.ScriptRandom({At(36)});
  // A second WORD in mid-game draws a new word and resets the chances and clues.
  host.Click(Key::Word);
  EXPECT_EQ(probe.CurrentWord(), "BIRTHDAY");
  EXPECT_EQ(toy.ShownText(), "________");
  EXPECT_EQ(probe.ChancesLeft(), 7);
  EXPECT_EQ(probe.CluesUsed(), 0);
}

}  // namespace
}  // namespace tuvo
