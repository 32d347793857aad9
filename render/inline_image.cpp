// Inline images: the dictionary between BI and ID is parsed as PDF objects
// entry by entry (so that a string or array holding "ID" is read whole),
// and the end of the data after ID is found without ever reading the data
// as tokens: by the structure of its encoding where the filter has one, by
// its exact size where it is stored raw, else by an "EI" that stands alone.
#include "render/inline_image.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "base/limits.h"
#include "pdf/syntax/char_class.h"
#include "pdf/syntax/parser.h"
#include "pdf/syntax/structure.h"
#include "render/colour_space.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

constexpr size_t npos = TBytesView::npos;

using TAbbreviation = std::pair<TBytesView, TBytesView>;

constexpr TAbbreviation kKeys[] = {
    {"BPC", "BitsPerComponent"}, {"CS", "ColorSpace"}, {"D", "Decode"}, {"DP", "DecodeParms"},
    {"F", "Filter"},             {"H", "Height"},      {"IM", "ImageMask"}, {"I", "Interpolate"},
    {"W", "Width"},              {"L", "Length"},
};
constexpr TAbbreviation kSpaces[] = {
    {"G", "DeviceGray"}, {"RGB", "DeviceRGB"}, {"CMYK", "DeviceCMYK"}, {"I", "Indexed"}};
constexpr TAbbreviation kFilters[] = {
    {"AHx", "ASCIIHexDecode"}, {"A85", "ASCII85Decode"},   {"LZW", "LZWDecode"}, {"Fl", "FlateDecode"},
    {"RL", "RunLengthDecode"}, {"CCF", "CCITTFaxDecode"}, {"DCT", "DCTDecode"},
};

template <size_t N>
TBytesView Expand(TBytesView name, const TAbbreviation (&table)[N]) {
  for (const auto& [shortName, fullName] : table) {
    if (name == shortName) return fullName;
  }
  return name;
}

// Gives a name object its full name when it is an abbreviation of table.
template <size_t N>
void ExpandName(TPDFStructure& scratch, TPDFObject*& obj, const TAbbreviation (&table)[N]) {
  auto* name = PDFCast<TPDFName>(obj);
  if (name == nullptr) return;
  const TBytesView full = Expand(name->GetValue(), table);
  if (full == name->GetValue()) return;
  if (name->IsShared()) {
    obj = scratch.NewName(full);
  } else {
    name->SetTo(full);
  }
}

// Expands a name value, or each name of an array value.
template <size_t N>
TPDFObject* ExpandValue(TPDFStructure& scratch, TPDFObject* value, const TAbbreviation (&table)[N]) {
  if (auto* array = PDFCast<TPDFArray>(value)) {
    for (int i = 0; i < array->GetCount(); ++i) {
      TPDFObject* item = array->GetItem(i);
      TPDFObject* expanded = item;
      ExpandName(scratch, expanded, table);
      if (expanded != item) array->ReplaceNoKill(i, expanded);
    }
    return value;
  }
  ExpandName(scratch, value, table);
  return value;
}

// "EI" or "ID" at position as a keyword: followed by white space, a
// delimiter or the end.
bool KeywordAt(TBytesView content, size_t at, TBytesView word) {
  if (content.substr(at, word.size()) != word) return false;
  const size_t after = at + word.size();
  return after == content.size() || chars::IsWhiteOrDelimiter(content[after]);
}

size_t SkipWhite(TBytesView content, size_t at) {
  while (at < content.size() && chars::IsWhite(content[at])) ++at;
  return at;
}

size_t SkipWhiteAndComments(TBytesView content, size_t at) {
  for (;;) {
    at = SkipWhite(content, at);
    if (at >= content.size() || content[at] != '%') return at;
    while (at < content.size() && content[at] != '\n' && content[at] != '\r') ++at;
  }
}

TPDFObject* ParseAt(TPDFStructure& scratch, TBytesView content, size_t& at) {
  TPDFParser parser(scratch, content, at);
  TPDFObject* obj = parser.ParseObject(0);
  at = parser.Position();
  return obj;
}

void AddEntry(TPDFStructure& scratch, TPDFDictionary* dict, TBytesView key, TPDFObject* value) {
  const TBytesView full = Expand(key, kKeys);
  if (full == "ColorSpace") value = ExpandValue(scratch, value, kSpaces);
  if (full == "Filter") value = ExpandValue(scratch, value, kFilters);
  dict->Add(full, value);
}

