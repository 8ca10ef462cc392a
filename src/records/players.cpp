/*
 * Checks typed player names with ICU and gives each one a display form and a comparison key. It
 * then uses those keys to find, list and name player folders under one data folder, and it keeps
 * the word list each player last used in a small file in their folder. CheckPlayerName is the gate
 * for everything. PlayerFolder and ListPlayers run every folder name they find through it, so a
 * folder whose name it refuses is never taken for a player. The remembered list is read through
 * OpenRegularFile and ReadUpTo and written through WriteAll, so a test's write function reaches it
 * too.
 */
#include "records/players.h"

#include <fcntl.h>
#include <pwd.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "records/disk_file.h"
#include "toy/printable.h"

namespace tuvo::records {
namespace {

// Both sentences close the refusals CheckPlayerName builds, after a part that names what was
// wrong.
constexpr std::string_view kAllowed = "a player's name has letters, digits, spaces, hyphens and apostrophes only";
constexpr std::string_view kNeedsOne = "a player's name needs at least one letter or digit";
constexpr std::string_view kDefaultFolder = "_default";  // "_" is in no name
// The file in a player's folder that holds their remembered list; RememberList writes it through a
// neighbour with ".new" added.
constexpr std::string_view kListFile = "list-in-use";
// A remembered list is one path: no more than this is read of it.
constexpr std::size_t kMaxRememberedBytes = 64 * 1024;

// The name as typed, for a message: its control characters escaped, so that
// they cannot act on the terminal that shows it.
std::string Quoted(std::string_view name) { return "\"" + Printable(name) + "\""; }

// Two ICU passes. The first has no buffer and only measures, so U_BUFFER_OVERFLOW_ERROR is
// expected there; any other failure, such as a malformed byte sequence, means the text is not
// UTF-8. The second pass fills a buffer of exactly the measured number of UTF-16 units.
std::optional<std::u16string> FromUtf8(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  std::u16string out(static_cast<std::size_t>(length), u'\0');
  status = U_ZERO_ERROR;
  u_strFromUTF8(out.data(), length, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  return out;
}

// Measures, then fills, as FromUtf8 does, going back to UTF-8.
std::string ToUtf8(const std::u16string& text) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strToUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  std::string out(static_cast<std::size_t>(length), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), length, nullptr, text.data(), static_cast<int32_t>(text.size()), &status);
  return out;
}

// The buffer is three units per input unit plus 8, which leaves room for text that normalisation
// lengthens. If ICU still fails, the text comes back unnormalised rather than lost.
std::u16string Nfc(const std::u16string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  std::u16string out(text.size() * 3 + 8, u'\0');
  const int32_t length = unorm2_normalize(nfc, text.data(), static_cast<int32_t>(text.size()), out.data(),
                                          static_cast<int32_t>(out.size()), &status);
  if (U_FAILURE(status)) return text;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// Full case folding can lengthen text, as "ß" folding to "ss" does, hence the same roomy buffer; a
// failure returns the text unfolded.
std::u16string Folded(const std::u16string& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::u16string out(text.size() * 3 + 8, u'\0');
  const int32_t length = u_strFoldCase(out.data(), static_cast<int32_t>(out.size()), text.data(),
                                       static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status)) return text;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// HOME counts only when it is absolute. Otherwise the password database entry for the real user is
// used, and "/" is the last resort, so a path built on it is still absolute.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return "/";
}

}  // namespace

// Works on UTF-16 after NFC, so a letter typed as a base plus a combining accent counts once: "e"
// followed by U+0301 becomes one "é". Code points are tested in turn, and the first one not
// allowed ends the check. Length, spaces at either end and the need for a letter or digit are
// tested only after every character has passed.
NameCheck CheckPlayerName(std::string_view typed) {
  if (typed.empty()) return {std::nullopt, std::string(kNeedsOne)};
  std::optional<std::u16string> text = FromUtf8(typed);
  if (!text) return {std::nullopt, "the player's name is not UTF-8 text"};
  std::u16string name = Nfc(*text);
  std::replace(name.begin(), name.end(), u'\u2019', u'\'');  // a typographic apostrophe is one

  int count = 0;
  bool afterLetter = false;
  bool letterOrDigit = false;
  // U16_NEXT moves i past a whole code point, so a surrogate pair is one character and one count.
  for (std::size_t i = 0; i < name.size();) {
    UChar32 c;
    U16_NEXT(name.data(), i, name.size(), c);
    ++count;
    const uint32_t category = U_GET_GC_MASK(c);
    const bool letter = (category & U_GC_L_MASK) != 0;
    // A combining mark is allowed only straight after a letter or another mark. A name cannot
    // start with one, nor put one on a digit, space, hyphen or apostrophe.
    const bool mark = (category & U_GC_M_MASK) != 0 && afterLetter;
    if (!(letter || mark || (category & U_GC_ND_MASK) != 0 || c == ' ' || c == '-' || c == '\'')) {
      // Control and format characters are not quoted back; the refusal names only their kind.
      if ((category & (U_GC_CC_MASK | U_GC_CF_MASK)) != 0) return {std::nullopt, "the name has a control character; " + std::string(kAllowed)};
      std::u16string one;
      // i already points past c, so the character is the U16_LENGTH(c) units just before it: one,
      // or two for a surrogate pair.
      one += name.substr(i - static_cast<std::size_t>(U16_LENGTH(c)), static_cast<std::size_t>(U16_LENGTH(c)));
      return {std::nullopt, Quoted(typed) + " has '" + ToUtf8(one) + "'; " + std::string(kAllowed)};
    }
    afterLetter = letter || mark;
    letterOrDigit = letterOrDigit || letter || (category & U_GC_ND_MASK) != 0;
  }
  // count is in code points after NFC, so 32 accented letters pass when each composes into one
  // character.
  if (count > kMaxPlayerNameLength) {
    return {std::nullopt, Quoted(typed) + " has " + std::to_string(count) + " characters; a player's name has at most " +
                              std::to_string(kMaxPlayerNameLength)};
  }
  if (name.front() == u' ') return {std::nullopt, Quoted(typed) + " starts with a space; a player's name may not"};
  if (name.back() == u' ') return {std::nullopt, Quoted(typed) + " ends with a space; a player's name may not"};
  if (!letterOrDigit) return {std::nullopt, Quoted(typed) + " has no letter or digit; " + std::string(kNeedsOne)};
  // The key is folded and then put in NFC again, since folding may leave text out of NFC. "Zoë"
  // and "ZOË" both give the key "zoë".
  return {PlayerName{ToUtf8(name), ToUtf8(Nfc(Folded(name)))}, ""};
}

