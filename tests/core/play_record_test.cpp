/*
 * Checks the PlayRecords the toy hands to its host. There is one per judged spell word and one per
 * finished Mystery Word game, each made before the toy says or shows anything about the result.
 * RecordAndNext pairs the record with the next thing on the timeline to pin that order. Session
 * starts a fresh toy either on a chosen spell word or on a Mystery Word game hiding LITTLE. The
 * last test plays one session on a host that keeps records and on one that drops them, and
 * requires the same clips, paints and times.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "toy_fixture.h"

namespace tuvo {
namespace {

using Lines = std::vector<std::string>;
using Records = std::vector<PlayRecord>;
using Game = PlayRecord::Game;
using Outcome = PlayRecord::Outcome;

// These are the index of APPLE within level A and the index of LITTLE in the full list.
constexpr int kApple = 2;
constexpr int kLittle = 47;

// Pick returns the centre of the i-th of n equal slices: n × r = i + 0.5, so rounding down gives
// i; for example, Pick(2, 36) = 2.5 / 36.
double Pick(int i, int n) { return (i + 0.5) / n; }

// What the toy did right after the first record on `host`'s timeline, with
// the time of each: {"4.000 record ...", "4.000 show \"\""}.
Lines RecordAndNext(const SimHost& host) {
  const Lines t = TranscriptOf(host);
  // Only the first record line is used.
  const auto at = std::find_if(t.begin(), t.end(), [](const std::string& l) { return l.find(" record ") != std::string::npos; });
  if (at == t.end()) return {};
  // This returns the record and the line after it, or the record alone if it is the last line.
  return Lines(at, std::min(at + 2, t.end()));
}

// A fresh toy, ON, and a game started by `start`; the timeline begins after it.
struct Session : LoadedToy {
  // Spell at `level`, the first word at index `index` of the level.
  void StartSpell(Key level, int index) {
    host.Clicks({Key::On, level});
    // Pick(index, 36) chooses among the level's 36 words.
    host.ScriptRandom({Pick(index, 36), 0.0});
    host.Click(Key::Go);
    host.ClearTimeline();
  }
  // Mystery Word hiding LITTLE.
  void StartLittle() {
    host.Click(Key::On);
    host.ScriptRandom({kLittle / 144.0});
    host.Click(Key::Word);
    host.ClearTimeline();
  }
  void Type(const std::string& text) {
    for (char c : text) host.Click(LetterKeyOf(c));
  }
};

TEST(PlayRecord, ASpellWordIsRecordedOnceJudgedAndBeforeTheToySaysAnything) {
  struct Case {
    const char* what;
    Key level;
    Lines answers;  // each typed, then ENTER
    PlayRecord record;
    Lines recordAndNext;
  };
  // Times are on the cleared timeline: a right first answer is judged at 1.0 s and a second answer
  // at 4.0 s, and a spell-out is recorded before its first paint.
  const Case cases[] = {
      {"right at the first try", Key::A, {"APPLE"}, {Game::Spell, "APPLE", "A", {"APPLE"}, Outcome::RightFirstTry},
       {"1.000 record spell A APPLE [APPLE] right first try", "1.000 play sounds\\that is correct.wav"}},
      {"right at the second try", Key::A, {"APLE", "APPLE"},
       {Game::Spell, "APPLE", "A", {"APLE", "APPLE"}, Outcome::RightSecondTry},
       {"4.000 record spell A APPLE [APLE,APPLE] right second try", "4.000 play sounds\\that is correct.wav"}},
      {"spelled out: recorded before the spell-out starts", Key::A, {"APLE", "APEL"},
       {Game::Spell, "APPLE", "A", {"APLE", "APEL"}, Outcome::SpelledOut},
       {"4.000 record spell A APPLE [APLE,APEL] spelled out", "4.000 show \"\""}},
      {"empty answers are kept as typed", Key::A, {"", ""}, {Game::Spell, "APPLE", "A", {"", ""}, Outcome::SpelledOut},
       {"4.000 record spell A APPLE [,] spelled out", "4.000 show \"\""}},
      {"the level of the round", Key::C, {"AGAIN"}, {Game::Spell, "AGAIN", "C", {"AGAIN"}, Outcome::RightFirstTry},
       {"1.000 record spell C AGAIN [AGAIN] right first try", "1.000 play sounds\\that is correct.wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    // Level C's word at index 0 is AGAIN.
    s.StartSpell(c.level, c.level == Key::A ? kApple : 0);
    s.host.ScriptRandom({Pick(0, 4)});  // "that is correct" if praised
    for (const std::string& answer : c.answers) {
      EXPECT_EQ(s.host.Records(), Records{}) << "recorded before the last answer";
      s.Type(answer);
      s.host.Click(Key::Enter);
    }
    // There is exactly one record, made after the last answer only.
    EXPECT_EQ(s.host.Records(), Records{c.record});
    EXPECT_EQ(RecordAndNext(s.host), c.recordAndNext);
  }
}

TEST(PlayRecord, AMysteryWordGameIsRecordedWhenWonOrLost) {
  struct Case {
    const char* what;
    std::string guesses;
    int clues;  // CLUE presses after the guesses, drawing T, L, I in turn
    PlayRecord record;
    Lines recordAndNext;
  };
  // Z is a miss, and the second T is still listed among the guesses.
  const Case cases[] = {
      {"won, with a miss and a letter guessed twice", "LZITTE", 0,
       {Game::MysteryWord, "LITTLE", "", {"L", "Z", "I", "T", "T", "E"}, Outcome::Won},
       {"8.300 record mystery LITTLE [L,Z,I,T,T,E] won", "8.300 play sounds\\you win.wav"}},
      {"lost: seven misses, recorded before the word is shown", "ABCDFGH", 0,
       {Game::MysteryWord, "LITTLE", "", {"A", "B", "C", "D", "F", "G", "H"}, Outcome::Lost},
       {"5.000 record mystery LITTLE [A,B,C,D,F,G,H] lost", "5.000 show \"LITTLE\""}},
      {"lost: the clue that uncovers the last letter is the toy's win", "E", 3,
       {Game::MysteryWord, "LITTLE", "", {"E"}, Outcome::Lost},
       {"3.900 record mystery LITTLE [E] lost", "3.900 play sounds\\i win.wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.StartLittle();
    s.Type(c.guesses);
    EXPECT_EQ(s.host.Records().size(), c.clues > 0 ? 0u : 1u);
    // The clues uncover T, then L, then I, in that order.
    s.host.ScriptRandom({Pick('T' - 'A', 26), Pick('L' - 'A', 26), Pick('I' - 'A', 26)});
    for (int i = 0; i < c.clues; ++i) s.host.Click(Key::Clue);
    EXPECT_EQ(s.host.Records(), Records{c.record});
    EXPECT_EQ(RecordAndNext(s.host), c.recordAndNext);
  }
}

TEST(PlayRecord, AWordLeftUnfinishedHasNoRecord) {
  struct Case {
    const char* what;
    std::vector<Key> keys;  // after GO, with APPLE to spell
  };
  // Each case leaves APPLE before it is judged or finished, so nothing is recorded.
  const Case cases[] = {
      {"GO again after a wrong first answer", {Key::Enter, Key::Go}},
      {"ON in the middle of a word", {Key::A, Key::P, Key::On}},
      {"WORD in the middle of a word, then WORD again mid-game", {Key::Enter, Key::Word, Key::E, Key::Word}},
      {"OFF after a wrong first answer", {Key::Enter, Key::Off}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    s.StartSpell(Key::A, kApple);
    // These draws serve any GO or WORD the keys make.
    s.host.ScriptRandom({Pick(kApple, 36), 0.0, kLittle / 144.0, kLittle / 144.0});
    for (Key key : c.keys) s.host.Click(key);
    EXPECT_EQ(s.host.Records(), Records{});
  }
}

TEST(PlayRecord, ARoundOfTenGivesTenRecordsThenTheScore) {
  Session s;
  s.StartSpell(Key::B, 0);
  for (int word = 0; word < 10; ++word) {
    // Each answer is typed right, so all ten words are judged right first try.
    s.Type(ToyProbe(s.toy).CurrentWord());
    s.host.Click(Key::Enter);
  }
  ASSERT_EQ(s.host.Records().size(), 10u);
  for (const PlayRecord& r : s.host.Records()) EXPECT_EQ(r.outcome, Outcome::RightFirstTry) << r.word;
  EXPECT_EQ(s.host.Clips().back(), "sounds\\perfect score.wav");
  s.host.Click(Key::Enter);  // after the score: nothing is judged
  EXPECT_EQ(s.host.Records().size(), 10u);
}

// A host that keeps no record: the toy's clips, paints and draws are the
// same as on a host that keeps every record.
class ForgetfulHost : public SimHost {
 public:
  using SimHost::SimHost;
  // This host drops every record; everything else goes on as in SimHost.
  void RecordPlay(const PlayRecord&) override {}
};

TEST(PlayRecord, RecordsChangeNothingTheToyDoes) {
  const auto play = [](SimHost& host) {
    Toy toy(host);
    host.Attach(&toy);
    toy.Load();
    const std::initializer_list<Key> session = {
        Key::On, Key::B,     Key::Go,    Key::A,     Key::Enter, Key::B,    Key::Enter, Key::Enter, Key::Enter,
        Key::C,  Key::Enter, Key::Word,  Key::E,     Key::A,     Key::Clue, Key::S,     Key::T,     Key::Z,
        Key::Q,  Key::X,     Key::Y,     Key::Clue,  Key::Sayit, Key::Go,   Key::Enter, Key::Off};
    for (Key key : session) host.ClickAt(host.NowSeconds() + 0.4, key);
    host.Run();
    Lines kept;
    for (const std::string& line : TranscriptOf(host)) {
      // Record lines are removed, so only what the toy did is compared.
      if (line.find(" record ") == std::string::npos) kept.push_back(line);
    }
    return kept;
  };
  // Both hosts are built with the same argument, 7, so the two runs start alike.
  SimHost keeping(7);
  ForgetfulHost forgetting(7);
  const Lines kept = play(keeping);
  EXPECT_FALSE(keeping.Records().empty());
  // The clips, paints and times are the same with or without records.
  EXPECT_EQ(kept, play(forgetting));
}

}  // namespace
}  // namespace tuvo
