#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// The settings a class's server needs for the page's teacher's view: CORS,
// which a CouchDB keeps for each node in its configuration. A school's
// server may serve several schools' pages, and other programs, so a setting
// that is a list is only ever added to, and nothing else is touched.
namespace tuvo::classroom {

// The items of a list as CouchDB keeps one ("a, b,c"): split at commas,
// each trimmed of spaces and tabs, empty ones dropped.
std::vector<std::string> ListItems(std::string_view list);

// `list` with `item` added at its end, unless it holds it already (compared
// exactly, or without regard to ASCII case when not `caseSensitive`), as
// "a, b, item": the form both CouchDB and the test stand-in split.
std::string WithListItem(std::string_view list, std::string_view item, bool caseSensitive);

struct ConfigSetting {
  std::string section, key, value;
  bool operator==(const ConfigSetting&) const = default;
};

// What lets a page at `origin` (scheme://host[:port]) in, given the node's
// [cors] section as it is (`cors`: key to value; absent keys are not set):
// CORS on, the origin added to cors/origins, and the methods and headers
// the page uses added to cors/methods and cors/headers where those are set
// (not set, CouchDB's own lists already hold them). Only the settings that
// change are given, enable_cors always. cors/credentials and the session
// cookie's settings are never among them: the page sends no cookie.
std::vector<ConfigSetting> CorsSettings(std::string_view origin, const std::map<std::string, std::string>& cors);

}  // namespace tuvo::classroom
