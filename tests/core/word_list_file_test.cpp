/*
 * Feeds ReadWordList byte strings under the name w.txt and checks what comes back. For accepted
 * files that is the word Vocabulary, each level as a start and count stretch, and the warnings.
 * For rejected files it is the list of problems, each naming the file and usually the line. Good
 * files show the normalizing: upper case, trimmed blanks, comments and duplicates dropped,
 * apostrophe variants merged. The limit tests pin the edges at 2,000 words and 65,536 bytes, plus
 * a cap on how many problems are listed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toy/word_list_file.h"

namespace tuvo {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;
using Stretch = Vocabulary::Stretch;
using Levels = std::array<Stretch, kLevelCount>;

// `n` different words of capitals: AAA, AAB, ..., each on its own line.
std::string ManyWords(int n) {
  // Each word writes i in base 26 with three letters. For example, i = 27 gives 'A', 'A' + 1, 'A'
  // + 1, which is "ABB", so any count below 17,576 gives distinct words.
  std::string text;
  for (int i = 0; i < n; ++i) {
    text += static_cast<char>('A' + i / 676);
    text += static_cast<char>('A' + i / 26 % 26);
    text += static_cast<char>('A' + i % 26);
    text += '\n';
  }
  return text;
}

std::string Repeated(const std::string& s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

struct GoodFile {
  const char* what;
  std::string bytes;
  Lines words;
  // One start and count pair per level, in the order A, B, C, D.
  Levels levels;
  Lines warnings;
};

TEST(WordListFile, GoodFiles) {
  // With headers, the words are regrouped by level order A to D, whatever order the file uses.
  // Repeated headers pool their words, so [A] gets APPLE and APRICOT at stretch {0, 2}.
  const GoodFile cases[] = {
      {"case, blanks, comments and Windows line ends forgiven",
       "# this week's words\r\nzebra\r\n\r\n  Yacht \r\n\tKAYAK\r\nquartz",
       {"ZEBRA", "YACHT", "KAYAK", "QUARTZ"},
       {{{0, 4}, {0, 4}, {0, 4}, {0, 4}}},
       {}},
      {"without headers, every level holds all the words",
       "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\n",
       {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE", "TEN"},
       {{{0, 10}, {0, 10}, {0, 10}, {0, 10}}},
       {}},
      {"headers in any case and order, a level named twice collects both",
       "[b]\nbanana\n[ A ]\napple\n[C]\ncherry\n[D]\ndamson\n[A]\napricot\n",
       {"APPLE", "APRICOT", "BANANA", "CHERRY", "DAMSON"},
       {{{0, 2}, {2, 1}, {3, 1}, {4, 1}}},
       {}},
      {"a byte order mark, apostrophes typed either way, one and eight letters",
       "\xEF\xBB\xBF" "don't\nit\xE2\x80\x99s\nI\nbirthday\n",
       {"DON'T", "IT'S", "I", "BIRTHDAY"},
       {{{0, 4}, {0, 4}, {0, 4}, {0, 4}}},
       {}},
      {"old Mac line ends",
       "river\rocean\rlake\rpond\r",
       {"RIVER", "OCEAN", "LAKE", "POND"},
       {{{0, 4}, {0, 4}, {0, 4}, {0, 4}}},
       {}},
      {"a word that comes again is kept once, at its first place",
       "table\nchair\nTable\nlamp\nsofa\n",
       {"TABLE", "CHAIR", "LAMP", "SOFA"},
       {{{0, 4}, {0, 4}, {0, 4}, {0, 4}}},
       {"w.txt:3: warning: \"Table\" is already on line 1; it is used once"}},
      {"no word long enough for a Mystery Word: taken, with a warning",
       "cat\ndog\nfish\nbird\n",
       {"CAT", "DOG", "FISH", "BIRD"},
       {{{0, 4}, {0, 4}, {0, 4}, {0, 4}}},
       {"w.txt: warning: no word has 5 letters or more, so WORD has no mystery word to hide and only beeps"}},
  };
  for (const GoodFile& c : cases) {
    SCOPED_TRACE(c.what);
    const WordListReading got = ReadWordList(c.bytes, "w.txt");
    // An accepted file reports no problems, though it may still carry warnings.
    EXPECT_EQ(got.problems, Lines{});
    ASSERT_TRUE(got.words.has_value());
    EXPECT_EQ(got.words->All(), c.words);
    EXPECT_EQ(got.words->Level("A"), c.levels[0]);
    EXPECT_EQ(got.words->Level("B"), c.levels[1]);
    EXPECT_EQ(got.words->Level("C"), c.levels[2]);
    EXPECT_EQ(got.words->Level("D"), c.levels[3]);
    EXPECT_EQ(got.warnings, c.warnings);
  }
}

TEST(WordListFile, TheLimitsThemselvesAreAllowed) {
  const WordListReading most = ReadWordList(ManyWords(kMaxWordListWords), "w.txt");
  ASSERT_TRUE(most.words.has_value());
  // kMaxWordListWords is 2,000, and a headerless list puts all of its words in every level, D
  // included.
  EXPECT_EQ(most.words->Size(), 2000);
  EXPECT_EQ(most.words->Level("D"), (Stretch{0, 2000}));

  // 100 words and one long comment: exactly 64 KiB, then one byte more.
  const std::string words = ManyWords(100);
  // 100 four-byte lines make 400 bytes. Adding "#", 65,134 x's and "\n" gives 400 + 1 + 65,134 + 1
  // = 65,536.
  const std::string full = words + "#" + std::string(65536 - words.size() - 2, 'x') + "\n";
  ASSERT_EQ(full.size(), 65536u);
  EXPECT_EQ(ReadWordList(full, "w.txt").problems, Lines{});
  EXPECT_EQ(ReadWordList(full + "\n", "w.txt").problems,
            Lines{"w.txt:102: the file goes past 64 KiB here; a word list may have at most 65,536 bytes"});
}

struct BadFile {
  const char* what;
  std::string bytes;
  Lines problems;
};

TEST(WordListFile, BadFilesSayWhereAndWhat) {
  const BadFile cases[] = {
      {"empty", "", {"w.txt:1: the file is empty; write one word a line"}},
      {"only comments and blank lines", "# words\n\n   \n", {"w.txt:1: no words in the file; write one word a line"}},
      {"binary", "cat\ndog\n\x7F" "ELF\x02\x01\x01\x00\x00"s, {"w.txt:3: this is not a text file (it has bytes that are not "
                                                              "UTF-8 text); save the list as plain text"}},
      {"not UTF-8 (Latin-1)", "cat\ncaf\xE9\n", {"w.txt:2: this is not a text file (it has bytes that are not UTF-8 "
                                                 "text); save the list as plain text"}},
      {"UTF-16", std::string("\xFF\xFE" "c\0a\0t\0", 8), {"w.txt:1: the file is saved as UTF-16; save it as plain text (UTF-8)"}},
      {"over 64 KiB", Repeated("cat\n", 17500), {"w.txt:16385: the file goes past 64 KiB here; a word list may have at "
                                                 "most 65,536 bytes"}},
      {"a word of 9 letters", "cat\nelephants\ndog\nfish\n", {"w.txt:2: \"elephants\" has 9 letters; at most 8 fit the display"}},
      {"9 characters with an apostrophe", "cat\ndog\nfish\nshouldn't\n",
       {"w.txt:4: \"shouldn't\" has 9 characters; at most 8 fit the display"}},
      {"a digit", "cat\ndog5\nfish\nbird\n", {"w.txt:2: \"dog5\" has the digit 5; a word has letters A to Z and apostrophes only"}},
      {"a letter outside A to Z", "café\ndog\nfish\nbird\n", {"w.txt:1: \"café\" has 'é'; a word has letters A to Z and apostrophes only"}},
      {"a control character, shown escaped", "cat\nzeb\x1B[31mra\nfish\nbird\n",
       {"w.txt:2: \"zeb\\x1b[31mra\" has a control character; a word has letters A to Z and apostrophes only"}},
      {"a C1 control character, shown escaped", "cat\nzeb\xC2\x9Bra\nfish\nbird\n",
       {"w.txt:2: \"zeb\\xc2\\x9bra\" has a control character; a word has letters A to Z and apostrophes only"}},
      {"punctuation", "cat\ndog\nfish.\nbird\n", {"w.txt:3: \"fish.\" has '.'; a word has letters A to Z and apostrophes only"}},
      {"two words on a line", "cat, dog\nfish\nbird\nmouse\n", {"w.txt:1: \"cat, dog\" is more than one word; write one word a line"}},
      {"no letter at all", "cat\n''\nfish\nbird\n", {"w.txt:2: \"''\" has no letter"}},
      {"fewer than four words", "cat\n\ndog\nfish\n", {"w.txt:4: only 3 words; a list needs at least 4 words, so that a round "
                                                   "of ten is not the same few again"}},
      {"four words, but one twice", "cat\ndog\nfish\nCAT\n", {"w.txt:3: only 3 words; a list needs at least 4 words, so that a "
                                                          "round of ten is not the same few again"}},
      {"a level with no words", "[A]\ncat\n[B]\n[C]\ndog\n[D]\nfish\n",
       {"w.txt:3: level [B] has no words; with level headers, every level needs one"}},
      {"a level left out", "[A]\ncat\n[B]\ndog\n[C]\nfish\n",
       {"w.txt:1: there is no level [D]; with level headers, each of [A] to [D] needs a word"}},
      {"a word before the first header", "owl\n[A]\ncat\n[B]\ndog\n[C]\nfish\n[D]\nbird\n",
       {"w.txt:1: \"OWL\" comes before the first level header; put it under [A], [B], [C] or [D]"}},
      {"an unknown level", "[A]\ncat\n[E]\ndog\n", {"w.txt:3: \"[E]\" is no level; the level headers are [A], [B], [C] and [D]"}},
      {"more than 2,000 words", ManyWords(2003), {"w.txt:2001: more than 2,000 words; a list may have at most 2,000"}},
      {"every problem in line order",
       "cat\n[A]\ndog\ndog2\n[B]\nelephants\n",
       {"w.txt:1: \"CAT\" comes before the first level header; put it under [A], [B], [C] or [D]",
        "w.txt:4: \"dog2\" has the digit 2; a word has letters A to Z and apostrophes only",
        "w.txt:6: \"elephants\" has 9 letters; at most 8 fit the display"}},
      {"a long line is quoted short", "abcdefghijklmnopqrstuvwxyzabcdefghij\ncat\ndog\nfish\n",
       {"w.txt:1: \"abcdefghijklmnopqrstuvwx...\" has 36 letters; at most 8 fit the display"}},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.what);
    const WordListReading got = ReadWordList(c.bytes, "w.txt");
    // A rejected file yields no vocabulary at all, even when only one line is at fault.
    EXPECT_FALSE(got.words.has_value());
    EXPECT_EQ(got.problems, c.problems);
  }
}

TEST(WordListFile, ManyProblemsAreCutShort) {
  const WordListReading got = ReadWordList(Repeated("9\n", 25), "list.txt");
  ASSERT_EQ(got.problems.size(), 21u);
  EXPECT_EQ(got.problems[0], "list.txt:1: \"9\" has the digit 9; a word has letters A to Z and apostrophes only");
  EXPECT_EQ(got.problems[19], "list.txt:20: \"9\" has the digit 9; a word has letters A to Z and apostrophes only");
  EXPECT_EQ(got.problems[20], "list.txt:21: and 5 more problems from here on");
}

}  // namespace
}  // namespace tuvo
