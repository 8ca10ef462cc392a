#include "class/join_card.h"

#include <qrencode.h>

#include <memory>

namespace tuvo::classroom {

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
  const std::string data(text);
  // Medium error correction: a card that is creased or smudged still reads.
  const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeString8bit(data.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
  if (!code) return std::nullopt;
  constexpr int kQuiet = 4;
  const int width = code->width, size = width + 2 * kQuiet;
  std::string path;
  for (int y = 0; y < width; ++y) {
    for (int x = 0; x < width; ++x) {
      if (code->data[y * width + x] & 1) {
        path += "M" + std::to_string(x + kQuiet) + " " + std::to_string(y + kQuiet) + "h1v1h-1z";
      }
    }
  }
  const std::string s = std::to_string(size);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + s + " " + s +
         "\" width=\"60mm\" height=\"60mm\" shape-rendering=\"crispEdges\" role=\"img\" "
         "aria-label=\"QR code of the join link\"><rect width=\"" + s + "\" height=\"" + s +
         "\" fill=\"#fff\"/><path fill=\"#000\" d=\"" + path + "\"/></svg>";
}

std::string JoinCard(std::string_view childName, std::string_view className, std::string_view link) {
  const std::string name = HtmlEscape(childName), cls = HtmlEscape(className), href = HtmlEscape(link);
  const std::string qr = QrSvg(link).value_or("<p>(The link is too long for a QR code.)</p>");
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"referrer\" content=\"no-referrer\">\n"
         "<title>TUVO: " + name + " joins " + cls + "</title>\n"
         "<style>\nbody { font-family: sans-serif; margin: 2em; }\n"
         "h1 { font-size: 2em; margin-bottom: 0.2em; }\n"
         ".link { font-family: monospace; word-break: break-all; font-size: 0.9em; }\n"
         "@media print { body { margin: 1cm; } }\n</style>\n</head>\n<body>\n"
         "<h1>" + name + "</h1>\n<p>Class: " + cls + "</p>\n"
         "<p>To join the class on a computer or tablet, scan the code or open the link.</p>\n" + qr +
         "\n<p class=\"link\"><a href=\"" + href + "\">" + href + "</a></p>\n"
         "<p>Keep this card like a key: whoever has the link plays as " + name +
         ". If it is lost, ask the teacher for a new one; the old one then stops working.</p>\n"
         "</body>\n</html>\n";
}

}  // namespace tuvo::classroom
