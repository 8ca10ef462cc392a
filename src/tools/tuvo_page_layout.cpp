// Writes what the page shows that the desktop shows too, from the desktop's
// own tables, into the folder it is given; web/assemble.sh takes them:
//   layout.css   the toy window, its face picture and display, the splash and
//                the farewell with every label, picture and button: places,
//                sizes, faces, alignment and colours, in the desktop's pixels
//                at 100 % times --px (one such pixel of the window they sit
//                in, set by tuvo.css)
//   layout.js    window.tuvoLayout: the display's cell count and how long a
//                pressed key shows down
//   texts.json   the texts of the splash and the farewell, and the outlines
//                that cut the toy window and the face pictures, by the page's
//                element ids ("@ID@" in index.html)
#include <QRect>
#include <QSize>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "art/dialog_layout.h"
#include "art/face_layout.h"

namespace {

using namespace tuvo::art;

// "calc(208 * var(--px))": `value` pixels of the window at 100 %.
std::string Px(double value) {
  char number[32];
  std::snprintf(number, sizeof number, "%g", value);
  return std::string("calc(") + number + " * var(--px))";
}

std::string Place(const QRect& r) {
  return "left: " + Px(r.left()) + "; top: " + Px(r.top()) + "; width: " + Px(r.width()) + "; height: " + Px(r.height()) +
         ";";
}

std::string Quoted(std::string_view text, char quote) {
  std::string out(1, quote);
  for (const char c : text) {
    if (c == quote || c == '\\') out += '\\';
    out += c;
  }
  return out + quote;
}

// The face and its substitutes, then the generic family.
std::string FamilyList(std::string_view family) {
  const auto name = [](std::string_view n) {
    return n.find(' ') == std::string_view::npos ? std::string(n) : Quoted(n, '"');
  };
  std::string out = name(family);
  for (const FaceSubstitutes& face : kFaceSubstitutes) {
    if (face.family != family) continue;
    for (const std::string_view substitute : face.substitutes) out += ", " + name(substitute);
  }
  return out + ", sans-serif";
}

// A face in points, as pixels of a 96 dpi window.
std::string Font(const Face& face) {
  return "font-family: " + FamilyList(face.family) + "; font-size: " + Px(face.points * 4 / 3) +
         "; font-weight: " + (face.bold ? "bold" : "normal") + ";";
}

std::string_view TextAlign(Align align) {
  switch (align) {
    case Align::Right:
      return "right";
    case Align::Centre:
      return "center";
    case Align::Left:
      break;
  }
  return "left";
}

QRect Pixels(const Twips& t) { return TwipsRect(t.left, t.top, t.width, t.height); }

void WriteWindowCss(std::ostream& css, const DialogLayout& layout) {
  const QRect size = Pixels(layout.size);
  const QRect frame = Pixels(layout.frame);
  css << "\n#" << layout.pageId << " { --width: " << size.width() << "; --height: " << size.height() << "; }\n";
  css << '#' << layout.framePageId << " { " << Place(frame) << " }\n";
  // The page lays every item out in the window itself, not in the frame.
  for (const DialogItem& item : layout.items) {
    css << '#' << item.pageId << " { " << Place(Pixels(item.rect).translated(frame.topLeft()));
    if (item.kind != ItemKind::Picture) css << ' ' << Font(item.face);
    if (item.kind == ItemKind::Label) css << " text-align: " << TextAlign(item.align) << ';';
    if (item.colour) {
      css << " color: rgb(" << item.colour->red << ' ' << item.colour->green << ' ' << item.colour->blue << ");";
    }
    css << " }\n";
  }
}

std::string LayoutCss() {
  std::ostringstream css;
  css << "/* Made by tuvo-page-layout from the desktop's tables (src/art); do not edit.\n"
         "   Every number is the desktop's, in its pixels at 100 %. */\n";
  css << "#toy { --width: " << kWindowSize.width() << "; --height: " << kWindowSize.height() << "; }\n";
  css << "#toy .face { width: " << Px(kFaceSize.width()) << "; }\n";
  css << "#display { " << Place(kDisplayRect) << " }\n";
  css << "#display .cells { left: " << Px(kCellLeft) << "; }\n";
  css << "#display .cell { width: " << Px(kCellPitch) << "; font-size: " << Px(kDisplayFontPixels)
      << "; line-height: " << Px(kDisplayRect.height()) << "; color: rgb(" << kDisplayLit.red() << ' '
      << kDisplayLit.green() << ' ' << kDisplayLit.blue() << "); }\n";
  WriteWindowCss(css, kSplashLayout);
  WriteWindowCss(css, kFarewellLayout);
  return css.str();
}

std::string LayoutJs() {
  std::ostringstream js;
  js << "// Made by tuvo-page-layout from the desktop's tables (src/art); do not edit.\n"
        "'use strict';\n"
        "window.tuvoLayout = Object.freeze({ displayCells: "
     << kDisplayCells << ", pressLookMs: " << kShortestPressMs << " });\n";
  return js.str();
}

// A fraction of `whole`, as the outline's path gives it.
std::string Fraction(int value, int whole) {
  char number[32];
  std::snprintf(number, sizeof number, "%.5f", static_cast<double>(value) / whole);
  return number;
}

// The path of `r` (right and bottom exclusive) with corners rounded by
// ellipses of `corner`, clockwise from the top edge, in fractions of `box`.
std::string RoundedRectPath(const QRect& r, QSize corner, QSize box) {
  const int rx = corner.width() / 2, ry = corner.height() / 2;
  const int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
  const auto x = [&](int v) { return Fraction(v, box.width()); };
  const auto y = [&](int v) { return Fraction(v, box.height()); };
  const std::string arc = "A" + x(rx) + ' ' + y(ry) + " 0 0 1 ";
  return "M" + x(left + rx) + ' ' + y(top) + "H" + x(right - rx) + arc + x(right) + ' ' + y(top + ry) + "V" +
         y(bottom - ry) + arc + x(right - rx) + ' ' + y(bottom) + "H" + x(left + rx) + arc + x(left) + ' ' +
         y(bottom - ry) + "V" + y(top + ry) + arc + x(left + rx) + ' ' + y(top) + "Z";
}

// The case less the handle's opening, as the toy window's shape is.
std::string OutlinePath(QSize box) {
  return RoundedRectPath(CaseRect(), kCaseCorner, box) + RoundedRectPath(HandleOpeningRect(), kHandleCorner, box);
}

std::string TextsJson() {
  std::string json = "{";
  const auto add = [&json](std::string_view id, std::string_view text) {
    if (json.size() > 1) json += ",\n ";
    json += Quoted(id, '"') + ": " + Quoted(text, '"');
  };
  // The toy window's shape, and the face pictures cut to the same outline.
  add("toy-outline", OutlinePath(kWindowSize));
  add("face-outline", OutlinePath(kFaceSize));
  for (const DialogLayout* layout : {&kSplashLayout, &kFarewellLayout}) {
    if (!layout->titlePageId.empty()) add(layout->titlePageId, layout->title);
    for (const DialogItem& item : layout->items) {
      if (item.kind != ItemKind::Picture) add(item.pageId, DialogText(item));
    }
  }
  return json + "}\n";
}

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (out) return true;
  std::fprintf(stderr, "tuvo-page-layout: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tuvo-page-layout FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const bool written = Write(folder + "/layout.css", LayoutCss()) && Write(folder + "/layout.js", LayoutJs()) &&
                       Write(folder + "/texts.json", TextsJson());
  return written ? 0 : 1;
}