// Reads the entries from position up to the ID keyword into dict; true
// with position just after "ID". ID is the operator only where a key is
// due: inside a value (a string, an array) it is part of the value. An EI
// before any ID ends the image without data; content that ends first, or
// an unterminated string, leaves nothing to go on with.
bool ReadDictionary(TBytesView content, size_t& position, TPDFStructure& scratch, TPDFDictionary* dict) {
  size_t at = position;
  for (;;) {
    at = SkipWhiteAndComments(content, at);
    if (at >= content.size()) break;
    // The data may follow ID without a separating byte.
    if (content.substr(at, 2) == "ID") {
      position = at + 2;
      return true;
    }
    if (KeywordAt(content, at, "EI")) {
      position = at + 2;
      return false;
    }
    if (content[at] == '/') {
      const auto* key = PDFCast<TPDFName>(ParseAt(scratch, content, at));
      if (key == nullptr) {
        ++at;  // a "/" that ends the content
        continue;
      }
      at = SkipWhiteAndComments(content, at);
      if (at >= content.size() || content.substr(at, 2) == "ID") continue;
      if (TPDFObject* value = ParseAt(scratch, content, at)) AddEntry(scratch, dict, key->GetValue(), value);
      continue;
    }
    // Something that is no key: an object is passed over whole, a stray
    // delimiter or keyword byte by byte or token by token.
    if (ParseAt(scratch, content, at) != nullptr) continue;
    if (content[at] == '(') break;  // a string that never ends
    if (chars::IsDelimiter(content[at])) {
      ++at;
      continue;
    }
    while (at < content.size() && !chars::IsWhiteOrDelimiter(content[at])) ++at;
  }
  position = content.size();
  return false;
}

// ---- The expected size of the decoded data ----

// A whole number from 1 to 2^31 - 1, else 0.
uint64_t PositiveInteger(const TPDFObject* obj) {
  const auto* number = PDFCast<TPDFNumeric>(obj);
  if (number == nullptr) return 0;
  const double value = number->AsDouble();
  if (!(value >= 1 && value <= 2147483647.0) || value != std::floor(value)) return 0;
  return static_cast<uint64_t>(value);
}

int NamedComponents(TBytesView name, const TPDFNamedSpaceComponents& named) {
  if (name == "DeviceGray" || name == "CalGray" || name == "Indexed") return 1;
  if (name == "DeviceRGB" || name == "CalRGB" || name == "Lab") return 3;
  if (name == "DeviceCMYK") return 4;
  return named ? named(name) : 0;
}

int SpaceComponents(TPDFObject* space, const TPDFNamedSpaceComponents& named) {
  if (const auto* name = PDFCast<TPDFName>(space)) return NamedComponents(name->GetValue(), named);
  if (PDFCast<TPDFArray>(space) == nullptr) return 0;
  // References in the scratch factory lead nowhere, so an array is known
  // by its family and what it holds in line (Indexed is 1 whatever else).
  const TPDFColorSpaceInfo info = DescribeColorSpace(space, TPDFObjectAccess{});
  return info.Family == cfPattern ? 0 : info.Components;
}

// Bytes of the decoded samples (rows of whole bytes), 0 when the
// dictionary does not tell them or they pass the decoded-stream cap.
uint64_t ExpectedSize(const TPDFDictionary* dict, const TPDFNamedSpaceComponents& named) {
  const uint64_t width = PositiveInteger(dict->FindValueByKeyName("Width"));
  const uint64_t height = PositiveInteger(dict->FindValueByKeyName("Height"));
  if (width == 0 || height == 0) return 0;
  const auto* mask = PDFCast<TPDFBoolean>(dict->FindValueByKeyName("ImageMask"));
  uint64_t components = 1;
  uint64_t bits = 1;
  if (mask == nullptr || !mask->AsBoolean()) {
    const int count = SpaceComponents(dict->FindValueByKeyName("ColorSpace"), named);
    if (count <= 0 || count > limits::kMaxDeviceNColorants) return 0;
    components = static_cast<uint64_t>(count);
    bits = PositiveInteger(dict->FindValueByKeyName("BitsPerComponent"));
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) return 0;
  }
  const uint64_t rowBytes = (width * components * bits + 7) / 8;  // below 2^41
  const uint64_t cap = limits::kMaxDecodedStreamSize;
  if (rowBytes > cap / height) return 0;
  return rowBytes * height;
}

