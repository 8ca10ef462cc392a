#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tuvo::classroom {

// `text` with &, <, >, " and ' written as HTML character references.
std::string HtmlEscape(std::string_view text);

// `text` as a QR code, an inline SVG drawing (black modules on white, with the
// four-module quiet zone), or nullopt when it does not fit in one.
std::optional<std::string> QrSvg(std::string_view text);

// A child's join card: a printable HTML page of its own, with the child's
// and the class's name, the join link written out and as a QR code, and a
// line asking to keep it like a key. The link holds the child's secret, so
// the file is written for the teacher's eyes (the tool makes it 0600).
std::string JoinCard(std::string_view childName, std::string_view className, std::string_view link);

}  // namespace tuvo::classroom
