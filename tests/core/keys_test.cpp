/*
 * Checks each key's effect on the toy: which keys do nothing while it is off, the prompt and chime
 * cycle ON brings, choosing a level, typing up to eight characters, ERASE, the mode keys and OFF.
 * Snapshot and Take record every value a key could change, so comparing two Snapshots with
 * EXPECT_EQ shows whether a key had any effect. Most tests use the fixture's toy, host and probe.
 * The table-driven tests build a fresh LoadedToy for each case, so one case's level or mode cannot
 * carry into the next.
 */
#include <gtest/gtest.h>

#include "toy_fixture.h"

namespace tuvo {
namespace {

using Lines = std::vector<std::string>;

// A snapshot of what a key could change, to show that it changed nothing.
struct Snapshot {
  std::string display, shown, mode, level, word, clip;
  // These are counters and flags read through ToyProbe; the defaulted operator== compares all
  // fifteen fields, so one EXPECT_EQ covers them together.
  std::int16_t on, chime, awaiting, wordCount, rightCount, chances, clues, sayIt, newWord;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(Toy& toy) {
  // A ToyProbe is built on each call, so each Snapshot reads the toy's state at that moment.
  const ToyProbe t(toy);
  return {toy.DisplayText(), toy.ShownText(), t.Mode(),        t.Level(),          t.CurrentWord(),
          t.ClipPath(),      t.SwitchedOn(),  t.ChimeIndex(),  t.AwaitingAnswer(), t.WordCount(),
          t.RightCount(),    t.ChancesLeft(), t.CluesUsed(),   t.SayItRunning(),   t.NewWordStarted()};
}

using KeysTest = ToyTest;

// The fixture's toy is never switched on here, so each key other than ON and OFF must leave both
// the Snapshot and the host's timeline untouched.
TEST_F(KeysTest, EveryKeyButOnAndOffIsInertWhileOff) {
  for (Key key : AllKeys()) {
    if (key == Key::On || key == Key::Off) continue;
    SCOPED_TRACE(std::string(KeyName(key)));
    const Snapshot before = Take(toy);
    host.Click(key);
    EXPECT_EQ(Take(toy), before);
    EXPECT_TRUE(host.Timeline().empty());
  }
}

// Snapshot holds NewWordStarted, so ENTER passes the test above only when the flag is already 0;
// setting it to 1 first makes the clear visible.
TEST_F(KeysTest, EnterClearsNewWordStartedEvenWhileOff) {
  probe.NewWordStarted() = 1;
  host.Click(Key::Enter);
  EXPECT_EQ(probe.NewWordStarted(), 0);
  EXPECT_TRUE(host.Timeline().empty());
}

// Four ONs play on2, on3, on1, on2: the chime steps through three clips and wraps, leaving
// ChimeIndex at 2 after the fourth.
TEST_F(KeysTest, OnShowsThePromptAndChimesTwoThreeOne) {
  host.Clicks({Key::On, Key::On, Key::On, Key::On});
  EXPECT_EQ(host.Clips(), (Lines{"sounds\\on2.wav", "sounds\\on3.wav", "sounds\\on1.wav", "sounds\\on2.wav"}));
  EXPECT_EQ(toy.ShownText(), "SPELL  A");
  EXPECT_EQ(probe.Mode(), "spell");
  EXPECT_EQ(probe.SwitchedOn(), 1);
  EXPECT_EQ(probe.ChimeIndex(), 2);
  // The prompt is painted once, when ON's handler returns.
  EXPECT_EQ(host.Paints(), (Lines{"SPELL  A"}));
}

TEST_F(KeysTest, LevelKeysChooseTheLevelOnlyBeforeAWordIsDrawn) {
  struct Case {
    Key mode;
    std::vector<Key> keys;
    std::string display;
    std::string level;
  };
  // E and Z are not levels, so A stays; with D then B the later key wins; in CODE mode C is typed
  // and the level stays A.
  const Case cases[] = {
      {Key::On, {Key::C}, "SPELL  C", "C"},
      {Key::On, {Key::E}, "SPELL  A", "A"},
      {Key::On, {Key::D, Key::B}, "SPELL  B", "B"},
      {Key::Sayit, {Key::B}, "SAY IT B", "B"},
      {Key::Sayit, {Key::Z}, "SAY IT A", "A"},
      {Key::Code, {Key::C}, "C", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(KeyName(c.mode)) + " then " + c.display);
    LoadedToy fresh;
    SimHost& h = fresh.host;
    Toy& t = fresh.toy;
    h.Click(Key::On);
    h.Click(c.mode);
    for (Key k : c.keys) h.Click(k);
    EXPECT_EQ(t.DisplayText(), c.display);
    EXPECT_EQ(t.ShownText(), c.display);
    EXPECT_EQ(ToyProbe(t).Level(), c.level);
  }
}

TEST_F(KeysTest, OnKeepsTheChosenLevelAndDropsTheWordInPlay) {
  // C chooses the level before GO draws the word.
  host.Clicks({Key::On, Key::C, Key::Go});
  ASSERT_FALSE(probe.CurrentWord().empty());
  host.Click(Key::A);  // a word is in play: A types, it does not choose
  EXPECT_EQ(probe.Level(), "C");
  host.Click(Key::On);
  EXPECT_EQ(toy.DisplayText(), "SPELL  C");
  EXPECT_TRUE(probe.CurrentWord().empty());
  EXPECT_EQ(probe.AwaitingAnswer(), 0);
  host.Click(Key::D);  // and the level can be chosen again
  EXPECT_EQ(probe.Level(), "D");
}

TEST_F(KeysTest, TypingStopsAtEightCharactersButEveryKeySpeaks) {
  SwitchOn();
  host.Click(Key::Go);
  host.ClearTimeline();
  // Nine letters: the display keeps the first eight, yet each of the nine plays a clip, the last
  // one O's.
  Type("QWERTYUIO");
  EXPECT_EQ(toy.DisplayText(), "QWERTYUI");
  EXPECT_EQ(host.Clips().size(), 9u);
  EXPECT_EQ(host.Clips().back(), "sounds\\o.wav");

  host.Click(Key::Code);
  // The apostrophe counts as one of the eight characters and has its own clip.
  Type("IT'SFUNNY");
  EXPECT_EQ(toy.DisplayText(), "IT'SFUNN");
  EXPECT_EQ(CountClips("sounds\\'.wav"), 1);
}

TEST_F(KeysTest, TypedTextIsPaintedWhenTheHandlerReturns) {
  SwitchOn();
  host.Click(Key::Code);
  host.ClearTimeline();
  // Each key's clip starts before its paint, and both happen at time 0.
  Type("HI");
  EXPECT_EQ(Transcript(), (Lines{"0.000 play sounds\\h.wav", "0.000 show \"H\"", "0.000 play sounds\\i.wav",
                                 "0.000 show \"HI\""}));
}

TEST_F(KeysTest, EraseClearsOnlyAnAnswerOrSecretCode) {
  SwitchOn();
  host.Click(Key::Erase);  // before GO the prompt stays
  EXPECT_EQ(toy.DisplayText(), "SPELL  A");
  EXPECT_TRUE(host.Timeline().empty());

  host.Click(Key::Go);
  Type("AB");
  host.Click(Key::Erase);
  EXPECT_EQ(toy.ShownText(), "");

  host.Click(Key::Code);
  host.ClearTimeline();
  host.Click(Key::Erase);  // an empty display is repainted, still empty
  EXPECT_EQ(host.Paints(), (Lines{""}));
  EXPECT_TRUE(host.Clips().empty());

  host.Click(Key::Sayit);
  host.Click(Key::Erase);
  EXPECT_EQ(toy.DisplayText(), "SAY IT A");
}

TEST_F(KeysTest, CodeAndSayItSetModeAndPrompt) {
  SwitchOn();
  host.Click(Key::Code);
  EXPECT_EQ(probe.Mode(), "code");
  EXPECT_EQ(toy.ShownText(), "");
  host.Click(Key::Sayit);
  EXPECT_EQ(probe.Mode(), "sayit");
  EXPECT_EQ(toy.ShownText(), "SAY IT A");
  // Each mode key plays the next clip of ON's chime cycle.
  EXPECT_EQ(host.Clips(), (Lines{"sounds\\on3.wav", "sounds\\on1.wav"}));
}

TEST_F(KeysTest, ReplayAndHashDoNothing) {
  SwitchOn();
  const Snapshot before = Take(toy);
  host.Clicks({Key::Replay, Key::Hash});
  EXPECT_EQ(Take(toy), before);
  EXPECT_TRUE(host.Timeline().empty());
}

TEST_F(KeysTest, OffClosesTheToyEvenBeforeOn) {
  host.Click(Key::Off);
  EXPECT_TRUE(host.SwitchedOff());
  EXPECT_TRUE(toy.Closed());
  EXPECT_EQ(probe.SwitchedOn(), 0);
  // Nothing reaches the host afterwards; SimHost throws if it did.
  host.Clicks({Key::On, Key::A, Key::Off});
  // Only the switch-off reached the timeline; the later ON, A and OFF produced nothing.
  EXPECT_EQ(Transcript(), (Lines{"0.000 off"}));
}

TEST_F(KeysTest, OffLeavesAPlayingClipAlone) {
  SwitchOn();
  host.Click(Key::A);
  host.Click(Key::Off);
  // No stop appears: the A clip is the only clip, and OFF is the last event.
  EXPECT_EQ(host.Clips(), (Lines{"sounds\\a.wav"}));
  EXPECT_EQ(Transcript().back(), "0.000 off");
}

TEST_F(KeysTest, ApostropheOnlySpeaksInMysteryWord) {
  SwitchOn();
  host.ScriptRandom({47.0 / 144});  // LITTLE
  host.Click(Key::Word);
  host.ClearTimeline();
  // The comma key plays the apostrophe clip 0.1 s in, yet it uncovers nothing and costs no chance.
  host.Click(Key::Comma);
  EXPECT_EQ(Transcript(), (Lines{"0.100 play sounds\\'.wav"}));
  EXPECT_EQ(toy.DisplayText(), "______");
  EXPECT_EQ(probe.ChancesLeft(), 7);
}

}  // namespace
}  // namespace tuvo
