// Prints the keyboard map of the key table (app/toy_keys.h) for the texts
// that tell it to people, so that none of them is written by hand:
//   tuvo-keys text   the table as --help and README.txt show it
//   tuvo-keys man    the same as the manual page's tagged list
//   tuvo-keys c      the text as a C string literal, for --help
// to standard output, or to FILE given after the mode.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/toy_keys.h"

namespace {

using tuvo::Key;

// One line of the map: the keyboard keys and what they press.
struct Row {
  std::vector<std::string_view> keys;
  std::string what;
};

// The letters and the apostrophe in one row, then every other face key that
// a keyboard key presses, the top row last, in table order.
std::vector<Row> Rows() {
  std::vector<Row> rows;
  rows.push_back({{tuvo::KeyboardKeysOf(Key::A).front(), " to ", tuvo::KeyboardKeysOf(Key::Z).front(), ", ",
                   tuvo::KeyboardKeysOf(Key::Comma).front()},
                  "the letter keys and the apostrophe"});
  std::vector<Row> topRow;
  for (const Key key : tuvo::AllKeys()) {
    if (tuvo::KeyLetter(key) || key == Key::Comma) continue;
    std::vector<std::string_view> keys;
    for (const std::string_view name : tuvo::KeyboardKeysOf(key)) {
      if (!keys.empty()) keys.push_back(", ");
      keys.push_back(name);
    }
    if (keys.empty()) continue;
    (static_cast<int>(key) < static_cast<int>(Key::A) ? topRow : rows)
        .push_back({keys, std::string(tuvo::FaceLabel(key))});
  }
  rows.insert(rows.end(), topRow.begin(), topRow.end());
  return rows;
}

std::string Joined(const std::vector<std::string_view>& parts) {
  std::string text;
  for (const std::string_view part : parts) text += part;
  return text;
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// Two spaces in; the top row of the face in two columns, left half first.
std::string Text() {
  const std::vector<Row> rows = Rows();
  const std::size_t single = rows.size() - 10;
  std::string text;
  for (std::size_t i = 0; i < single; ++i) {
    text += "  " + Padded(Joined(rows[i].keys), 17) + rows[i].what + "\n";
  }
  for (std::size_t i = single; i < single + 5; ++i) {
    const Row& left = rows[i];
    const Row& right = rows[i + 5];
    text += "  " + Padded(Joined(left.keys), 8) + Padded(left.what, 14) + Padded(Joined(right.keys), 8) +
            right.what + "\n";
  }
  return text;
}

// Key names bold, the words between them roman, each row a .TP entry.
std::string Man() {
  std::string text;
  bool first = true;
  for (const Row& row : Rows()) {
    if (!first) text += ".TP\n";
    first = false;
    text += row.keys.size() == 1 ? ".B" : ".BR";
    for (std::size_t i = 0; i < row.keys.size(); ++i) {
      const std::string_view part = row.keys[i];
      text += " ";
      if (i % 2 == 1) {
        text += "\"" + std::string(part) + "\"";
      } else {
        text += part == "'" ? std::string("\\(aq") : std::string(part);
      }
    }
    text += "\n" + row.what + "\n";
  }
  return text;
}

std::string CString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '\n') {
      out += "\\n\"\n\"";
    } else {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
  }
  out += "\"\n";
  return out;
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string_view mode = argc == 2 || argc == 3 ? argv[1] : "";
  std::string out;
  if (mode == "text") {
    out = Text();
  } else if (mode == "man") {
    out = Man();
  } else if (mode == "c") {
    out = CString(Text());
  } else {
    std::fputs("usage: tuvo-keys text|man|c [FILE]\n", stderr);
    return 2;
  }
  std::FILE* file = argc == 3 ? std::fopen(argv[2], "w") : stdout;
  if (!file || std::fputs(out.c_str(), file) < 0 || (file != stdout && std::fclose(file) != 0)) {
    std::fprintf(stderr, "tuvo-keys: cannot write %s\n", argc == 3 ? argv[2] : "standard output");
    return 1;
  }
  return 0;
}
