/*
 * Turns the bytes of a word list file into a Vocabulary, or into line-numbered problems and
 * warnings. ReadWordList runs one Reader over the bytes. The Reader first checks the file as a
 * whole (empty, UTF-16, too big, not UTF-8), then reads it line by line, giving each trimmed line
 * to ParseHeader and, if it is no header, to ParseWord. Good words collect as entries tagged with
 * the current level, and a first-seen map drops repeats. BuildList arranges the entries into
 * levels only when no line had a problem; Done then sorts and caps the problems and drops the list
 * if there were any.
 */
#include "toy/word_list_file.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "toy/printable.h"

namespace tuvo {
namespace {

// No more problems than this are listed; the last line says how many more.
constexpr std::size_t kMaxProblems = 20;
// A word quoted in a message is cut after this many bytes.
constexpr std::size_t kMaxQuoted = 24;

constexpr std::string_view kAllowed = "a word has letters A to Z and apostrophes only";

std::string WithThousands(std::size_t n) {
  std::string digits = std::to_string(n);
  // Inserts a comma every three digits from the right. 65536 has five digits, so `at` starts at 2
  // and gives "65,536"; 2000 gives "2,000"; 999 gets no comma.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A word as written, for a message: quoted, cut short if long, its control
// characters escaped so that they cannot act on the terminal that shows it.
std::string Quoted(std::string_view text) {
  if (text.size() <= kMaxQuoted) return "\"" + Printable(text) + "\"";
  std::size_t cut = kMaxQuoted;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
  return "\"" + Printable(text.substr(0, cut)) + "...\"";
}

// The 1-based line that byte `offset` of `bytes` is on.
int LineAt(std::string_view bytes, std::size_t offset) {
  offset = std::min(offset, bytes.size());
  int line = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++line;
  }
  return line;
}

// A word line turned into the word, or the reason it is not one.
struct WordOrWhy {
  std::string word;  // capitals and apostrophes
  std::string why;   // empty when `word` is good
};

WordOrWhy ParseWord(std::string_view text) {
  // Words separated by blanks or commas: a whole list on one line.
  int parts = 0;
  bool inPart = false;
  // Counts runs of non-separators. The line is already trimmed, so "ICE CREAM" or "CAT,DOG" gives
  // 2 parts and is refused as a whole before any character is looked at.
  for (char c : text) {
    const bool separator = IsBlank(c) || c == ',' || c == ';';
    if (!separator && !inPart) ++parts;
    inPart = !separator;
  }
  if (parts > 1) return {"", Quoted(text) + " is more than one word; write one word a line"};

  std::string word;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const std::size_t n = Utf8Length(text.substr(i));
    const std::string_view ch = text.substr(i, n);
    i += n;
    if (c >= 'A' && c <= 'Z') word += c;
    else if (c >= 'a' && c <= 'z') word += static_cast<char>(c - 'a' + 'A');
    else if (c == '\'' || ch == "\xE2\x80\x99" || ch == "\xE2\x80\x98") word += '\'';  // typographic too
    else if (c >= '0' && c <= '9') return {"", Quoted(text) + " has the digit " + std::string(1, c) + "; " + std::string(kAllowed)};
    else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || Printable(ch) != ch) {
      return {"", Quoted(text) + " has a control character; " + std::string(kAllowed)};
    } else {
      return {"", Quoted(text) + " has '" + std::string(ch) + "'; " + std::string(kAllowed)};
    }
  }
  if (LetterCount(word) == 0) return {"", Quoted(text) + " has no letter"};
  // The length counts apostrophes as well as letters; the message says "letters" only when the
  // word has no apostrophe.
  if (static_cast<int>(word.size()) > kMaxWordLength) {
    const bool allLetters = LetterCount(word) == static_cast<int>(word.size());
    return {"", Quoted(text) + " has " + std::to_string(word.size()) + (allLetters ? " letters" : " characters") +
                    "; at most " + std::to_string(kMaxWordLength) + " fit the display"};
  }
  return {word, ""};
}

// A level header ("[B]", "[ b ]"): 0 to 3 for A to D, -1 for an unknown
// level, -2 when the line is no header at all.
int ParseHeader(std::string_view text) {
  // Needs brackets at both ends. "[ b ]" trims to "b" and gives 1; "[E]", "[AB]" and "[]" give -1;
  // "APPLE" gives -2.
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return -2;
  const std::string_view inner = Trim(text.substr(1, text.size() - 2));
  if (inner.size() == 1) {
    const char c = inner[0];
    if (c >= 'A' && c <= 'D') return c - 'A';
    if (c >= 'a' && c <= 'd') return c - 'a';
  }
  return -1;
}

