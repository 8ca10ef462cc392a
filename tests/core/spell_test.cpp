/*
 * Drives the spelling game through clicks. GO draws a level-A word and an intro clip, and ENTER
 * judges the typed answer. A first miss asks again, a second miss spells the word out, and ten
 * words end in a score. Random draws are scripted before each click in the order the toy consumes
 * them. Times are virtual milliseconds taken from the host's timeline, and ToyProbe exposes the
 * round's counters and flags.
 */
#include <gtest/gtest.h>

#include "toy_fixture.h"

namespace tuvo {
namespace {

using Lines = std::vector<std::string>;

class SpellTest : public ToyTest {
 protected:
  // ON, then GO with the first word at list index `index` of level A.
  void StartRound(int index, double introDraw = 0.0) {
    SwitchOn();
    host.ScriptRandom({Pick(index, 36), introDraw});
    host.Click(Key::Go);
  }
  void AnswerRight() {
    // Reads the word from the probe, so the test never depends on the list's contents.
    Type(probe.CurrentWord());
    host.Click(Key::Enter);
  }
  // With nothing typed, each ENTER is an empty answer and is judged wrong.
  void AnswerWrongTwice() {
    host.Click(Key::Enter);
    host.Click(Key::Enter);
  }
};

TEST_F(SpellTest, GoPresentsTheFirstWordWithTheSpellIntro) {
  // Even with this intro draw, the first word is introduced by spell.wav.
  StartRound(2, Pick(2, 3));  // APPLE; the intro draw would pick "next spell" for a later word
  EXPECT_EQ(Transcript(), (Lines{"0.000 show \"\"", "0.000 play sounds\\spell.wav",
                                 "1.000 play sounds\\words\\APPLE.wav"}));
  EXPECT_EQ(probe.CurrentWord(), "APPLE");
  EXPECT_EQ(probe.WordIndex(), 2);
  EXPECT_EQ(probe.AwaitingAnswer(), 1);
  EXPECT_EQ(probe.NewWordStarted(), 1);
  EXPECT_EQ(probe.SecondTry(), 0);
}

TEST_F(SpellTest, RightAnswerIsPraisedAndTheNextWordFollows) {
  StartRound(2);
  host.ClearTimeline();
  // The draws are consumed in this order: praise index 3 of 4 ("that is right"), word index 9 of
  // 36 (FIVE), then intro index 1 of 3 ("now spell").
  host.ScriptRandom({Pick(3, 4), Pick(9, 36), Pick(1, 3)});  // praise 3, FIVE, "now spell"
  AnswerRight();
  const Lines t = Transcript();
  ASSERT_GE(t.size(), 4u);
  // The praise plays at 1.000 s and the next intro 2 s later at 3.000 s. The word follows 1 s
  // after its intro.
  EXPECT_EQ(Lines(t.end() - 4, t.end()), (Lines{"1.000 play sounds\\that is right.wav", "3.000 show \"\"",
                                                 "3.000 play sounds\\now spell.wav",
                                                 "4.000 play sounds\\words\\FIVE.wav"}));
  EXPECT_EQ(ClipTime("sounds\\that is right.wav"), 1000);  // virtual time 1 s after GO's word clip
  EXPECT_EQ(ClipTime("sounds\\now spell.wav"), 3000);
  EXPECT_EQ(ClipTime("sounds\\words\\FIVE.wav"), 4000);
  EXPECT_EQ(probe.RightCount(), 1);
  EXPECT_EQ(probe.WordCount(), 1);
  EXPECT_EQ(probe.CurrentWord(), "FIVE");
  // The answer stays on view through the praise; the screen is blanked with the next word.
  EXPECT_EQ(host.Paints().back(), "");
}

TEST_F(SpellTest, IntrosAfterTheFirstWordFollowTheDraw) {
  const std::pair<double, std::string> cases[] = {
      {Pick(0, 3), "sounds\\spell.wav"}, {Pick(1, 3), "sounds\\now spell.wav"}, {Pick(2, 3), "sounds\\next spell.wav"}};
  // Each case uses a fresh toy so that the earlier rounds' draws and counters cannot carry over.
  for (const auto& [draw, intro] : cases) {
    SCOPED_TRACE(intro);
    LoadedToy fresh;
    SimHost& h = fresh.host;
    Toy& t = fresh.toy;
    h.ScriptRandom({Pick(0, 36), Pick(2, 3)});
    h.Clicks({Key::On, Key::Go});
    // The fresh toy has no fixture probe or Type helper, so its word is typed through a ToyProbe
    // on it.
    for (char c : ToyProbe(t).CurrentWord()) h.Click(LetterKeyOf(c));
    h.ClearTimeline();
    h.ScriptRandom({Pick(0, 4), Pick(0, 36), draw});
    h.Click(Key::Enter);
    // Praise, word draw, intro draw: the intro is the second clip.
    ASSERT_GE(h.Clips().size(), 2u);
    EXPECT_EQ(h.Clips()[1], intro);
  }
}

TEST_F(SpellTest, FirstWrongAnswerAsksAgainWithTheAnswerStillShown) {
  StartRound(2);
  Type("APLE");
  host.ClearTimeline();
  const std::int64_t t0 = host.NowMs();
  host.Click(Key::Enter);
  // The retry prompt plays at 1.000 s and the word repeats 3 s later. Only then is the wrong
  // answer blanked.
  EXPECT_EQ(Transcript(), (Lines{"1.000 play sounds\\wrong try again.wav", "4.000 play sounds\\words\\APPLE.wav",
                                 "4.000 show \"\""}));
  EXPECT_EQ(t0, 1000);
  EXPECT_EQ(probe.SecondTry(), 1);
  EXPECT_EQ(probe.WordCount(), 0);
  EXPECT_EQ(probe.RightCount(), 0);
}

TEST_F(SpellTest, RightOnTheSecondTryCountsAsRight) {
  StartRound(2);
  host.Click(Key::Enter);
  // Praise index 0 is "that is correct", which is the clip the count below expects.
  host.ScriptRandom({Pick(0, 4), Pick(5, 36), 0.0});
  AnswerRight();
  EXPECT_EQ(probe.WordCount(), 1);
  EXPECT_EQ(probe.RightCount(), 1);
  // A right answer on the second try counts as right, and the second-try flag resets.
  EXPECT_EQ(probe.SecondTry(), 0);
  EXPECT_EQ(CountClips("sounds\\that is correct.wav"), 1);
}

TEST_F(SpellTest, SecondWrongAnswerSpellsTheWordOut) {
  StartRound(2);  // APPLE
  host.Click(Key::Enter);
  host.ClearTimeline();
  const std::int64_t t0 = host.NowMs();
  // Word index 13 of 36 is HOW and intro index 0 is spell.wav. The round is unchanged until the
  // spell-out ends.
  host.ScriptRandom({Pick(13, 36), Pick(0, 3)});  // next word HOW
  host.Click(Key::Enter);

  const Lines want = {
      "4.000 record spell A APPLE [,] spelled out",
      "4.000 show \"\"",
      "4.000 play sounds\\that is incorrect.wav",
      "5.300 play sounds\\the correct spelling of.wav",
      "6.800 play sounds\\words\\APPLE.wav",
      "7.800 play sounds\\is.wav",
      "8.300 show \"A\"",
      "8.300 play sounds\\A.wav",
      "8.800 show \"AP\"",
      "8.800 play sounds\\P.wav",
      "9.300 show \"APP\"",
      "9.300 play sounds\\P.wav",
      "9.800 show \"APPL\"",
      "9.800 play sounds\\L.wav",
      "10.300 show \"APPLE\"",
      "10.300 play sounds\\E.wav",
      "11.700 play sounds\\words\\APPLE.wav",
      "13.700 show \"\"",
      "13.700 play sounds\\spell.wav",
      "14.700 play sounds\\words\\HOW.wav",
  };
  EXPECT_EQ(Transcript(), want);
  // 13.700 s minus 4.000 s is 9,700 ms: letters 0.5 s apart plus the pauses around them.
  EXPECT_EQ(ClipTime("sounds\\spell.wav", t0) - t0, 9700);  // 9.7 s of pauses before the next intro
  EXPECT_EQ(probe.WordCount(), 1);
  EXPECT_EQ(probe.RightCount(), 0);
  EXPECT_EQ(probe.CurrentWord(), "HOW");
  EXPECT_EQ(probe.SecondTry(), 0);
}

TEST_F(SpellTest, EnterDuringThePraiseIsJudgedAgainstTheNextWord) {
  StartRound(2);
  Type("APPLE");
  host.ScriptRandom({Pick(0, 4), Pick(9, 36), 0.0});
  host.ClickAt(host.NowSeconds(), Key::Enter);
  // This ENTER is queued behind the praise. It then meets FIVE with an empty display, which is a
  // first wrong try.
  host.ClickAt(host.NowSeconds() + 0.5, Key::Enter);  // clicked while "that is correct" plays
  host.Run();
  EXPECT_EQ(probe.CurrentWord(), "FIVE");
  EXPECT_EQ(probe.SecondTry(), 1);  // an empty answer to FIVE: wrong, first try
  EXPECT_EQ(CountClips("sounds\\wrong try again.wav"), 1);
  EXPECT_EQ(probe.WordCount(), 1);
  EXPECT_EQ(probe.RightCount(), 1);
}

TEST_F(SpellTest, ClicksDuringASequenceWaitAndRunInOrderAfterIt) {
  StartRound(2);
  host.Click(Key::Enter);  // first wrong answer
  host.ClearTimeline();
  const double t0 = host.NowSeconds();
  // ClickAt schedules the clicks in virtual time, and Run plays them out. Both letters wait for
  // the spell-out and then type into the next word's blank answer.
  host.ClickAt(t0, Key::Enter);        // second wrong answer: a 9.7 s spell-out
  host.ClickAt(t0 + 1.0, Key::B);      // clicked during it
  host.ClickAt(t0 + 2.0, Key::Y);
  host.ScriptRandom({Pick(0, 36), 0.0});
  host.Run();
  const Lines clips = host.Clips();
  ASSERT_GE(clips.size(), 2u);
  // Letter clicks play lower-case clip paths, unlike the upper-case letters spoken in the
  // spell-out.
  EXPECT_EQ(clips[clips.size() - 2], "sounds\\b.wav");
  EXPECT_EQ(clips.back(), "sounds\\y.wav");
  EXPECT_EQ(toy.DisplayText(), "BY");  // typed as an answer to the next word
}

TEST_F(SpellTest, GoInTheMiddleOfARoundStartsAgain) {
  StartRound(2);
  AnswerRight();
  host.Click(Key::Enter);
  ASSERT_EQ(probe.RightCount(), 1);
  host.Click(Key::Go);
  EXPECT_EQ(probe.RightCount(), 0);
  EXPECT_EQ(probe.WordCount(), 0);
  EXPECT_EQ(probe.SecondTry(), 0);
  // The second-to-last clip is the fresh round's first intro, followed by its word.
  EXPECT_EQ(host.Clips()[host.Clips().size() - 2], "sounds\\spell.wav");
}

TEST_F(SpellTest, RepeatSpeaksTheWordOnlyWhileOneIsInPlay) {
  SwitchOn();
  // With no word in play, REPEAT plays nothing. After CODE leaves the game, REPEAT is silent
  // again.
  host.Click(Key::Repeaet);
  EXPECT_TRUE(host.Clips().empty());
  host.ScriptRandom({Pick(2, 36), 0.0});
  host.Click(Key::Go);
  host.ClearTimeline();
  host.Click(Key::Repeaet);
  EXPECT_EQ(Transcript(), (Lines{"1.000 play sounds\\words\\APPLE.wav"}));
  host.Click(Key::Code);
  host.ClearTimeline();
  host.Click(Key::Repeaet);
  EXPECT_TRUE(host.Clips().empty());
}

TEST_F(SpellTest, EnterOutsideAWordChangesNothing) {
  // In neither the ON state nor Say It does any word await an answer.
  for (Key mode : {Key::On, Key::Sayit}) {
    LoadedToy fresh;
    SimHost& h = fresh.host;
    Toy& t = fresh.toy;
    h.Click(mode);
    h.ClearTimeline();
    const std::string display = t.DisplayText();
    h.Click(Key::Enter);
    EXPECT_TRUE(h.Timeline().empty()) << KeyName(mode);
    EXPECT_EQ(t.DisplayText(), display);
    EXPECT_EQ(ToyProbe(t).WordCount(), 0);
  }
}

// Plays a whole round: `right` words answered right at once, the rest missed twice.
class RoundTest : public SpellTest, public ::testing::WithParamInterface<int> {};

// GO here has no scripted draws, so the test relies only on the probe's current word, whichever it
// is.
TEST_P(RoundTest, TenWordsEndInTheScore) {
  const int right = GetParam();
  SwitchOn();
  host.Click(Key::Go);
  for (int word = 0; word < 10; ++word) {
    ASSERT_EQ(probe.Mode(), "spell");
    ASSERT_FALSE(probe.CurrentWord().empty()) << "word " << word;
    if (word < right) {
      AnswerRight();
    } else {
      AnswerWrongTwice();
    }
  }
  // The score is always 8 characters, padded between the two counts. For example, 7 gives "+7" + 4
  // spaces + "-3", which is 2 + 4 + 2 = 8.
  const std::string want = right == 10 ? "+10   -0"
                           : right == 0 ? "+0   -10"
                                        : "+" + std::to_string(right) + "    -" + std::to_string(10 - right);
  EXPECT_EQ(toy.ShownText(), want);
  EXPECT_EQ(want.size(), 8u);
  // Ending the round clears the mode, both counters and the current word.
  EXPECT_EQ(probe.Mode(), "");
  EXPECT_EQ(probe.WordCount(), 0);
  EXPECT_EQ(probe.RightCount(), 0);
  EXPECT_TRUE(probe.CurrentWord().empty());
  const std::string clip = right == 10 ? "sounds\\perfect score.wav" : "sounds\\here is your score.wav";
  const std::string other = right == 10 ? "sounds\\here is your score.wav" : "sounds\\perfect score.wav";
  EXPECT_EQ(CountClips(clip), 1);
  EXPECT_EQ(CountClips(other), 0);
  // The score shows four seconds after its clip, with a blank display meanwhile.
  const Lines t = Transcript();
  ASSERT_GE(t.size(), 3u);
  const std::int64_t clipAt = ClipTime(clip);
  // The score is painted 4,000 ms after its clip, and the third-last transcript line is the blank
  // paint before it.
  EXPECT_EQ(host.Timeline().back().atMs - clipAt, 4000);
  EXPECT_EQ(t[t.size() - 3].substr(t[t.size() - 3].find(' ')), " show \"\"");

  // After the report: ENTER, GO and REPEAT do nothing and the score is not repeated.
  host.ClearTimeline();
  // Only the letter key still reacts, and the score text is expected to stay as it was.
  host.Clicks({Key::Enter, Key::Go, Key::Repeaet, Key::A});
  EXPECT_EQ(host.Clips(), (Lines{"sounds\\a.wav"}));
  EXPECT_EQ(toy.ShownText(), want);
}

// The values cover no right answers, a full score (the only one that gets the perfect-score clip)
// and two counts between them.
INSTANTIATE_TEST_SUITE_P(Scores, RoundTest, ::testing::Values(0, 5, 7, 10));

TEST_F(SpellTest, TheScoreTextForEveryCount) {
  struct Case {
    int right;
    const char* shown;
  };
  const Case cases[] = {
      {0, "+0   -10"}, {1, "+1    -9"}, {2, "+2    -8"}, {3, "+3    -7"}, {4, "+4    -6"},  {5, "+5    -5"},
      {6, "+6    -4"}, {7, "+7    -3"}, {8, "+8    -2"}, {9, "+9    -1"}, {10, "+10   -0"},
  };
  for (const Case& c : cases) {
    LoadedToy fresh;
    fresh.host.Click(Key::On);
    // The counters are set through the probe's references, so a single ENTER with no word awaiting
    // produces the score at once.
    fresh.probe.WordCount() = 10;
    fresh.probe.RightCount() = static_cast<std::int16_t>(c.right);
    fresh.host.Click(Key::Enter);  // no word awaits an answer: straight to the score
    EXPECT_EQ(fresh.toy.ShownText(), c.shown) << c.right;
  }
}

}  // namespace
}  // namespace tuvo
