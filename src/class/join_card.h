#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tuvo::classroom {

// `text` with &, <, >, " and ' written as HTML character references.
std::string HtmlEscape(std::string_view text);

// `text` as a QR code, an inline SVG drawing (black modules on white, with the
// four-module quiet zone), or nullopt when it does not fit in one.
std::optional<std::string> QrSvg(std::string_view text);

// A printed join card is a child's: their name large, the QR code of the
// join link, a line to scan it by, and the link itself small (for a device
// with no camera, typed by an adult). Cards are printed this many to an A4
// page, two across and three down, each 95 x 92 mm with a dashed line to
// cut along.
inline constexpr std::size_t kCardsPerPage = 6;

struct CardOf {
  std::string childName, link;
};

// The join cards of a class as one printable HTML file, kCardsPerPage to a
// page in the order given. What is for the teacher (what the cards are, how
// to print them, what to do when one is lost) shows on the screen only and
// is never printed. The links hold the children's secrets, so the file is
// for the teacher's eyes (the tool makes it 0600).
std::string JoinCards(std::string_view className, const std::vector<CardOf>& cards);
// One child's card in the same form: a new card (revoke), or one to print
// again alone.
std::string JoinCard(std::string_view childName, std::string_view className, std::string_view link);

// The join link of the first card in a card file (its first link), or
// nullopt when it holds none.
std::optional<std::string> FirstCardLink(std::string_view html);

// A file name's stem made of `name` as written, in any script, safe on every
// file system a teacher may copy it to: '/', '\', ':', '*', '?', '"', '<',
// '>', '|' and control characters (C0, DEL, C1) each made '_', a leading dot
// made '_', and cut to at most `maxBytes` bytes where a character starts,
// never inside a UTF-8 sequence. `name` must be UTF-8 (NameProblem passed);
// the caller adds a prefix or suffix, so that no stem is a name Windows
// keeps for a device ("CON") or ends in a dot or space.
std::string FileNameStem(std::string_view name, std::size_t maxBytes);
// The stem's limit in the names below: with their prefix and ".new.html",
// every name stays under the 143 bytes of the strictest file system a home
// folder is found on (eCryptfs), well under the usual 255.
inline constexpr std::size_t kMaxFileStemBytes = 100;

// The file of the `index`th child's card (from 0): "03-Zoë-Brontë.html".
// Spaces are made '-', so that the card files the tool lists one a line
// also split at white space.
std::string CardFileName(std::size_t index, std::string_view childName);
// The class's file of all its children's cards: "3B cards.html".
std::string ClassCardsFileName(std::string_view className);

}  // namespace tuvo::classroom
