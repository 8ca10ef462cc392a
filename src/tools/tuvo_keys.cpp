// Prints the keyboard map of the key table (toy/toy_keys.h), then the desktop
// program's own keys (desktop/input/program_keys.h), for the texts that tell them
// to people, so that none of them is written by hand:
//   tuvo-keys text   the table as --help and README.txt show it
//   tuvo-keys man    the same as the manual page's tagged list
//   tuvo-keys c      the text as a C string literal, for --help
// to standard output, or to FILE given after the mode.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "toy/toy_keys.h"
#include "desktop/input/program_keys.h"

namespace {

using tuvo::Key;

// One line of the map: the keyboard keys and what they press.
struct Row {
  std::vector<std::string_view> keys;
  std::string what;
};

// "Ctrl+plus, Ctrl+minus" as the parts a row is made of: the keys, with ", " between.
std::vector<std::string_view> KeyParts(std::string_view keys) {
  std::vector<std::string_view> parts;
  for (std::size_t comma; (comma = keys.find(", ")) != std::string_view::npos; keys.remove_prefix(comma + 2)) {
    parts.push_back(keys.substr(0, comma));
    parts.push_back(", ");
  }
  parts.push_back(keys);
  return parts;
}

// The program's own keys, one row each, after the toy's.
std::vector<Row> ProgramRows() {
  std::vector<Row> rows;
  for (const tuvo::desktop::ProgramKey& key : tuvo::desktop::kProgramKeys) rows.push_back({KeyParts(key.keys), std::string(key.what)});
  return rows;
}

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

// One row of keys and what they do, the keys padded to a column.
std::string Line(const Row& row) {
  const std::string keys = Joined(row.keys);
  return "  " + (keys.size() < 17 ? Padded(keys, 17) : keys + "   ") + row.what + "\n";
}

// Two spaces in; the top row of the face (GO to ON) in two columns, left half
// first; then the program's own keys.
std::string Text() {
  const std::vector<Row> rows = Rows();
  constexpr std::size_t kTopRowKeys = 9;
  const std::size_t single = rows.size() - kTopRowKeys;
  std::string text;
  for (std::size_t i = 0; i < single; ++i) text += Line(rows[i]);
  constexpr std::size_t kLeft = (kTopRowKeys + 1) / 2;
  for (std::size_t i = single; i < single + kLeft; ++i) {
    const Row& left = rows[i];
    text += "  " + Padded(Joined(left.keys), 8) + Padded(left.what, 14);
    if (i + kLeft < rows.size()) {
      const Row& right = rows[i + kLeft];
      text += Padded(Joined(right.keys), 8) + right.what;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    text += "\n";
  }
  for (const Row& row : ProgramRows()) text += Line(row);
  return text;
}

// Key names bold, the words between them roman, each row a .TP entry.
std::string Man() {
  std::string text;
  bool first = true;
  std::vector<Row> rows = Rows();
  for (Row& row : ProgramRows()) rows.push_back(std::move(row));
  for (const Row& row : rows) {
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