// The Filter entry as a list of names ("" for an entry that is no name).
std::vector<TBytes> FilterNames(const TPDFDictionary* dict) {
  std::vector<TBytes> names;
  TPDFObject* filter = dict->FindValueByKeyName("Filter");
  if (const auto* name = PDFCast<TPDFName>(filter)) {
    names.push_back(name->GetValue());
  } else if (const auto* array = PDFCast<TPDFArray>(filter)) {
    for (TPDFObject* item : array->Items()) {
      const auto* itemName = PDFCast<TPDFName>(item);
      names.emplace_back(itemName != nullptr ? TBytesView(itemName->GetValue()) : TBytesView{});
    }
  }
  return names;
}

// A PNG predictor on Flate adds a tag byte to every row of the inflated
// data.
bool HasRowTags(const TPDFDictionary* dict) {
  TPDFObject* parms = dict->FindValueByKeyName("DecodeParms");
  if (auto* array = PDFCast<TPDFArray>(parms)) parms = array->GetItem(0);
  const auto* parmsDict = PDFCast<TPDFDictionary>(parms);
  return parmsDict != nullptr && parmsDict->IntValue("Predictor", 1) >= 10;
}

// ---- Finding the end of the data ----

// Where the data ends (exclusive) and where its EI starts.
struct TEnd {
  size_t DataEnd = npos;
  size_t EI = npos;
};

// An EI after optional white space from at, as the rules that know where
// the data ends require.
TEnd EndWithEI(TBytesView content, size_t dataEnd) {
  const size_t ei = SkipWhite(content, dataEnd);
  if (!KeywordAt(content, ei, "EI")) return {};
  return {dataEnd, ei};
}

bool TextByte(char c) {
  const auto u = static_cast<uint8_t>(c);
  return u == 0 || u == 9 || u == 10 || u == 12 || u == 13 || (u >= 32 && u <= 126);
}

// The "EI"s that may end data starting at start, in order: after white
// space (or at the start), before white space, a delimiter or the end,
// and, when ten more bytes follow, not followed by binary bytes.
class TEndCandidates {
 public:
  TEndCandidates(TBytesView content, size_t start) : FContent(content), FStart(start), FScan(start) {}

  // The next candidate, as the data end before it and its EI.
  TEnd Next() {
    constexpr size_t kLookAhead = 10;
    for (;;) {
      const size_t at = FContent.find("EI", FScan);
      if (at == npos) {
        FScan = FContent.size();
        return {};
      }
      FScan = at + 1;
      if (at > FStart && !chars::IsWhite(FContent[at - 1])) continue;
      if (!KeywordAt(FContent, at, "EI")) continue;
      const TBytesView after = FContent.substr(at + 2);
      if (after.size() >= kLookAhead && !std::all_of(after.begin(), after.begin() + kLookAhead, TextByte)) continue;
      return {at > FStart ? at - 1 : at, at};
    }
  }

 private:
  TBytesView FContent;
  size_t FStart;
  size_t FScan;
};

// JPEG data from its SOI: the markers are walked to the EOI, entropy-coded
// data scanned for the next marker.
size_t ScanEntropyData(TBytesView content, size_t at) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(content.data());
  while (at < content.size()) {
    const void* found = std::memchr(bytes + at, 0xFF, content.size() - at);
    if (found == nullptr) return content.size();
    const size_t ff = static_cast<size_t>(static_cast<const uint8_t*>(found) - bytes);
    if (ff + 1 >= content.size()) return content.size();
    const uint8_t next = bytes[ff + 1];
    // Stuffed FF 00 and restart markers belong to the entropy data.
    if (next != 0 && !(next >= 0xD0 && next <= 0xD7)) return ff;
    at = ff + 2;
  }
  return content.size();
}