std::string PlayersFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is invalid and ignored.
  const std::filesystem::path base = data != nullptr && data[0] == '/'
                                         ? std::filesystem::path(data)
                                         : std::filesystem::path(HomeFolder()) / ".local" / "share";
  return (base / "tuvo" / "players").string();
}

std::string DefaultPlayerFolder(const std::string& players) {
  return (std::filesystem::path(players) / kDefaultFolder).string();
}

// A missing or unreadable players folder leaves the iterator empty (error_code, not an exception),
// and the answer is then players/name.shown. Folders are matched by key, so for "anna" an existing
// "Anna" is taken. A folder whose name CheckPlayerName refuses, "_default" among them, never
// matches.
std::string PlayerFolder(const std::string& players, const PlayerName& name) {
  std::error_code error;
  std::string found;
  for (const auto& entry : std::filesystem::directory_iterator(players, error)) {
    const std::string folder = entry.path().filename().string();
    const NameCheck check = CheckPlayerName(folder);
    if (!check.name || check.name->key != name.key || !entry.is_directory(error)) continue;
    // The name as written wins over another spelling of it; else the first A to Z.
    if (folder == name.shown) return entry.path().string();
    // found is the smallest matching folder name in byte order: with "ANNA" and "Anna" on disk,
    // "ANNA" is chosen.
    if (found.empty() || folder < found) found = folder;
  }
  return (std::filesystem::path(players) / (found.empty() ? name.shown : found)).string();
}

// Each listed name is the folder's name as CheckPlayerName gives it back, in NFC. The default
// folder drops out because that check refuses it.
std::vector<std::string> ListPlayers(const std::string& players) {
  std::vector<PlayerName> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(players, error)) {
    const NameCheck check = CheckPlayerName(entry.path().filename().string());
    if (check.name && entry.is_directory(error)) names.push_back(*check.name);
  }
  // A player with two folders is listed once, by the folder PlayerFolder takes.
  std::sort(names.begin(), names.end(),
            [](const PlayerName& a, const PlayerName& b) { return a.key != b.key ? a.key < b.key : a.shown < b.shown; });
  // After sorting by key and then by shown, std::unique keeps the first of each run of equal keys,
  // which is the smallest shown. "Anna" and "ANNA" therefore list as "ANNA".
  names.erase(std::unique(names.begin(), names.end(), [](const PlayerName& a, const PlayerName& b) { return a.key == b.key; }),
              names.end());
  std::vector<std::string> shown;
  for (const PlayerName& n : names) shown.push_back(n.shown);
  return shown;
}

// Any failure reads as no remembered list: a missing file, one that is not regular, or a read
// error (which keeps the bytes read so far). Only the first line is returned, which drops the
// newline RememberList writes. A file with no line end gives all of its bytes, at most 64 KiB.
std::string RememberedList(const std::string& playerFolder) {
  // Whatever stands there, a named pipe never keeps the start waiting.
  const OpenedFile file = OpenRegularFile((std::filesystem::path(playerFolder) / kListFile).string(), O_RDONLY);
  if (file.fd < 0) return "";
  std::string bytes;
  int error = 0;
  ReadUpTo(file.fd, kMaxRememberedBytes, bytes, error);
  ::close(file.fd);
  return bytes.substr(0, bytes.find_first_of("\r\n"));
}

// An empty listPath removes the file. A file that is already absent counts as success, since
// std::filesystem::remove sets no error for it.
bool RememberList(const std::string& playerFolder, const std::string& listPath) {
  const std::filesystem::path folder(playerFolder);
  const std::filesystem::path file = folder / kListFile;
  std::error_code error;
  if (listPath.empty()) {
    std::filesystem::remove(file, error);
    return !error;
  }
  std::filesystem::create_directories(folder, error);
  // Written beside it, then put in its place: the list remembered before
  // stays whole until the new one is.
  const std::filesystem::path fresh = folder / (std::string(kListFile) + ".new");
  std::filesystem::remove(fresh, error);  // whatever an earlier start left there
  // O_EXCL refuses a path that still exists, a link included, so the new list goes only into a
  // file this call made.
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const std::string bytes = listPath + "\n";
  int writeError = 0;
  // The file is renamed over list-in-use only when every byte is written and the close succeeds. A
  // rename within one folder replaces the old file in one step.
  const bool written = WriteAll(fd, bytes, writeError) == bytes.size();
  const bool closed = ::close(fd) == 0;
  if (written && closed) std::filesystem::rename(fresh, file, error);
  // When the rename ran, error holds its result, because rename sets or clears it.
  if (!written || !closed || error) {
    // A full disk leaves no empty file behind.
    std::filesystem::remove(fresh, error);
    return false;
  }
  return true;
}

}  // namespace tuvo::records
