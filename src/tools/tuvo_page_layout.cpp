// Writes what the page shows that the desktop shows too, from the desktop's
// own tables, into the folder it is given; web/assemble.sh takes them:
//   layout.css   the toy window, its face picture, display and 40 key
//                buttons, the splash and the farewell with every label,
//                picture and button: places, sizes, faces, alignment and
//                colours, in the desktop's pixels at 100 % times --px (one
//                such pixel of the window they sit in, set by tuvo.css); the
//                smallest size the toy keeps so that every key stays a target
//                of kMinTargetCss CSS pixels; and the display's strip that the
//                page pins at the top when the toy's own display is scrolled
//                away
//   layout.js    an ES module whose `layout` is the display's cell count and
//                how long a pressed key shows down
//   texts.json   the texts of the splash and the farewell, and the outlines
//                that cut the toy window and the face pictures, by the page's
//                element ids ("@ID@" in index.html)
#include <QRect>
#include <QRectF>
#include <QSize>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "art/dialog_layout.h"
#include "art/face_layout.h"

namespace {

using namespace tuvo::art;
using tuvo::AllKeys;
using tuvo::Key;
using tuvo::KeyName;

// Every key of the page is a target at least this many CSS pixels wide and
// high (WCAG 2.2's minimum target size), at any window 320 CSS pixels wide
// or more.
constexpr int kMinTargetCss = 24;

// The strip pinned at the top of the stage reaches this many window pixels
// above and below the display, showing it in its bezel.
constexpr int kPinMargin = 4;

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

// "24px": CSS pixels, whole.
std::string CssPx(double value) { return std::to_string(static_cast<int>(std::ceil(value - 1e-9))) + "px"; }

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

// The button of `key`: its zone, grown to the painted key where the key
// reaches past the zone into the face around it (the desktop's U and V
// zones stop short of their keys' lower edge). A zone never grows into
// another zone.
QRect KeyTarget(Key key) {
  const QRect zone = ZoneRect(key);
  const QRectF cap = KeyCapRect(key);
  const QRect capPixels(QPoint(static_cast<int>(std::floor(cap.left())), static_cast<int>(std::floor(cap.top()))),
                        QPoint(static_cast<int>(std::ceil(cap.right())) - 1,
                               static_cast<int>(std::ceil(cap.bottom())) - 1));
  const QRect target = zone.united(capPixels);
  for (const Key other : AllKeys()) {
    if (other == key) continue;
    const QRect theirs = ZoneRect(other);
    if (target.intersects(theirs) && !zone.intersects(theirs)) return zone;
  }
  return target;
}

// The keys, the smallest size of the toy that keeps each of them a target
// of kMinTargetCss CSS pixels, and the display's pinned strip.
void WriteKeysCss(std::ostream& css) {
  css << "\n/* The 40 keys: each zone of the desktop's table, as large as its painted key. */\n";
  int smallest = kWindowSize.width();
  QRect keys;
  for (const Key key : AllKeys()) {
    const QRect target = KeyTarget(key);
    smallest = std::min({smallest, target.width(), target.height()});
    keys = keys.united(target);
    css << "#toy .zone[data-zone=\"" << KeyName(key) << "\"] { " << Place(target) << " }\n";
  }

  // Below the stage's size at which the smallest key would be kMinTargetCss
  // CSS pixels, the toy keeps that size instead of shrinking: a narrow window
  // shows the keys and the display, centred, and cuts the case's sides; a
  // short one scrolls (page.js brings the keys into view). On a short touch
  // screen (a phone held sideways) the toy fills the width, as far as the
  // keys and the pinned display strip above them still fit the stage's height.
  const QRect work = keys.united(kDisplayRect);  // what a child needs in view
  const int pinHeight = kDisplayRect.height() + 2 * kPinMargin;
  const double scale = static_cast<double>(kMinTargetCss) / smallest;
  const std::string width = CssPx(kWindowSize.width() * scale);
  const std::string height = CssPx(kWindowSize.height() * scale);
  const std::string centre = CssPx((work.left() + work.width() / 2.0) * scale);
  css << "\n/* The smallest key is " << smallest << " pixels of the toy: the toy is never drawn smaller than "
      << width << " by " << height << ",\n   so that every key is at least " << kMinTargetCss
      << " CSS pixels each way. */\n";
  css << "@container stage (width < " << width << ") {\n  #toy { width: " << width << "; margin-left: clamp(calc(100cqw - "
      << width << "), calc(50cqw - " << centre << "), 0px); }\n}\n";
  css << "@container stage (height < " << height << ") {\n  #toy { width: " << width << "; }\n}\n";
  css << "@media (pointer: coarse) {\n  @container stage (height < " << height << ") {\n    #toy { width: max(" << width
      << ", min(100cqw, 100cqh * " << kWindowSize.width() << " / " << keys.height() + pinHeight
      << ")); }\n  }\n}\n";

  // The strip of the face around the display, pinned at the top of the page
  // while the toy's own display is out of view.
  const int top = kDisplayRect.top() - kPinMargin;
  css << "\n#pin { --width: " << kWindowSize.width() << "; }\n";
  css << "#pin .strip { height: " << Px(pinHeight)
      << "; background-position: 0 " << Px(-top) << "; background-size: " << Px(kFaceSize.width())
      << " auto; background-color: rgb(" << kCaseColour.red() << ' ' << kCaseColour.green() << ' '
      << kCaseColour.blue() << "); }\n";
  css << "#pin .display { left: " << Px(kDisplayRect.left()) << "; top: " << Px(kPinMargin) << "; width: "
      << Px(kDisplayRect.width()) << "; height: " << Px(kDisplayRect.height()) << "; }\n";
}

std::string LayoutCss() {
  std::ostringstream css;
  css << "/* Made by tuvo-page-layout from the desktop's tables (src/art); do not edit.\n"
         "   Every number is the desktop's, in its pixels at 100 %. */\n";
  css << "#toy { --width: " << kWindowSize.width() << "; --height: " << kWindowSize.height() << "; }\n";
  css << "#toy .face { width: " << Px(kFaceSize.width()) << "; }\n";
  css << "#display { " << Place(kDisplayRect) << " }\n";
  css << "#display .cells, #pin .cells { left: " << Px(kCellLeft) << "; }\n";
  css << "#display .cell, #pin .cell { width: " << Px(kCellPitch) << "; font-size: " << Px(kDisplayFontPixels)
      << "; line-height: " << Px(kDisplayRect.height()) << "; color: rgb(" << kDisplayLit.red() << ' '
      << kDisplayLit.green() << ' ' << kDisplayLit.blue() << "); }\n";
  WriteKeysCss(css);
  WriteWindowCss(css, kSplashLayout);
  WriteWindowCss(css, kFarewellLayout);
  return css.str();
}

std::string LayoutJs() {
  std::ostringstream js;
  js << "// Made by tuvo-page-layout from the desktop's tables (src/art); do not edit.\n"
        "export const layout = Object.freeze({ displayCells: "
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
