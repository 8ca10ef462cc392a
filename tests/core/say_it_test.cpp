#include <gtest/gtest.h>

#include <algorithm>

#include "toy_fixture.h"

namespace tuvo {
namespace {

using Lines = std::vector<std::string>;

class SayItTest : public ToyTest {
 protected:
  // ON, SAY IT, then GO at t = 0 of the timeline.
  void Start(std::optional<Key> level = std::nullopt) {
    SwitchOn();
    host.Click(Key::Sayit);
    if (level) host.Click(*level);
    host.ClearTimeline();
    start_ = host.NowSeconds();
    host.ClickAt(start_, Key::Go);
  }
  // Virtual time of a moment in word `n` (1-based) of the sequence: each word takes 4.5 s.
  double InWord(int n, double offset) const { return start_ + (n - 1) * 4.5 + offset; }
  int SayItClips() const { return CountClips("sounds\\say it.wav"); }

  double start_ = 0;
};

TEST_F(SayItTest, TenWordsShownAndSpokenThenASpellRound) {
  Start();
  host.ScriptRandom({Pick(22, 36)});
  const std::string toyFirstWord = "RACE";
  host.Run();
  EXPECT_EQ(SayItClips(), 10);
  EXPECT_EQ(host.PumpCount(), 20);
  const Lines t = Transcript();
  // The first word, step by step.
  ASSERT_GE(t.size(), 6u);
  EXPECT_EQ(t[0], "0.000 show \"\"");
  EXPECT_EQ(t[1], "0.000 show \"" + toyFirstWord + "\"");
  EXPECT_EQ(t[2], "0.000 play sounds\\say it.wav");
  EXPECT_EQ(t[3], "2.000 play sounds\\words\\" + toyFirstWord + ".wav");
  EXPECT_EQ(t[4], "4.000 show \"\"");
  EXPECT_EQ(t[5], "4.500 show \"\"");
  // The spell round starts 45 s after GO, with the first-word intro.
  EXPECT_EQ(ClipTime("sounds\\spell.wav"), static_cast<std::int64_t>((start_ + 45) * 1000));
  EXPECT_EQ(probe.Mode(), "spell");
  EXPECT_EQ(probe.AwaitingAnswer(), 1);
  EXPECT_EQ(probe.WordCount(), 0);
  EXPECT_EQ(probe.SayItRunning(), -1);
  EXPECT_FALSE(probe.SayItActive());
}

TEST_F(SayItTest, EveryWordComesFromTheChosenLevel) {
  const std::pair<Key, std::pair<int, int>> levels[] = {
      {Key::A, {0, 35}}, {Key::B, {36, 71}}, {Key::C, {72, 107}}, {Key::D, {108, 143}}};
  for (const auto& [key, range] : levels) {
    LoadedToy fresh;
    SimHost& h = fresh.host;
    Toy& t = fresh.toy;
    // The extremes of the draw, then whatever comes.
    h.ScriptRandom({0.0, 0.999999, 0.5, 0.0, 0.999999});
    h.Clicks({Key::On, Key::Sayit, key});
    h.Click(Key::Go);
    for (const auto& e : h.Timeline()) {
      if (e.kind != SimHost::Kind::Clip || e.text.rfind("sounds\\words\\", 0) != 0) continue;
      const std::string word = e.text.substr(13, e.text.size() - 17);
      const auto& all = Words();
      bool inLevel = false;
      for (int i = range.first; i <= range.second; ++i) inLevel |= all[i] == word;
      EXPECT_TRUE(inLevel) << word << " at level " << KeyName(key);
    }
    EXPECT_GE(ToyProbe(t).WordIndex(), range.first);
    EXPECT_LE(ToyProbe(t).WordIndex(), range.second);
  }
}

TEST_F(SayItTest, OnDuringTheSayItPauseOfTheFourthWordStopsIt) {
  Start();
  host.ClickAt(InWord(4, 1.0), Key::On);
  host.Run();
  EXPECT_EQ(SayItClips(), 4);
  EXPECT_EQ(CountClips("sounds\\spell.wav"), 0);  // no spell round
  EXPECT_EQ(toy.ShownText(), "SPELL  A");
  EXPECT_EQ(probe.Mode(), "spell");
  // ON's chime comes when the pause ends; the fourth word is never spoken.
  const Lines clips = host.Clips();
  EXPECT_EQ(clips.back(), "sounds\\on1.wav");
  EXPECT_EQ(clips[clips.size() - 2], "sounds\\say it.wav");
  EXPECT_EQ(ClipTime("sounds\\on1.wav"), static_cast<std::int64_t>(InWord(4, 2.0) * 1000));
}

TEST_F(SayItTest, StoppersAndBystanders) {
  struct Case {
    std::vector<Key> keys;  // clicked in one pause, in this order
    int sayIts;             // "say it" clips heard in all
    bool spellRound;        // a spell round starts at the end
    std::string mode;       // mode at the end
  };
  const Case cases[] = {
      {{Key::Sayit}, 2, false, "sayit"},
      {{Key::Word}, 2, false, "word"},
      {{Key::Code}, 10, true, "spell"},
      {{Key::Letter}, 10, true, "spell"},
      {{Key::Go}, 10, true, "spell"},  // ignored: the sequence goes on, none starts inside it
      {{Key::B}, 10, true, "spell"},
      // SAY IT stops the sequence and GO starts a fresh one of ten words
      // once the stopped one has unwound, never inside it.
      {{Key::Sayit, Key::Go}, 2 + 10, true, "spell"},
      {{Key::Sayit, Key::Go, Key::Sayit}, 2, false, "sayit"},  // the last SAY IT wins
      {{Key::Sayit, Key::Go, Key::On}, 2, false, "spell"},
  };
  for (const Case& c : cases) {
    std::string keys;
    for (Key k : c.keys) keys += std::string(KeyName(k)) + " ";
    SCOPED_TRACE(keys);
    LoadedToy fresh;
    SimHost& h = fresh.host;
    Toy& t = fresh.toy;
    h.Clicks({Key::On, Key::Sayit});
    const double go = h.NowSeconds();
    h.ClickAt(go, Key::Go);
    for (Key k : c.keys) h.ClickAt(go + 4.5 + 0.5, k);  // during the second word's "say it"
    h.Run();
    int sayIts = 0;
    for (const auto& clip : h.Clips()) sayIts += clip == "sounds\\say it.wav";
    EXPECT_EQ(sayIts, c.sayIts);
    EXPECT_EQ(ToyProbe(t).Mode(), c.mode);
    bool spell = false;
    for (const auto& clip : h.Clips()) spell |= clip == "sounds\\spell.wav";
    EXPECT_EQ(spell, c.spellRound);
  }
}

TEST_F(SayItTest, SayItThenGoInOnePauseStartsAFreshSequenceAtOnce) {
  Start();
  host.ClickAt(InWord(2, 0.5), Key::Sayit);
  host.ClickAt(InWord(2, 0.6), Key::Go);
  host.Run();
  // The second word's "say it" pause ends at 6.5 s: SAY IT's prompt and
  // chime, then the fresh sequence's first word, with no wait between.
  const Lines t = Transcript();
  const auto prompt = std::find(t.begin(), t.end(), "6.500 show \"SAY IT A\"");
  ASSERT_NE(prompt, t.end());
  ASSERT_GE(t.end() - prompt, 4);
  EXPECT_EQ(prompt[-1], "6.500 play sounds\\on1.wav");
  EXPECT_EQ(prompt[1], "6.500 show \"\"");
  EXPECT_EQ(prompt[3], "6.500 play sounds\\say it.wav");
  EXPECT_EQ(SayItClips(), 12);
  EXPECT_EQ(ClipTime("sounds\\spell.wav"), static_cast<std::int64_t>((6.5 + 45) * 1000));
}

TEST_F(SayItTest, CodeDuringTheSequenceKeepsWritingWords) {
  Start();
  host.ClickAt(InWord(2, 0.5), Key::Code);
  host.Run();
  bool sawWordInCode = false;
  for (const auto& e : host.Timeline()) {
    if (e.kind == SimHost::Kind::Paint && e.atMs > InWord(3, 0) * 1000 && !e.text.empty()) sawWordInCode = true;
  }
  EXPECT_TRUE(sawWordInCode);
  EXPECT_EQ(probe.Mode(), "spell");
}

TEST_F(SayItTest, WordDuringTheSequenceLeavesTheMysteryGameAlone) {
  Start();
  host.ClickAt(InWord(3, 3.0), Key::Word);  // during the third word's own clip
  host.Run();
  EXPECT_EQ(probe.Mode(), "word");
  EXPECT_EQ(probe.ChancesLeft(), 7);
  const std::string board = toy.ShownText();
  EXPECT_EQ(board, std::string(probe.CurrentWord().size(), '_'));
}

TEST_F(SayItTest, OffDuringTheSequenceClosesAtTheNextEventPoint) {
  Start();
  host.ClickAt(InWord(2, 1.0), Key::Off);
  host.Run();  // SimHost throws if anything reaches it after the switch-off
  EXPECT_TRUE(host.SwitchedOff());
  EXPECT_EQ(Transcript().back(), "6.500 off");  // the second word's "say it" pause ends at 6.5 s
  EXPECT_EQ(SayItClips(), 2);
}

TEST_F(SayItTest, ALetterClickedDuringAWordIsHeardAtTheNextEventPoint) {
  Start();
  host.ClickAt(InWord(1, 0.5), Key::K);
  host.Run();
  EXPECT_EQ(ClipTime("sounds\\k.wav"), static_cast<std::int64_t>(InWord(1, 2.0) * 1000));
}

}  // namespace
}  // namespace tuvo
