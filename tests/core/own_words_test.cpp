/*
 * Checks how the toy plays a word list given through UseWords and read by ReadWordList from text.
 * [A] to [D] headers set each level's words, and a list without headers gives every level the
 * whole list. The tests cover the spell, Say It and Mystery Word draws on such lists, words with
 * an apostrophe, and a list with no word long enough for Mystery Word. They also cover what a new
 * or refused list does while the toy is on, off or closed. Read turns the text into a Vocabulary
 * and fails the test on any problem the reader reports.
 */
#include <gtest/gtest.h>

#include "toy/word_list_file.h"
#include "toy_fixture.h"

namespace tuvo {
namespace {

using Lines = std::vector<std::string>;

// Levels of 1, 2, 3 and 4 words.
constexpr const char* kLadder =
    "[A]\nOWL\n"
    "[B]\nBADGER\nBEAVER\n"
    "[C]\nCAMEL\nCOBRA\nCOYOTE\n"
    "[D]\nDINGO\nDONKEY\nDORMOUSE\nDUCK\n";

Vocabulary Read(std::string_view text) {
  WordListReading reading = ReadWordList(text, "test.txt");
  // Any problem reported by the reader fails the test; a list that yields no words falls back to
  // an empty Vocabulary.
  EXPECT_EQ(reading.problems, Lines{});
  return reading.words.value_or(Vocabulary());
}

class OwnWordsTest : public ToyTest {
 protected:
  void Use(std::string_view text) { toy.UseWords(Read(text)); }
};

TEST_F(OwnWordsTest, SpellDrawsWithinTheChosenLevelOfAnySize) {
  struct Case {
    Key level;
    double r;
    int index;
    std::string word;
  };
  // kLadder's words sit at indices 0 to 9 across the levels. The cases fit index = the level's
  // first index + r × the level's size, rounded down; for example, D with 0.74 gives 6 + 2 = 8,
  // DORMOUSE.
  const Case cases[] = {
      {Key::A, 0.0, 0, "OWL"},          {Key::A, 0.999999, 0, "OWL"},
      {Key::B, 0.0, 1, "BADGER"},       {Key::B, 0.49, 1, "BADGER"},
      {Key::B, 0.5, 2, "BEAVER"},       {Key::B, 0.999999, 2, "BEAVER"},
      {Key::C, 0.34, 4, "COBRA"},       {Key::C, 0.999999, 5, "COYOTE"},
      {Key::D, 0.0, 6, "DINGO"},        {Key::D, 0.74, 8, "DORMOUSE"},
      {Key::D, 0.999999, 9, "DUCK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(KeyName(c.level)) + " r=" + std::to_string(c.r));
    LoadedToy fresh;
    fresh.toy.UseWords(Read(kLadder));
    fresh.host.Clicks({Key::On, c.level});
    fresh.host.ClearTimeline();
    fresh.host.ScriptRandom({c.r, 0.0});
    fresh.host.Click(Key::Go);
    EXPECT_EQ(fresh.probe.WordIndex(), c.index);
    EXPECT_EQ(fresh.probe.CurrentWord(), c.word);
    // GO plays the spell intro, then the drawn word's own clip.
    EXPECT_EQ(fresh.host.Clips(), (Lines{"sounds\\spell.wav", "sounds\\words\\" + c.word + ".wav"}));
  }
}

// A family's list of ten, as written with no headers: whatever level the
// child picks, a round draws from all ten words.
TEST_F(OwnWordsTest, AListWithoutHeadersGivesEveryLevelAllItsWords) {
  const Key levels[] = {Key::A, Key::B, Key::C, Key::D};
  for (Key level : levels) {
    SCOPED_TRACE(KeyName(level));
    LoadedToy fresh;
    fresh.toy.UseWords(Read("ant\nbee\ncat\ndog\neel\nfox\ngnu\nhen\nibis\njay\n"));
    fresh.host.Clicks({Key::On, level});
    std::vector<std::string> drawn;
    for (int i = 0; i < 10; ++i) {
      // Pick(i, 10) lands inside the i-th tenth, so the ten GOs walk the list in order at every
      // level, and the words come back upper-case.
      fresh.host.ScriptRandom({Pick(i, 10), 0.0});
      fresh.host.Click(Key::Go);
      drawn.push_back(fresh.probe.CurrentWord());
    }
    EXPECT_EQ(drawn, (Lines{"ANT", "BEE", "CAT", "DOG", "EEL", "FOX", "GNU", "HEN", "IBIS", "JAY"}));
  }
}

TEST_F(OwnWordsTest, SayItShowsAndSpeaksWordsOfTheLevelThenSpells) {
  Use(kLadder);
  SwitchOn();
  host.Clicks({Key::Sayit, Key::B});
  // Level B holds two words, so 0.0 and 0.3 pick BADGER, while 0.9 and 0.7 pick BEAVER.
  host.ScriptRandom({0.0, 0.9, 0.3, 0.7});
  host.Click(Key::Go);
  // Ten words of level B, then the spell round's first word, also of level B.
  const Lines expected = {"BADGER", "BEAVER", "BADGER", "BEAVER"};
  Lines words;
  for (const std::string& clip : host.Clips()) {
    if (clip.rfind("sounds\\words\\", 0) == 0) words.push_back(clip.substr(13, clip.size() - 17));
  }
  // That is ten Say It words plus the spell round's first word.
  ASSERT_EQ(words.size(), 11u);
  EXPECT_EQ(Lines(words.begin(), words.begin() + 4), expected);
  for (const std::string& w : words) EXPECT_TRUE(w == "BADGER" || w == "BEAVER") << w;
  EXPECT_EQ(probe.Mode(), "spell");
}

TEST_F(OwnWordsTest, ARoundOnAOneWordLevelEndsInThePerfectScore) {
  Use(kLadder);
  SwitchOn();
  host.Click(Key::Go);
  // Level A holds only OWL, so every draw of the round gives it.
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(probe.CurrentWord(), "OWL");
    Type("OWL");
    host.Click(Key::Enter);
  }
  // Ten right and none wrong.
  EXPECT_EQ(toy.ShownText(), "+10   -0");
  EXPECT_EQ(CountClips("sounds\\perfect score.wav"), 1);
}

TEST_F(OwnWordsTest, MysteryWordScalesItsDrawToTheListAndSkipsShortWords) {
  // Nine words: index = 8 x r rounded, halves to even.
  constexpr const char* kNine = "cat\nzebra\nox\nhippo\nyak\nlemur\nemu\ngnu\nwalrus\n";
  struct Case {
    std::vector<double> draws;
    std::string word;
  };
  const Case cases[] = {
      {{1 / 8.0}, "ZEBRA"},
      {{0.5 / 8, 1 / 8.0}, "ZEBRA"},   // 0.5 rounds to 0: CAT, too short, so another draw
      {{2.5 / 8, 5 / 8.0}, "LEMUR"},   // 2.5 rounds to 2: OX
      {{7.4 / 8, 3 / 8.0}, "HIPPO"},   // GNU
      {{7.5 / 8}, "WALRUS"},           // 7.5 rounds to 8, the last index
      {{0.9999999}, "WALRUS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word + " after " + std::to_string(c.draws.size()) + " draws");
    LoadedToy fresh;
    fresh.toy.UseWords(Read(kNine));
    fresh.host.Click(Key::On);
    fresh.host.ScriptRandom(c.draws);
    fresh.host.Click(Key::Word);
    EXPECT_EQ(fresh.probe.CurrentWord(), c.word);
    // The board has one underscore per character of the word.
    EXPECT_EQ(fresh.toy.DisplayText(), std::string(c.word.size(), '_'));
  }
}

TEST_F(OwnWordsTest, AnApostropheShowsOnTheBoardFromTheStart) {
  Use("can't\ncouldn't\nwon't\nisn't\n");  // only COULDN'T has five letters
  SwitchOn();
  host.Click(Key::Word);
  EXPECT_EQ(probe.CurrentWord(), "COULDN'T");
  // The apostrophe is shown from the start and is not a letter to guess, so typing the seven
  // letters wins.
  EXPECT_EQ(toy.ShownText(), "______'_");
  Type("COULDNT");
  EXPECT_EQ(toy.ShownText(), "COULDN'T");
  EXPECT_EQ(CountClips("sounds\\you win.wav"), 1);
  EXPECT_EQ(probe.Mode(), "");
}

TEST_F(OwnWordsTest, SpellingOutAWordWithAnApostropheSpeaksIt) {
  Use("[A]\ncan't\n[B]\nbee\n[C]\ncow\n[D]\ndog\n");
  SwitchOn();
  host.Click(Key::Go);
  // Two empty answers make the toy spell the word out, apostrophe clip included.
  host.Clicks({Key::Enter, Key::Enter});
  const Lines clips = host.Clips();
  const auto from = std::find(clips.begin(), clips.end(), "sounds\\is.wav");
  ASSERT_NE(from, clips.end());
  EXPECT_EQ(Lines(from + 1, from + 6),
            (Lines{"sounds\\C.wav", "sounds\\A.wav", "sounds\\N.wav", "sounds\\'.wav", "sounds\\T.wav"}));
}

TEST_F(OwnWordsTest, WordWithNoLongWordInTheListBeepsAndChangesNothing) {
  Use("cat\ndog\nfish\nbird\n");
  SwitchOn();
  host.Click(Key::Go);
  const std::string word = probe.CurrentWord();
  const std::int16_t chime = probe.ChimeIndex();
  host.ClearTimeline();
  host.Click(Key::Word);
  // There is only an alert, at 1.0 s: the mode, word and chime index stay as GO left them.
  EXPECT_EQ(Transcript(), Lines{"1.000 alert"});
  EXPECT_EQ(probe.Mode(), "spell");
  EXPECT_EQ(probe.CurrentWord(), word);
  EXPECT_EQ(probe.ChimeIndex(), chime);
  EXPECT_EQ(toy.DisplayText(), "");
}

TEST_F(OwnWordsTest, ANewListWhileOnEndsTheGameAsAFreshOnDoes) {
  SwitchOn();
  host.Clicks({Key::C, Key::Go});
  ASSERT_FALSE(probe.CurrentWord().empty());
  host.ClearTimeline();
  Use(kLadder);
  // The new list acts as ON does: the next chime and the prompt for level C, with the word in play
  // dropped.
  EXPECT_EQ(Transcript(), (Lines{"1.000 play sounds\\on3.wav", "1.000 show \"SPELL  C\""}));
  EXPECT_EQ(probe.Mode(), "spell");
  EXPECT_EQ(probe.CurrentWord(), "");
  EXPECT_EQ(probe.AwaitingAnswer(), 0);
  EXPECT_EQ(probe.Level(), "C");
  host.ScriptRandom({0.0, 0.0});
  host.Click(Key::Go);
  // This is level C's first word in the new list.
  EXPECT_EQ(probe.CurrentWord(), "CAMEL");
}

TEST_F(OwnWordsTest, ANewListWhileOffLeavesTheToyOff) {
  Use(kLadder);
  EXPECT_TRUE(host.Timeline().empty());
  EXPECT_EQ(probe.SwitchedOn(), 0);
  EXPECT_EQ(probe.Mode(), "");
  SwitchOn();
  host.ScriptRandom({0.0, 0.0});
  host.Click(Key::Go);
  // GO draws from the list taken while the toy was off.
  EXPECT_EQ(probe.CurrentWord(), "OWL");
}

TEST_F(OwnWordsTest, ARefusedListBeepsAndChangesNothing) {
  SwitchOn();
  host.Click(Key::Sayit);
  host.ClearTimeline();
  toy.RefuseWords();
  // A refused list only sounds an alert; the mode, the display and the word list keep their
  // values.
  EXPECT_EQ(Transcript(), Lines{"0.000 alert"});
  EXPECT_EQ(probe.Mode(), "sayit");
  EXPECT_EQ(toy.DisplayText(), "SAY IT A");
  EXPECT_EQ(probe.WordList(), Vocabulary());
}

TEST_F(OwnWordsTest, AfterOffANewListIsIgnored) {
  host.Click(Key::Off);
  host.ClearTimeline();
  toy.UseWords(Read(kLadder));
  toy.RefuseWords();
  // After OFF, neither a new list nor a refusal reaches the host.
  EXPECT_TRUE(host.Timeline().empty());
}

}  // namespace
}  // namespace tuvo
