// TPDFContentRun: inline images (BI ... ID data EI). The dictionary and
// the data are cut from the content so that image bytes are never read as
// operators; drawing them is the image service's business.
#include <cmath>
#include <cstdint>

#include "render/interp.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

struct TInlineImageData {
  std::vector<std::pair<TBytes, TBytesView>> Entries;
  TBytesView Data;
  TBytesView Find(TBytesView key, TBytesView abbreviation = {}) const;
};

// Components of an inline image colour space written as a name; 0 when
// unknown (a resource name, or an array).
int Components(TBytesView space) {
  if (space == "/G" || space == "/DeviceGray" || space == "/I" || space == "/Indexed" || space == "/CalGray") return 1;
  if (space == "/RGB" || space == "/DeviceRGB" || space == "/CalRGB") return 3;
  if (space == "/CMYK" || space == "/DeviceCMYK") return 4;
  return 0;
}

bool IsTrue(TBytesView value) { return value == "true"; }

// "EI" at position that stands alone: after white space, before white
// space, a delimiter or the end.
bool EndsImageAt(TBytesView content, size_t at) {
  if (at + 2 > content.size() || content[at] != 'E' || content[at + 1] != 'I') return false;
  if (at > 0 && !TPDFContentTokenizer::IsWhite(content[at - 1])) return false;
  if (at + 2 == content.size()) return true;
  const char next = content[at + 2];
  return TPDFContentTokenizer::IsWhite(next) || next == '/' || next == '[' || next == '<' || next == '(' ||
         next == '%';
}

TBytesView TInlineImageData::Find(TBytesView key, TBytesView abbreviation) const {
  for (const auto& [name, value] : Entries) {
    if (name == key || (!abbreviation.empty() && name == abbreviation)) return value;
  }
  return {};
}

}  // namespace

void TPDFContentRun::InlineImage() {
  const TBytesView content = FTokens.Content();
  TInlineImageData image;
  TBytesView token;
  bool sawID = false;
  while (FTokens.Next(token)) {
    if (token == "ID") {
      sawID = true;
      break;
    }
    if (token.empty() || token[0] != '/') continue;
    TBytes key = ContentName(token);
    if (!FTokens.Next(token)) break;
    size_t valueStart = FTokens.TokenStart();
    if (token == "[") {
      // An array value runs to its "]" (arrays in arrays are counted).
      int depth = 1;
      while (depth > 0 && FTokens.Next(token)) {
        if (token == "[") ++depth;
        if (token == "]") --depth;
      }
    } else if (token == "ID") {
      sawID = true;
      break;
    }
    image.Entries.emplace_back(std::move(key), content.substr(valueStart, FTokens.Position() - valueStart));
  }
  if (!sawID) return;

  // One white-space byte separates ID from the data.
  size_t start = FTokens.Position();
  if (start < content.size() && TPDFContentTokenizer::IsWhite(content[start])) ++start;

  // Unfiltered data of a known layout has a known length; then EI must
  // follow it. Otherwise the first free-standing EI ends the data.
  size_t end = TBytesView::npos;
  if (image.Find("Filter", "F").empty()) {
    const double width = ReadContentNumber(image.Find("Width", "W"));
    const double height = ReadContentNumber(image.Find("Height", "H"));
    const bool mask = IsTrue(image.Find("ImageMask", "IM"));
    const double bits = mask ? 1 : ReadContentNumber(image.Find("BitsPerComponent", "BPC"));
    const int components = mask ? 1 : Components(image.Find("ColorSpace", "CS"));
    if (width >= 1 && height >= 1 && bits >= 1 && bits <= 16 && components > 0 && width <= 1e9 && height <= 1e9) {
      const double rowBytes = std::ceil(width * components * bits / 8);
      const double length = rowBytes * height;
      if (length <= static_cast<double>(content.size() - start)) {
        size_t after = start + static_cast<size_t>(length);
        while (after < content.size() && TPDFContentTokenizer::IsWhite(content[after])) ++after;
        if (EndsImageAt(content, after) || (after + 2 <= content.size() && content.compare(after, 2, "EI") == 0)) {
          image.Data = content.substr(start, static_cast<size_t>(length));
          end = after;
        }
      }
    }
  }
  if (end == TBytesView::npos) {
    size_t at = start;
    while ((at = content.find("EI", at)) != TBytesView::npos && !EndsImageAt(content, at)) ++at;
    end = at == TBytesView::npos ? content.size() : at;
    size_t dataEnd = end;
    if (dataEnd > start && TPDFContentTokenizer::IsWhite(content[dataEnd - 1])) --dataEnd;
    image.Data = content.substr(start, dataEnd - start);
  }
  FTokens.SetPosition(end == content.size() ? end : end + 2);
}

}  // namespace quarvel::render
