// The built-in stamps: their words, their content and the font resource
// their lettering uses.
#include "render/annotation_stamps.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "pdf/fonts/font_tables.h"
#include "pdf/syntax/syntax.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

constexpr std::pair<std::string_view, std::string_view> kStamps[] = {
    {"Approved", "APPROVED"},
    {"Experimental", "EXPERIMENTAL"},
    {"NotApproved", "NOT APPROVED"},
    {"AsIs", "AS IS"},
    {"Expired", "EXPIRED"},
    {"NotForPublicRelease", "NOT FOR PUBLIC RELEASE"},
    {"Confidential", "CONFIDENTIAL"},
    {"Final", "FINAL"},
    {"Sold", "SOLD"},
    {"Departmental", "DEPARTMENTAL"},
    {"ForComment", "FOR COMMENT"},
    {"TopSecret", "TOP SECRET"},
    {"Draft", "DRAFT"},
    {"ForPublicRelease", "FOR PUBLIC RELEASE"},
};

constexpr std::string_view kLetteringFont = "Helvetica-Bold";
// Cap height of the lettering font, thousandths of the font size.
constexpr double kCapHeight = 718;
// The frame: its inset from the box's edge, corner radius and pen.
constexpr double kFrameInset = 2;
constexpr double kCornerRadius = 5;
constexpr double kFramePen = 2;
// Room kept between the frame and the word, and the largest size the word
// is set at (short words would otherwise fill the frame's height).
constexpr double kTextMargin = 8;
constexpr double kMaxTextSize = 20;
// Bezier handle length of a quarter circle, as a fraction of its radius.
constexpr double kArcHandle = 0.5523;

// The word's advance in thousandths of the font size.
double WordWidth(std::string_view word) {
  const int32_t row = fonts::FindStandardFontRow(kLetteringFont);
  double width = 0;
  for (const char c : word) {
    const std::string glyph = c == ' ' ? std::string("space") : std::string(1, c);
    width += row > 0 ? fonts::StandardGlyphWidth(row, glyph).value_or(722) : 722;
  }
  return width;
}

// Appends the numbers, each with a space after it, then the operator.
void Put(TBytes& out, std::initializer_list<double> numbers, std::string_view op) {
  char buffer[32];
  for (const double n : numbers) {
    std::snprintf(buffer, sizeof buffer, "%.3f ", n);
    out += buffer;
  }
  out += op;
  out += '\n';
}

}  // namespace

TBytesView StampWord(TBytesView name) {
  for (const auto& [stamp, word] : kStamps) {
    if (stamp == name) return word;
  }
  return "DRAFT";
}

TBytes StampContent(TBytesView name) {
  const std::string_view word = StampWord(name);
  TBytes out = "q 0.5 G\n";

  // The frame: a rectangle with quarter-circle corners.
  const double x0 = kFrameInset, y0 = kFrameInset;
  const double x1 = kStampWidth - kFrameInset, y1 = kStampHeight - kFrameInset;
  const double r = kCornerRadius, k = kCornerRadius * kArcHandle;
  Put(out, {kFramePen}, "w 1 j");
  Put(out, {x0 + r, y0}, "m");
  Put(out, {x1 - r, y0}, "l");
  Put(out, {x1 - r + k, y0, x1, y0 + r - k, x1, y0 + r}, "c");
  Put(out, {x1, y1 - r}, "l");
  Put(out, {x1, y1 - r + k, x1 - r + k, y1, x1 - r, y1}, "c");
  Put(out, {x0 + r, y1}, "l");
  Put(out, {x0 + r - k, y1, x0, y1 - r + k, x0, y1 - r}, "c");
  Put(out, {x0, y0 + r}, "l");
  Put(out, {x0, y0 + r - k, x0 + r - k, y0, x0 + r, y0}, "c");
  out += "h S\n";

  // The word, outlined, as large as fits inside the frame, centred.
  const double width = WordWidth(word);
  const double size = std::min(kMaxTextSize, (kStampWidth - 2 * kTextMargin) * 1000 / std::max(width, 1.0));
  const double x = (kStampWidth - width * size / 1000) / 2;
  const double y = (kStampHeight - kCapHeight * size / 1000) / 2;
  out += "BT /StampFont ";
  Put(out, {size}, "Tf 1 Tr");
  Put(out, {size / 25}, "w");
  Put(out, {x, y}, "Td");
  out += '(';
  out += word;
  out += ") Tj ET Q\n";
  return out;
}

TPDFDictionary* StampResourceOwner() {
  static TPDFStructure structure;
  static TPDFDictionary* const owner = PDFCast<TPDFDictionary>(structure.Decode(
      "<< /Resources << /Font << /StampFont << /Type /Font /Subtype /Type1 /BaseFont /" + std::string(kLetteringFont) +
      " /Encoding /WinAnsiEncoding >> >> >> >>"));
  return owner;
}

}  // namespace quarvel::render
