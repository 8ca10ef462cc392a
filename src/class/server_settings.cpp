/*
 * Computes the CouchDB configuration writes that let a page at one origin use a class's server
 * over CORS, changing comma-separated lists only by adding to them. ListItems splits a stored
 * list, and WithListItem appends one item unless an equal one is present. CorsSettings runs the
 * node's current [cors] values through both and returns enable_cors in two sections, plus each
 * cors setting whose list of items changes.
 */
#include "class/server_settings.h"

#include <algorithm>
#include <span>

namespace tuvo::classroom {
namespace {

std::string_view Trim(std::string_view text) {
  // Only spaces and tabs are trimmed.
  const auto space = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

bool SameItem(std::string_view a, std::string_view b, bool caseSensitive) {
  if (caseSensitive) return a == b;
  // Lowercases ASCII only, so "get" matches "GET" while non-ASCII bytes must match exactly.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return lower(x) == lower(y);
         });
}

// The methods and headers the page's requests use.
constexpr std::string_view kMethods[] = {"GET", "PUT", "POST", "HEAD", "DELETE"};
constexpr std::string_view kHeaders[] = {"accept", "authorization", "content-type", "origin", "referer"};

}  // namespace

std::vector<std::string> ListItems(std::string_view list) {
  std::vector<std::string> items;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view item = Trim(list.substr(0, comma));
    if (!item.empty()) items.emplace_back(item);
    // Empty pieces are dropped: "a,, b," gives {"a", "b"}.
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
  }
  return items;
}

std::string WithListItem(std::string_view list, std::string_view item, bool caseSensitive) {
  std::vector<std::string> items = ListItems(list);
  if (std::none_of(items.begin(), items.end(), [&](const std::string& i) { return SameItem(i, item, caseSensitive); })) {
    items.emplace_back(item);
  }
  std::string out;
  // The whole list is rebuilt in "a, b" form even when nothing is added, so "a,b" comes back as
  // "a, b".
  for (const std::string& i : items) out += (out.empty() ? "" : ", ") + i;
  return out;
}

std::vector<ConfigSetting> CorsSettings(std::string_view origin, const std::map<std::string, std::string>& cors) {
  std::vector<ConfigSetting> settings = {
      {"chttpd", "enable_cors", "true"},
      {"httpd", "enable_cors", "true"},  // CouchDB before 3.2
  };
  // An absent key reads as "", which ListItems turns into no items.
  const auto now = [&](const char* key) {
    const auto found = cors.find(key);
    return found == cors.end() ? std::string() : found->second;
  };
  // Adds `items` to the list `key`; an origin's case is kept as written.
  const auto add = [&](const char* key, std::span<const std::string_view> items, bool caseSensitive,
                       bool evenIfUnset) {
    const std::string was = now(key);
    // An unset or empty methods or headers list is left as it is. Origins pass evenIfUnset, so
    // they are written even when unset.
    if (ListItems(was).empty() && !evenIfUnset) return;
    std::string list = was;
    for (const std::string_view item : items) list = WithListItem(list, item, caseSensitive);
    // Comparing items rather than text keeps a list that was only reformatted out of the result.
    // For example, methods "GET" becomes "GET, PUT, POST, HEAD, DELETE" and is reported.
    if (ListItems(list) != ListItems(was)) settings.push_back({"cors", key, list});
  };
  // A one-element span over the origin parameter, compared case-sensitively.
  add("origins", {&origin, 1}, true, true);
  add("methods", kMethods, false, false);
  add("headers", kHeaders, false, false);
  return settings;
}

}  // namespace tuvo::classroom