struct Entry {
  std::string word;
  int line;
  int level;  // 0 to 3, or -1 before any header
};

class Reader {
 public:
  Reader(std::string_view bytes, std::string_view name) : bytes_(bytes), name_(name) {}

  // Every path ends in Done, which moves result_ out, so one Reader serves one Read. Words before
  // the first header are a problem only once some header exists; a list with no headers keeps them
  // all.
  WordListReading Read() {
    if (!CheckWholeFile()) return Done();
    ReadLines();
    if (firstHeaderLine_ != 0) {
      for (const Entry& e : entries_) {
        if (e.level < 0) Problem(e.line, Quoted(e.word) + " comes before the first level header; put it under [A], [B], [C] or [D]");
      }
    }
    // Counting words and levels makes sense only once every line is right.
    if (problems_.empty()) BuildList();
    return Done();
  }

 private:
  void Problem(int line, std::string what) { problems_.push_back({line, std::move(what)}); }

  void Warning(int line, const std::string& what) {
    result_.warnings.push_back(std::string(name_) + ":" + std::to_string(line) + ": warning: " + what);
  }

  // The problems in line order, the first few of them.
  WordListReading Done() {
    // Problems found in Read and BuildList are added after those of later lines, so this sort puts
    // them into line order. Because the sort is stable, two problems on one line keep the order
    // they were found in.
    std::stable_sort(problems_.begin(), problems_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto where = [this](int line) { return std::string(name_) + ":" + std::to_string(line) + ": "; };
    for (std::size_t i = 0; i < problems_.size() && i < kMaxProblems; ++i) {
      result_.problems.push_back(where(problems_[i].first) + problems_[i].second);
    }
    // With 25 problems, 20 are listed. A 21st line, placed at the line of the 21st problem, says
    // "and 5 more problems from here on".
    if (problems_.size() > kMaxProblems) {
      result_.problems.push_back(where(problems_[kMaxProblems].first) + "and " +
                                 std::to_string(problems_.size() - kMaxProblems) + " more problems from here on");
    }
    // Any problem leaves no list, even one found after the list was built, so `words` is set only
    // when `problems` is empty.
    if (!problems_.empty()) result_.words.reset();
    return std::move(result_);
  }

  // Size, encoding and text: false when the file cannot be read as lines.
  bool CheckWholeFile() {
    if (bytes_.empty()) {
      Problem(1, "the file is empty; write one word a line");
      return false;
    }
    if (bytes_.starts_with("\xFF\xFE") || bytes_.starts_with("\xFE\xFF")) {
      Problem(1, "the file is saved as UTF-16; save it as plain text (UTF-8)");
      return false;
    }
    if (bytes_.size() > kMaxWordListBytes) {
      // The message points at the line holding the first byte too many, which is byte index 65536
      // counting from 0.
      Problem(LineAt(bytes_, kMaxWordListBytes),
              "the file goes past 64 KiB here; a word list may have at most " + WithThousands(kMaxWordListBytes) + " bytes");
      return false;
    }
    if (bytes_.starts_with("\xEF\xBB\xBF")) bytes_.remove_prefix(3);  // a byte order mark says nothing
    for (std::size_t i = 0; i < bytes_.size();) {
      const std::size_t n = Utf8Length(bytes_.substr(i));
      if (n == 0 || bytes_[i] == '\0') {
        Problem(LineAt(bytes_, i), "this is not a text file (it has bytes that are not UTF-8 text); "
                                   "save the list as plain text");
        return false;
      }
      i += n;
    }
    return true;
  }

  void ReadLines() {
    int line = 0;
    std::size_t at = 0;
    while (at < bytes_.size()) {
      std::size_t end = bytes_.find_first_of("\r\n", at);
      if (end == std::string_view::npos) end = bytes_.size();
      // Lines count from 1, blank and comment lines included. A final line break starts no extra
      // line: for "A\n", `at` becomes 2, the size, and the loop ends.
      ++line;
      ReadLine(line, bytes_.substr(at, end - at));
      // "\r\n", "\n" or a lone "\r" ends a line.
      at = bytes_.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
    }
  }

  void ReadLine(int line, std::string_view raw) {
    const std::string_view text = Trim(raw);
    if (text.empty() || text.front() == '#') return;
    if (const int header = ParseHeader(text); header != -2) {
      if (header == -1) {
        // The level is left as it was, so the words after an unknown header go into the level
        // before it.
        Problem(line, Quoted(text) + " is no level; the level headers are [A], [B], [C] and [D]");
        return;
      }
      level_ = header;
      if (headerLine_[header] == 0) headerLine_[header] = line;
      if (firstHeaderLine_ == 0) firstHeaderLine_ = line;
      return;
    }
    WordOrWhy parsed = ParseWord(text);
    if (!parsed.why.empty()) {
      Problem(line, parsed.why);
      return;
    }
    // Repeats are found after case folding and apostrophe mapping, and across levels; the word
    // stays in the level of its first line.
    if (const auto seen = firstLine_.find(parsed.word); seen != firstLine_.end()) {
      Warning(line, Quoted(text) + " is already on line " + std::to_string(seen->second) + "; it is used once");
      return;
    }
    firstLine_.emplace(parsed.word, line);
    // The overflow gives only one problem, at the line of the first distinct word past the limit.
    // Words after it are dropped without a further message.
    if (static_cast<int>(entries_.size()) == kMaxWordListWords) {
      if (!tooMany_) Problem(line, "more than " + WithThousands(kMaxWordListWords) + " words; a list may have at most " +
                                       WithThousands(kMaxWordListWords));
      tooMany_ = true;
      return;
    }
    entries_.push_back({std::move(parsed.word), line, level_});
  }

  void BuildList() {
    if (entries_.empty()) {
      Problem(firstHeaderLine_ ? firstHeaderLine_ : 1, "no words in the file; write one word a line");
      return;
    }
    std::vector<std::string> words;
    if (firstHeaderLine_ == 0) {
      const int n = static_cast<int>(entries_.size());
      if (n < kMinPlainListWords) {
        Problem(entries_.back().line, "only " + std::to_string(n) + (n == 1 ? " word" : " words") + "; a list needs at least " +
                                          std::to_string(kMinPlainListWords) + " words, so that a round of ten is not the same few again");
        return;
      }
      for (const Entry& e : entries_) words.push_back(e.word);
      result_.words.emplace(std::move(words));
    } else {
      std::array<Vocabulary::Stretch, kLevelCount> levels{};
      // Words are laid out level by level, A to D, whatever order the headers came in. With 2 A
      // words, 1 B, 3 C and 1 D, the stretches are {0,2}, {2,1}, {3,3}, {6,1}.
      for (int level = 0; level < kLevelCount; ++level) {
        const int first = static_cast<int>(words.size());
        for (const Entry& e : entries_) {
          if (e.level == level) words.push_back(e.word);
        }
        levels[level] = {first, static_cast<int>(words.size()) - first};
        if (levels[level].size > 0) continue;
        const std::string header = std::string("[") + static_cast<char>('A' + level) + "]";
        // An empty level is reported at its own header's line. A level that has no header at all
        // is reported at the first header's line.
        if (headerLine_[level] != 0) {
          Problem(headerLine_[level], "level " + header + " has no words; with level headers, every level needs one");
        } else {
          Problem(firstHeaderLine_, "there is no level " + header + "; with level headers, each of [A] to [D] needs a word");
        }
      }
      if (problems_.empty()) result_.words.emplace(std::move(words), levels);
    }
    if (!result_.words) return;
    if (!result_.words->HasMysteryWord()) {
      result_.warnings.push_back(std::string(name_) + ": warning: no word has " + std::to_string(kMysteryLetters) +
                                 " letters or more, so WORD has no mystery word to hide and only beeps");
    }
  }

  std::string_view bytes_;
  std::string_view name_;
  WordListReading result_;
  std::vector<std::pair<int, std::string>> problems_;  // line, what is wrong
  std::vector<Entry> entries_;
  std::map<std::string, int> firstLine_;  // word -> the line it first came on
  int level_ = -1;
  std::array<int, kLevelCount> headerLine_{};
  int firstHeaderLine_ = 0;
  bool tooMany_ = false;
};

}  // namespace

WordListReading ReadWordList(std::string_view bytes, std::string_view name) { return Reader(bytes, name).Read(); }

}  // namespace tuvo
