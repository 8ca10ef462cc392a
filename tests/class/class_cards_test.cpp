// What the teacher's tool writes and sets beside the class's data: the
// children's names compared as the desktop compares players', the printed
// join cards and their file names, and the CORS settings a school page needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "class/class_data.h"
#include "class/join_card.h"
#include "class/server_settings.h"

namespace tuvo::classroom {
namespace {

// Counts every match, overlapping ones too, because the search resumes one byte past the start of
// each match rather than past its end; "aa" in "aaa" gives 2. The tests below use it to count tags
// in the cards page.
std::size_t Count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Two writings of one name whose bytes differ, so any test using both shows that names are
// compared after normalising, not byte for byte.
const std::string kZoeComposed = "Zo\xC3\xAB";      // ë as one code point
const std::string kZoeDecomposed = "Zoe\xCC\x88";   // e and a combining diaeresis

// Each case pairs two writings with whether NameKey must make them one child. Only the keys'
// equality is checked, not their text. The false cases show that accents are not stripped ("Zoe"
// and Zoë differ) and that spaces count ("Ann Lee" and "AnnLee" differ).
TEST(ChildNames, AreOneChildAfterNfcAndCaseFolding) {
  struct Case {
    std::string a, b;
    bool same;
  };
  const Case cases[] = {
      {kZoeComposed, kZoeDecomposed, true},
      {kZoeComposed, "ZO\xC3\x8B", true},                          // ZOË
      {kZoeDecomposed + " Bront\xC3\xAB", "zo\xC3\xAB BRONTE\xCC\x88", true},
      {"Stra\xC3\x9F" "e", "STRASSE", true},                        // full folding: ß is ss
      {"O\xE2\x80\x99" "Brien", "O'Brien", true},                  // a typographic apostrophe is one
      {"Zoe", kZoeComposed, false},
      {"Ann Lee", "AnnLee", false},
      {"\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", "\xCF\x83\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", true},  // Σοφία, σοφία
  };
  for (const Case& c : cases) EXPECT_EQ(NameKey(c.a) == NameKey(c.b), c.same) << c.a << " / " << c.b;
}

// The first writing is kept in names and each later one becomes a problem with file and line. When
// the writings differ, the message adds the first writing and its line. When the bytes are
// identical, as with "Ann" twice, that part is left out.
TEST(ChildNames, ARepeatedNameIsNamedWithTheFirstWriting) {
  const ChildrenReading reading = ReadChildren("# 3B\n" + kZoeComposed + "\nBo\n" + kZoeDecomposed + "\nbo\n", "kids.txt");
  EXPECT_EQ(reading.names, (std::vector<std::string>{kZoeComposed, "Bo"}));
  EXPECT_EQ(reading.problems,
            (std::vector<std::string>{"kids.txt:4: \"" + kZoeDecomposed + "\" is named twice (as \"" + kZoeComposed +
                                          "\" on line 2)",
                                      "kids.txt:5: \"bo\" is named twice (as \"Bo\" on line 3)"}));
  EXPECT_EQ(ReadChildren("Ann\nAnn\n", "k").problems, std::vector<std::string>{"k:2: \"Ann\" is named twice"});
}

// FindChild returns an index into the roster or nullopt, and reports ambiguity through its out
// parameter. The flag starts true so the test can see it cleared both on a single match and on no
// match.
TEST(ChildNames, RevokeFindsTheChildHoweverTheNameIsWritten) {
  const std::vector<std::string> roster = {"Ann Lee", kZoeComposed + " Bront\xC3\xAB"};
  bool ambiguous = true;
  EXPECT_EQ(FindChild(roster, kZoeDecomposed + " Bronte\xCC\x88", ambiguous), 1u);
  EXPECT_FALSE(ambiguous);
  EXPECT_EQ(FindChild(roster, "ANN LEE", ambiguous), 0u);
  EXPECT_EQ(FindChild(roster, "Bo", ambiguous), std::nullopt);
  EXPECT_FALSE(ambiguous);
  // A roster made when names were compared byte for byte may hold both
  // writings: the exact one is found, any other is ambiguous.
  const std::vector<std::string> old = {kZoeComposed, kZoeDecomposed};
  EXPECT_EQ(FindChild(old, kZoeDecomposed, ambiguous), 1u);
  // This writing matches neither entry byte for byte but matches both by key, so no index comes
  // back and the flag is set.
  EXPECT_EQ(FindChild(old, "ZOE\xCC\x88", ambiguous), std::nullopt);
  EXPECT_TRUE(ambiguous);
}

// The number is the index plus one, padded to two digits and wider when needed: index 2 gives
// "03-" and index 499 gives "500-". Spaces become hyphens, and path or reserved characters, a
// leading dot, C1 controls and DEL become underscores. The name is not normalised, so a decomposed
// writing stays decomposed. Only the first dot of ".." is replaced.
TEST(CardFiles, KeepTheNameInAnyScriptAndAreSafeEverywhere) {
  struct Case {
    std::size_t index;
    std::string name, file;
  };
  const Case cases[] = {
      {2, kZoeComposed + " Bront\xC3\xAB", "03-" + kZoeComposed + "-Bront\xC3\xAB.html"},
      {0, kZoeDecomposed, "01-" + kZoeDecomposed + ".html"},
      {0, "\xE5\xB0\x8F\xE6\x98\x8E", "01-\xE5\xB0\x8F\xE6\x98\x8E.html"},           // 小明
      {0, "\xF0\x9F\xA6\x8A Fox", "01-\xF0\x9F\xA6\x8A-Fox.html"},                  // an emoji, 4 bytes
      {0, "a/b\\c:d*e?f\"g<h>i|j", "01-a_b_c_d_e_f_g_h_i_j.html"},
      {0, ".hidden", "01-_hidden.html"},
      {0, "..", "01-_..html"},
      {0, "x\xC2\x85y\x7Fz\xC2\xA0!", "01-x_y_z\xC2\xA0!.html"},                   // C1 and DEL out, no-break space kept
      {499, "Ann", "500-Ann.html"},
  };
  for (const Case& c : cases) EXPECT_EQ(CardFileName(c.index, c.name), c.file) << c.name;
  // The class file name replaces "/" and a leading dot the same way, but keeps spaces and
  // apostrophes and ends in " cards.html".
  EXPECT_EQ(ClassCardsFileName(".3B/4C"), "_3B_4C cards.html");
  EXPECT_EQ(ClassCardsFileName(kZoeComposed + "'s 3B"), kZoeComposed + "'s 3B cards.html");
}

// FileNameStem returns the longest prefix of at most max bytes that ends on a character's first
// byte. starts lists those offsets. For max 5, the three-byte character spans bytes 3 to 5, so the
// stem is the first 3 bytes. Any max past the end gives the whole name.
TEST(CardFiles, AreCutAtACharactersStart) {
  const std::string name = "a\xC3\xA9\xE5\xB0\x8F\xF0\x9F\xA6\x8A" "b";  // 1, 2, 3, 4 and 1 bytes
  const std::vector<std::size_t> starts = {0, 1, 3, 6, 10, 11};
  for (std::size_t max = 0; max <= name.size() + 1; ++max) {
    const std::string stem = FileNameStem(name, max);
    std::size_t want = 0;
    for (const std::size_t s : starts) {
      if (s <= max) want = s;
    }
    EXPECT_EQ(stem, name.substr(0, want)) << max;
  }
  std::string wide;
  // The widest allowed name, made of two-byte characters, at the last child index must still leave
  // four bytes of the 143 for ".new".
  for (std::size_t i = 0; i < kMaxNameBytes / 2; ++i) wide += "\xC3\xA9";  // the longest name, all é
  EXPECT_LE(CardFileName(kMaxChildren - 1, wide).size(), 143u - 4);        // with ".new" in it too
  EXPECT_LE(ClassCardsFileName(wide).size(), 143u);
}

// Seven cards fill one sheet of six and a second sheet of one. Each card carries one QR drawing
// and one link. The seventh name must appear only escaped, and raw "<Ann" nowhere in the page.
TEST(JoinCards, AreSixToAPageWithTheNameLargeAndTheLinkSmall) {
  std::vector<CardOf> cards;
  for (int i = 0; i < 7; ++i) {
    cards.push_back({"Child " + std::to_string(i), "tuvo:join#tuvo-join&server=x&secret=" + std::to_string(i)});
  }
  cards[6].childName = "<Ann & \"Bo\">";
  const std::string html = JoinCards("3B", cards);
  EXPECT_EQ(Count(html, "<div class=\"sheet\">"), 2u);  // 6 and 1
  EXPECT_EQ(Count(html, "<section class=\"card\""), 7u);
  EXPECT_EQ(Count(html, "<svg"), 7u);
  EXPECT_EQ(Count(html, "<a href="), 7u);
  EXPECT_NE(html.find("<h2 class=\"name\">Child 0</h2>"), std::string::npos);
  EXPECT_NE(html.find("&lt;Ann &amp; &quot;Bo&quot;&gt;"), std::string::npos);
  EXPECT_EQ(html.find("<Ann"), std::string::npos);
  EXPECT_NE(html.find("@page { size: A4;"), std::string::npos);
  EXPECT_NE(html.find("@media print { .teacher { display: none; }"), std::string::npos);
  // The teacher's note is the only place the cards are explained.
  EXPECT_EQ(Count(html, "Keep this card"), 0u);
  EXPECT_EQ(Count(html, "class=\"teacher\""), 1u);
  // A long name is set smaller, to fit the card.
  const std::string longName = JoinCard("Maximiliana Wolfeschlegel-Steinhausen", "3B", "tuvo:join#x");
  EXPECT_NE(longName.find("<h2 class=\"name longer\">"), std::string::npos);
}

// FirstCardLink gives back the first card's href exactly as given, apostrophe and percent escapes
// included. It returns nullopt when there is no link or the attribute is never closed.
TEST(JoinCards, GiveTheirLinkBack) {
  const std::string link = "https://tuvo.example/a'b/#tuvo-join&server=https%3A%2F%2Fc.example&class=c1&secret=2";
  EXPECT_EQ(FirstCardLink(JoinCard("Ann", "3B", link)), link);
  EXPECT_EQ(FirstCardLink("<html>no card</html>"), std::nullopt);
  EXPECT_EQ(FirstCardLink("<a href=\"cut short"), std::nullopt);
}

// CorsSettings takes the page's origin and the server's current cors section, and returns the
// settings to write. In every case here both enable_cors settings come back. The origin is
// appended only when it is absent, even when it follows a comma with no space, and "*" stays with
// the origin added after it. Missing methods and headers are added only to a list already set; an
// empty section gets none. Existing items match case-insensitively, as the last case shows.
TEST(Cors, AddsThePagesOriginAndTouchesNothingElse) {
  const std::string page = "https://tuvo.school.example";
  const ConfigSetting on1{"chttpd", "enable_cors", "true"}, on2{"httpd", "enable_cors", "true"};
  struct Case {
    std::map<std::string, std::string> now;
    std::vector<ConfigSetting> settings;
  };
  const Case cases[] = {
      // Nothing set (a CouchDB as installed): its own methods and headers serve.
      {{}, {on1, on2, {"cors", "origins", page}}},
      {{{"origins", "https://other.example"}, {"credentials", "true"}},
       {on1, on2, {"cors", "origins", "https://other.example, " + page}}},
      {{{"origins", "https://other.example," + page}}, {on1, on2}},
      {{{"origins", "*"}}, {on1, on2, {"cors", "origins", "*, " + page}}},
      {{{"origins", page}, {"methods", "GET"}, {"headers", "Accept, Content-Type, X-Other"}},
       {on1, on2, {"cors", "methods", "GET, PUT, POST, HEAD, DELETE"},
        {"cors", "headers", "Accept, Content-Type, X-Other, authorization, origin, referer"}}},
      {{{"origins", page}, {"methods", "get, put, post, head, delete, COPY"},
        {"headers", "accept, Authorization, content-type, origin, referer"}},
       {on1, on2}},
  };
  for (const Case& c : cases) EXPECT_EQ(CorsSettings(page, c.now), c.settings) << c.now.size();
  // ListItems splits on commas, trims spaces and tabs and drops empty items. WithListItem with
  // true treats "X" as distinct from "x" and appends it; with false "X" counts as present and the
  // list is unchanged.
  EXPECT_EQ(ListItems(" a ,b,, c\t"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(WithListItem("", "x", true), "x");
  EXPECT_EQ(WithListItem("X", "x", true), "X, x");
  EXPECT_EQ(WithListItem("X", "x", false), "X");
}

}  // namespace
}  // namespace tuvo::classroom
