/*
 * Builds the printable HTML of a class's join cards and the file names they are saved under.
 * JoinCards escapes the class name and each child's name and link, then lays the cards out
 * kCardsPerPage to a sheet through Card. Each card carries its link as an inline SVG QR code that
 * QrSvg draws with libqrencode. FirstCardLink reads the first href back out of such a file and
 * undoes exactly the five references HtmlEscape writes. FileNameStem replaces reserved characters
 * and cuts only where a UTF-8 character starts; CardFileName and ClassCardsFileName add their
 * prefix and suffix.
 */
#include "class/join_card.h"

#include <qrencode.h>

#include <cstdio>
#include <memory>
#include <utility>

namespace tuvo::classroom {
namespace {

// The characters of UTF-8 `text` (the bytes that start one).
std::size_t Characters(std::string_view text) {
  std::size_t n = 0;
  // Counts the bytes whose top two bits are not 10, which are the bytes that are not UTF-8
  // continuation bytes. For example, "Zoë" is 4 bytes, where ë is 0xC3 0xAB. Since 0xAB & 0xC0 is
  // 0x80, that byte is skipped and the count is 3.
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The name's size on a card: large, and smaller for a long name, so that
// up to kMaxNameBytes of it fits in two or three lines.
const char* NameSize(std::string_view name) {
  const std::size_t n = Characters(name);
  // The suffix is appended to class="name", so it selects .name.long (22pt) or .name.longer (16pt)
  // in kStyle. For example, 13 characters gives " long", and up to 12 characters keeps the 30pt
  // default.
  return n <= 12 ? "" : n <= 24 ? " long" : " longer";
}

// Each .sheet is a 190mm grid of two 95mm columns and 92mm rows, so six cards fill one A4 page.
// The .sheet + .sheet rule breaks the page before every sheet after the first, and the print media
// query hides the teacher's note.
constexpr std::string_view kStyle =
    "@page { size: A4; margin: 10mm; }\n"
    "* { box-sizing: border-box; }\n"
    "body { font-family: sans-serif; margin: 0; color: #000; background: #fff; }\n"
    ".teacher { max-width: 190mm; margin: 8mm auto; padding: 2mm 6mm; border: 1px solid #bbb;"
    " background: #f4f4f4; font-size: 11pt; line-height: 1.4; }\n"
    ".teacher h1 { font-size: 15pt; }\n"
    ".sheet { width: 190mm; margin: 0 auto 10mm; display: grid; grid-template-columns: 95mm 95mm;"
    " grid-auto-rows: 92mm; }\n"
    ".sheet + .sheet { break-before: page; }\n"
    ".card { border: 0.3mm dashed #888; padding: 5mm 4mm 3mm; display: flex; flex-direction: column;"
    " align-items: center; text-align: center; overflow: hidden; break-inside: avoid; }\n"
    ".name { font-size: 30pt; line-height: 1.1; margin: 0; overflow-wrap: anywhere; }\n"
    ".name.long { font-size: 22pt; }\n"
    ".name.longer { font-size: 16pt; }\n"
    ".class { font-size: 11pt; margin: 1mm 0 0; }\n"
    ".qr { margin: auto 0; }\n"
    ".qr svg { display: block; width: 46mm; height: 46mm; }\n"
    ".scan { font-size: 13pt; margin: 0; }\n"
    ".link { font: 6pt/1.2 monospace; color: #444; word-break: break-all; margin: 1.5mm 0 0; }\n"
    ".link a { color: inherit; text-decoration: none; }\n"
    "@media print { .teacher { display: none; } .sheet { margin: 0; } }\n";

// `className` arrives already escaped by JoinCards and goes in as it is. NameSize gets the raw
// name so that entities do not inflate the count. QrSvg gets the unescaped link because the code
// must carry the link's own bytes.
std::string Card(const CardOf& card, const std::string& className) {
  const std::string name = HtmlEscape(card.childName), href = HtmlEscape(card.link);
  const std::string qr = QrSvg(card.link).value_or("<p>(The link is too long for a QR code.)</p>");
  return "<section class=\"card\" aria-label=\"" + name + "\">\n"
         "<h2 class=\"name" + NameSize(card.childName) + "\">" + name + "</h2>\n"
         "<p class=\"class\">TUVO &middot; class " + className + "</p>\n"
         "<div class=\"qr\">" + qr + "</div>\n"
         "<p class=\"scan\">Scan me to join your class!</p>\n"
         "<p class=\"link\"><a href=\"" + href + "\">" + href + "</a></p>\n"
         "</section>\n";
}

}  // namespace

// Works byte by byte, so UTF-8 multi-byte sequences pass through unchanged: none of their bytes
// equals one of the five ASCII characters. Empty text gives "".
std::string HtmlEscape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::optional<std::string> QrSvg(std::string_view text) {
  // A copy is made so that libqrencode gets a NUL-terminated string. Version 0 lets the library
  // pick the smallest version that fits, and a null result becomes nullopt.
  const std::string data(text);
  // Medium error correction: a card that is creased or smudged still reads.
  const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeString8bit(data.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
  if (!code) return std::nullopt;
  constexpr int kQuiet = 4;
  // One SVG unit is one module, and the viewBox adds the quiet zone on every side. For example, a
  // version 1 code is 21 modules wide, so size is 21 + 8 = 29.
  const int width = code->width, size = width + 2 * kQuiet;
  std::string path;
  for (int y = 0; y < width; ++y) {
    for (int x = 0; x < width; ++x) {
      // The low bit of each byte of libqrencode's data marks a dark module. Each dark module is
      // drawn as a 1x1 square subpath, shifted by the quiet zone.
      if (code->data[y * width + x] & 1) {
        path += "M" + std::to_string(x + kQuiet) + " " + std::to_string(y + kQuiet) + "h1v1h-1z";
      }
    }
  }
  const std::string s = std::to_string(size);
  // The white rect covers the whole viewBox, including the quiet zone. On a card, the 60mm
  // attributes give way to the .qr svg rule of 46mm.
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + s + " " + s +
         "\" width=\"60mm\" height=\"60mm\" shape-rendering=\"crispEdges\" role=\"img\" "
         "aria-label=\"QR code of the join link\"><rect width=\"" + s + "\" height=\"" + s +
         "\" fill=\"#fff\"/><path fill=\"#000\" d=\"" + path + "\"/></svg>";
}

std::string JoinCards(std::string_view className, const std::vector<CardOf>& cards) {
  const std::string cls = HtmlEscape(className);
  // cards[0] is read only when there is exactly one card, so an empty vector gives the plural
  // title, the teacher's note and no sheets.
  const bool one = cards.size() == 1;
  const std::string title = one ? "Join card of " + HtmlEscape(cards[0].childName) + ", class " + cls
                                : "Join cards of class " + cls;
  // Rounds up: 13 cards give (13 + 5) / 6 = 3 pages.
  const std::size_t pages = (cards.size() + kCardsPerPage - 1) / kCardsPerPage;
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"referrer\" content=\"no-referrer\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>TUVO: " + title + "</title>\n<style>\n" + std::string(kStyle) + "</style>\n</head>\n<body>\n"
      "<div class=\"teacher\">\n<h1>" + title + "</h1>\n"
      "<p>" +
      (one ? std::string("Print this page (this note is not printed) and cut along the dashed line.")
           : std::to_string(cards.size()) + " cards, " + std::to_string(kCardsPerPage) + " to an A4 page (" +
                 std::to_string(pages) + (pages == 1 ? " page" : " pages") +
                 "): print this page (this note is not printed) and cut along the dashed lines.") +
      "</p>\n"
      "<p>A card lets whoever holds it play as that child and send words to the class: give each card to its "
      "child only. The link under the code is for typing where no camera can scan it. If a card is lost, "
      "<code>tuvo-class revoke</code> writes a new one, and the lost one stops working.</p>\n</div>\n";
  for (std::size_t page = 0; page < pages; ++page) {
    html += "<div class=\"sheet\">\n";
    // Page p holds indices 6p up to the smaller of 6p + 5 and the last card, so only the last page
    // can be short. With 13 cards, page 2 holds card 12 alone.
    for (std::size_t i = page * kCardsPerPage; i < cards.size() && i < (page + 1) * kCardsPerPage; ++i) {
      html += Card(cards[i], cls);
    }
    html += "</div>\n";
  }
  return html + "</body>\n</html>\n";
}

std::string JoinCard(std::string_view childName, std::string_view className, std::string_view link) {
  // Goes through JoinCards with a one-element vector, so the title reads "Join card of NAME, class
  // CLASS" and the note is the singular one.
  return JoinCards(className, {CardOf{std::string(childName), std::string(link)}});
}

std::optional<std::string> FirstCardLink(std::string_view html) {
  constexpr std::string_view kHref = "<a href=\"";
  // In JoinCards output, the teacher's note holds no anchor, so the first href is the first card's
  // link.
  const std::size_t start = html.find(kHref);
  if (start == std::string_view::npos) return std::nullopt;
  // Escaping writes '"' as &quot;, so the next '"' closes the attribute. A missing open or close
  // quote gives nullopt.
  const std::size_t end = html.find('"', start + kHref.size());
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view escaped = html.substr(start + kHref.size(), end - start - kHref.size());
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string link;
  // At each position, each entity is tried. An '&' that starts none of them is copied as it is, so
  // "a&amp;b&x" gives "a&b&x".
  for (std::size_t at = 0; at < escaped.size();) {
    bool entity = false;
    for (const auto& [name, c] : kEntities) {
      if (escaped.substr(at, name.size()) == name) {
        link += c, at += name.size(), entity = true;
        break;
      }
    }
    if (!entity) link += escaped[at++];
  }
  return link;
}

std::string FileNameStem(std::string_view name, std::size_t maxBytes) {
  std::string stem;
  for (std::size_t at = 0; at < name.size();) {
    const auto c = static_cast<unsigned char>(name[at]);
    // The length of the character is read from its lead byte. Near the end of `name`, substr
    // clamps, so a truncated sequence is copied as far as it goes.
    const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    const std::string_view one = name.substr(at, length);
    at += length;
    // C1 controls U+0080 to U+009F are encoded as 0xC2 followed by 0x80 to 0x9F.
    const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(one[1]) < 0xA0;
    // Only the lead byte is tested. A lead byte of 0xC2 or above never matches a control or the
    // ASCII list, and a refused character is replaced whole by one '_'.
    const bool refused = c < 0x20 || c == 0x7F || c1 || std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) !=
                                                              std::string_view::npos;
    // Only a dot at the very start is replaced, so "..x" gives "_.x".
    const std::string_view put = refused || (stem.empty() && c == '.') ? std::string_view("_") : one;
    // Stops at the first character that would pass maxBytes, so no sequence is split. With
    // maxBytes 3, "aë" fits whole, and "aaë" stops at "aa".
    if (stem.size() + put.size() > maxBytes) break;
    stem += put;
  }
  return stem;
}

std::string CardFileName(std::size_t index, std::string_view childName) {
  std::string stem = FileNameStem(childName, kMaxFileStemBytes);
  for (char& c : stem) {
    // The space is replaced after cutting, which keeps the byte count the same.
    if (c == ' ') c = '-';
  }
  // 24 bytes hold the 20 digits of the largest 64-bit size_t, the '-' and the NUL.
  char number[24];
  // Numbers from 1 and pads to two digits: index 2 gives "03-". Index 99 and above widens to
  // "100-" and beyond.
  std::snprintf(number, sizeof number, "%02zu-", index + 1);
  return number + stem + ".html";
}

std::string ClassCardsFileName(std::string_view className) {
  // Unlike card file names, this keeps spaces, including the one in the " cards.html" suffix.
  return FileNameStem(className, kMaxFileStemBytes) + " cards.html";
}

}  // namespace tuvo::classroom