TEnd JpegEnd(TBytesView content, size_t start) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(content.data());
  const size_t size = content.size();
  size_t at = start + 2;  // after SOI
  for (;;) {
    if (at >= size || bytes[at] != 0xFF) return {};
    while (at + 1 < size && bytes[at + 1] == 0xFF) ++at;  // fill bytes
    if (at + 1 >= size) return {};
    const uint8_t marker = bytes[at + 1];
    at += 2;
    if (marker == 0xD9) return EndWithEI(content, at);
    if (marker == 0x00) return {};
    if (marker >= 0xD0 && marker <= 0xD7) {
      at = ScanEntropyData(content, at);
      continue;
    }
    if (marker == 0x01 || marker == 0xD8) continue;  // markers without a segment
    if (at + 2 > size) return {};
    const size_t length = (size_t(bytes[at]) << 8) | bytes[at + 1];
    if (length < 2 || length > size - at) return {};
    at += length;
    if (marker == 0xDA) at = ScanEntropyData(content, at);
  }
}

bool IsA85Byte(char c) { return (c >= '!' && c <= 'u') || c == 'z' || chars::IsWhite(c); }

// ASCII base-85 ends at its "~>" (or a "~" that white space and EI follow).
TEnd A85End(TBytesView content, size_t start) {
  size_t at = start;
  while (at < content.size() && IsA85Byte(content[at])) ++at;
  if (at >= content.size() || content[at] != '~') return {};
  if (at + 1 < content.size() && content[at + 1] == '>') return EndWithEI(content, at + 2);
  if (at + 1 < content.size() && chars::IsWhite(content[at + 1])) return EndWithEI(content, at + 1);
  return {};
}

TEnd HexEnd(TBytesView content, size_t start) {
  const size_t close = content.find('>', start);
  return close == npos ? TEnd{} : EndWithEI(content, close + 1);
}

// Counts the bytes that inflating a growing prefix of zlib data gives
// (after run-length decoding when runLength), without keeping them: fed
// chunk by chunk, it knows after each chunk what inflating everything fed
// so far at once would give, so trying many ends costs one pass.
class TInflateCounter {
 public:
  explicit TInflateCounter(bool runLength) : FRunLength(runLength) { FLive = inflateInit(&FStream) == Z_OK; }
  ~TInflateCounter() {
    if (FLive) inflateEnd(&FStream);
  }
  TInflateCounter(const TInflateCounter&) = delete;
  TInflateCounter& operator=(const TInflateCounter&) = delete;

  uint64_t Count() const { return FCount; }

  // Inflates chunk, the bytes that follow those fed before; stops once the
  // count reaches enough (nothing more is fed then).
  void Feed(TBytesView chunk, uint64_t enough) {
    constexpr size_t kMaxSlice = size_t(1) << 30;  // zlib counts in 32 bits
    while (FLive && FCount < enough) {
      if (FStream.avail_in == 0 && !chunk.empty()) {
        const size_t slice = std::min(chunk.size(), kMaxSlice);
        FStream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
        FStream.avail_in = static_cast<uInt>(slice);
        chunk.remove_prefix(slice);
      } else if (FStream.avail_in == 0 && !FPending) {
        return;  // all fed, all given out
      }
      FStream.next_out = FBuffer;
      FStream.avail_out = sizeof FBuffer;
      const int rc = inflate(&FStream, Z_NO_FLUSH);
      Take(sizeof FBuffer - FStream.avail_out);
      // A full buffer may leave output waiting inside zlib.
      FPending = FStream.avail_out == 0;
      // Z_BUF_ERROR asks for more input; anything else but Z_OK is the end
      // of the zlib data or damage, after which more input gives nothing.
      if (rc == Z_OK || (rc == Z_BUF_ERROR && FStream.avail_in == 0)) continue;
      inflateEnd(&FStream);
      FLive = false;
    }
  }

 private:
  void Take(size_t produced) {
    if (!FRunLength) {
      FCount += produced;
      return;
    }
    for (size_t i = 0; i < produced && !FRunEnded; ++i) {
      const uint8_t b = FBuffer[i];
      if (FLiteral > 0) {
        ++FCount;
        --FLiteral;
      } else if (FRepeat > 0) {
        FCount += FRepeat;
        FRepeat = 0;
      } else if (b < 128) {
        FLiteral = b + 1u;
      } else if (b > 128) {
        FRepeat = 257u - b;
      } else {
        FRunEnded = true;
      }
    }
  }

  z_stream FStream{};
  bool FLive = false;
  bool FPending = false;
  bool FRunLength;
  // Run-length state: bytes of a literal run still to come, the length of
  // a repeat whose byte is next.
  unsigned FLiteral = 0;
  unsigned FRepeat = 0;
  bool FRunEnded = false;
  uint64_t FCount = 0;
  Bytef FBuffer[16384];
};

// Flate data of a known decoded size: the first candidate whose data
// inflates to nearly that size (a few bytes short for encoders that drop
// trailing zeros) ends it. After the trial limit, the next candidate.
TEnd FlateEnd(TBytesView content, size_t start, uint64_t expected, bool runLength) {
  const uint64_t enough = expected > 3 ? expected - 3 : 0;
  TInflateCounter counter(runLength);
  TEndCandidates candidates(content, start);
  size_t fed = start;
  for (int trial = 0;; ++trial) {
    const TEnd end = candidates.Next();
    if (end.EI == npos) return {};
    if (trial >= limits::kMaxInlineImageCandidates) return end;
    counter.Feed(content.substr(fed, end.DataEnd - fed), enough);
    fed = end.DataEnd;
    if (counter.Count() >= enough) return end;
  }
}

// Unfiltered data of a known size, when the content holds it all and EI
// follows it. (The EI may run into the next token: the size is proof
// enough.)
TEnd ExactEnd(TBytesView content, size_t start, uint64_t expected) {
  if (expected > content.size() - start) return {};
  const size_t dataEnd = start + static_cast<size_t>(expected);
  const size_t ei = SkipWhite(content, dataEnd);
  if (content.substr(ei, 2) != "EI") return {};
  return {dataEnd, ei};
}

TEnd FindEnd(TBytesView content, size_t start, const TPDFDictionary* dict,
             const TPDFNamedSpaceComponents& named) {
  const std::vector<TBytes> filters = FilterNames(dict);
  const TBytesView first = filters.empty() ? TBytesView{} : TBytesView(filters.front());
  const TBytesView last = filters.empty() ? TBytesView{} : TBytesView(filters.back());
  TEnd end;
  if (last == "DCTDecode" && content.substr(start, 2) == "\xFF\xD8") end = JpegEnd(content, start);
  if (end.EI == npos && first == "ASCII85Decode") end = A85End(content, start);
  if (end.EI == npos && first == "ASCIIHexDecode") end = HexEnd(content, start);
  const bool flate = first == "FlateDecode" &&
                     (filters.size() == 1 || (filters.size() == 2 && last == "RunLengthDecode"));
  if (end.EI == npos && (flate || filters.empty())) {
    uint64_t expected = ExpectedSize(dict, named);
    if (expected > 0 && flate) {
      if (filters.size() == 1 && HasRowTags(dict)) {
        expected += PositiveInteger(dict->FindValueByKeyName("Height"));
      }
      end = FlateEnd(content, start, expected, filters.size() == 2);
    } else if (expected > 0) {
      end = ExactEnd(content, start, expected);
    }
  }
  if (end.EI == npos) end = TEndCandidates(content, start).Next();
  return end;
}

}  // namespace

bool ParseInlineImage(TBytesView content, size_t& position, TPDFStructure& scratch,
                      const TPDFNamedSpaceComponents& namedSpaceComponents, TPDFInlineImage& image) {
  image = TPDFInlineImage{};
  position = std::min(position, content.size());
  image.Dict = scratch.NewDictionary();
  if (!ReadDictionary(content, position, scratch, image.Dict)) return false;

  TPDFDictionary* dict = image.Dict;
  const auto* mask = PDFCast<TPDFBoolean>(dict->FindValueByKeyName("ImageMask"));
  if (mask != nullptr && mask->AsBoolean() && dict->FindValueByKeyName("BitsPerComponent") == nullptr) {
    dict->Add("BitsPerComponent", scratch.NewNumeric(1));
  }

  // One white-space byte separates ID from the data.
  size_t start = position;
  if (start < content.size() && chars::IsWhite(content[start])) ++start;
  const TEnd end = FindEnd(content, start, dict, namedSpaceComponents);
  if (end.EI == npos) {
    // Without an end the data takes the rest of the content.
    position = content.size();
    return false;
  }
  image.ImageStart = start;
  image.ImageEnd = end.DataEnd;
  image.Data = content.substr(start, end.DataEnd - start);
  position = end.EI + 2;
  return true;
}

}  // namespace quarvel::render
