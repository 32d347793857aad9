/*
 * Fills one TPDFFont, either from a font dictionary in the object store or by creating a
 * standard-14 dictionary there, and turns UTF-16 text into the font's code bytes. Both ways begin
 * by emptying the object, so it can be filled again. Reading depends on its order: a composite
 * font first swaps in its descendant's dictionary and subtype, which the steps after it use, and
 * the encoding step then keeps or replaces the table left by ToUnicode. That table is what the
 * text methods consult, while the width arrays are indexed by the codes or CIDs it leads to.
 */
#include "pdf/forms/document_font.h"

#include <algorithm>

#include "pdf/fonts/font_tables.h"
#include "pdf/forms/document_font_numbers.h"
#include "pdf/forms/document_font_tables.h"
#include "pdf/syntax/array.h"
#include "pdf/syntax/stream.h"

namespace quarvel::pdf {
namespace {

// The metrics that appearance layout uses for the standard fonts: FontBBox
// (llx lly urx ury), ascent and descent, by standard-14 row. The boxes are
// the form writer's own, which for Courier and ZapfDingbats are not those
// of the renderer's font metrics; layouts depend on them.
constexpr int32_t kStandardMetrics[14][6] = {
    {-28, -250, 628, 805, 629, -157},   {-113, -250, 749, 801, 626, -142},
    {-56, -250, 868, 801, 626, -142},   {-28, -250, 742, 805, 629, -157},
    {-166, -225, 1000, 931, 718, -207}, {-170, -228, 1003, 962, 718, -207},
    {-174, -228, 1114, 962, 718, -207}, {-170, -225, 1116, 931, 718, -207},
    {-168, -218, 1000, 898, 683, -217}, {-168, -218, 1000, 935, 676, -205},
    {-169, -217, 1010, 883, 683, -205}, {-200, -218, 996, 921, 699, -205},
    {-180, -293, 1090, 1010, 699, -205}, {-180, -293, 1090, 1010, 699, -205},
};

using namespace document_font;

// Anything that is neither a name nor a string, null included, gives empty bytes, so callers can
// chain lookups without testing each one.
TBytes NameOrString(const TPDFObject* obj) {
  if (const auto* name = PDFCast<TPDFName>(obj)) return name->GetValue();
  if (const auto* str = PDFCast<TPDFString>(obj)) return str->AsString();
  return {};
}

// The name matched against the standard-14 table: a trailing "MT" and the
// first "MT-" removed ("Arial-BoldMT" is "Arial-Bold").
TBytes StandardName(TBytes name) {
  // The hyphen goes with the inner "MT-", so "ArialMT-Bold" becomes "ArialBold".
  if (name.size() >= 2 && name.compare(name.size() - 2, 2, "MT") == 0) name.resize(name.size() - 2);
  if (const size_t at = name.find("MT-"); at != TBytes::npos) name.erase(at, 3);
  return name;
}

// Accepts the bare name or the name followed by a hyphen and more, as in
// "HeiseiKakuGo-W5-UniJIS-UCS2-H"; "HeiseiKakuGo-W55" does not match.
bool IsHeiseiKakuGo(TBytesView name) {
  constexpr TBytesView kName = "HeiseiKakuGo-W5";
  return name == kName || (name.size() > kName.size() && name.substr(0, kName.size()) == kName &&
                           name[kName.size()] == '-');
}

}  // namespace

TPDFFont::TPDFFont(TPDFObjectStore& store, TBytesView resourceName)
    : FStore(store), FName(resourceName), FEncodingCMap(std::make_unique<fonts::TMarrickPDFLibraryCMap>()) {}

// The encoding map is replaced by a fresh one and not left null, because the text methods and
// EncodingCMap() dereference it unchecked.
void TPDFFont::Reset() {
  FFontName.clear();
  FFontFamily.clear();
  FIndRef = {};
  FFontType = TPDFFontType::Unknown;
  FIsEmbedded = false;
  FIsSubsetted = false;
  FCIDSystemInfo.clear();
  FHasDescendantFont = false;
  FWidths.clear();
  FFirstChar = FLastChar = 0;
  FAscent = FDescent = FHeight = 0;
  FBound = {};
  FEncodingCMap = std::make_unique<fonts::TMarrickPDFLibraryCMap>();
  FCodesAreCIDs = false;
}

void TPDFFont::PopulateFromIndRef(TPDFRefNum ref) {
  Reset();
  auto* top = PDFCast<TPDFDictionary>(FStore.FindObject(ref.ObjNum, ref.GenNum));
  if (top == nullptr) return;
  // Set only once the dictionary is found, so a failed read also leaves the reference unset.
  FIndRef = ref;

  TPDFDictionary* dict = top;
  TBytes subtype = NameOrString(FStore.ValueAs<TPDFName>(top, "Subtype"));
  // Decided from the top dictionary's subtype and kept, since ReadComposite may overwrite subtype.
  // A CIDFont dictionary referenced directly counts as composite too.
  const bool composite = subtype == "Type0" || subtype == "CIDFontType0" || subtype == "CIDFontType2";
  if (composite) ReadComposite(top, dict, subtype);

  FFontName = NameOrString(FStore.ValueAs<TPDFName>(dict, "BaseFont"));
  if (FFontName.empty()) FFontName = NameOrString(FStore.ValueAs<TPDFName>(top, "BaseFont"));
  // A subset tag is six characters and a plus, as in "ABCDEF+Arial"; the length test asks for at
  // least one character after the plus.
  FIsSubsetted = FFontName.size() > 7 && FFontName[6] == '+';
  ReadBBox(FStore.Value(dict, "FontBBox"));
  // Must come before the subtype tests below, which act only on an Unknown kind. As CJK the font
  // skips the W array, and CharWidth takes its widths from a built-in table.
  if (IsHeiseiKakuGo(FFontName)) FFontType = TPDFFontType::CJK;

  // The unclamped values are kept for ReadSimpleWidths, which aligns entries by them: with
  // FirstChar -2, the entry at index 2 belongs to code 0.
  const int64_t first = CodeNumber(FStore.Value(dict, "FirstChar"), 0);
  const int64_t last = CodeNumber(FStore.Value(dict, "LastChar"), 0);
  FFirstChar = static_cast<int32_t>(std::clamp<int64_t>(first, 0, 255));
  FLastChar = static_cast<int32_t>(std::clamp<int64_t>(last, 0, 255));

  auto* descriptor = FStore.ValueAs<TPDFDictionary>(dict, "FontDescriptor");
  const int32_t row = fonts::FindStandardFontRow(StandardName(FFontName));
  int32_t standardRow = 0;
  if (descriptor == nullptr && subtype == "Type1" && row != 0) {
    standardRow = row;
    SetStandardMetrics(row);
    // Must match the layout of StandardWidths, 232 entries from code 24, so code 65 is at index
    // 41. A Widths array in the dictionary still replaces all three values further down.
    FFirstChar = 24;
    FLastChar = 255;
    FWidths = StandardWidths(row);
  }
  ReadEncoding(top, dict, composite, standardRow);

  // A Type0 font without a usable descendant keeps the subtype "Type0", matches none of these and
  // stays Unknown.
  if (FFontType == TPDFFontType::Unknown) {
    if (subtype == "Type1") FFontType = TPDFFontType::Type1;
    if (subtype == "TrueType") FFontType = TPDFFontType::TrueTypeRef;
    if (subtype == "Type3") FFontType = TPDFFontType::Type3;
    if (composite && subtype == "CIDFontType0") FFontType = TPDFFontType::Type1CID;
    if (composite && subtype == "CIDFontType2") FFontType = TPDFFontType::TrueTypeCID;
  }
  if (descriptor != nullptr) ReadDescriptor(descriptor, row);

  if (auto* widths = FStore.ValueAs<TPDFArray>(dict, "Widths")) {
    // A missing LastChar is taken as the end of the array.
    const int64_t end = FStore.Value(dict, "LastChar") != nullptr ? last : first + widths->GetCount() - 1;
    // With FirstChar 32, 95 entries and no LastChar, end is 126.
    ReadSimpleWidths(*widths, first, end);
  }
  if (FFontType == TPDFFontType::Type1CID || FFontType == TPDFFontType::TrueTypeCID) {
    auto* w = FStore.ValueAs<TPDFArray>(dict, "W");
    // The shortest entry is a CID and its list, hence at least two items. These widths are indexed
    // by CID and replace those from a Widths array.
    if (w != nullptr && w->GetCount() > 1) ReadCIDWidths(*w);
  }
}

void TPDFFont::ReadComposite(TPDFDictionary* top, TPDFDictionary*& dict, TBytes& subtype) {
  if (auto* toUnicode = FStore.ValueAs<TPDFStream>(top, "ToUnicode")) {
    TPDFObjectStore& store = FStore;
    const TBytes text =
        toUnicode->GetDecodedStreamWithLookup([&store](TPDFIndRef* ref) { return store.Resolve(ref); });
    FEncodingCMap = fonts::TMarrickPDFLibraryCMapParser::ParseCMap(text);
    // If code 3 maps to U+0020 in a two-byte code space, the unit 0x0020 now gets the bytes 00 03.
    AddInverseMappings(*FEncodingCMap);
  }
  auto* descendants = FStore.ValueAs<TPDFArray>(top, "DescendantFonts");
  if (auto* descendant = descendants != nullptr
                             ? PDFCast<TPDFDictionary>(FStore.Resolve(descendants->GetItem(0)))
                             : nullptr) {
    dict = descendant;
    FHasDescendantFont = true;
    subtype = NameOrString(FStore.ValueAs<TPDFName>(descendant, "Subtype"));
  }
  auto* info = FStore.ValueAs<TPDFDictionary>(dict, "CIDSystemInfo");
  if (info == nullptr) info = FStore.ValueAs<TPDFDictionary>(top, "CIDSystemInfo");
  if (info != nullptr) {
    TPDFObject* supplement = FStore.ValueAs<TPDFNumeric>(info, "Supplement");
    // CIDWidth compares the whole text with "Adobe-Identity-0", so the hyphens and the decimal
    // supplement matter. A missing part is left empty but keeps its hyphen, as in "Adobe-Japan1-".
    FCIDSystemInfo = NameOrString(FStore.Value(info, "Registry")) + "-" +
                     NameOrString(FStore.Value(info, "Ordering")) + "-" +
                     (supplement != nullptr ? std::to_string(Int32Number(supplement)) : std::string());
  }
}

// Has to run after ReadComposite, because some paths return with the ToUnicode inverse untouched.
// Only a simple font without a recognised encoding name or an encoding dictionary reaches the
// built-in tables at the end.
void TPDFFont::ReadEncoding(TPDFDictionary* top, TPDFDictionary* dict, bool composite, int32_t standardRow) {
  TPDFObject* encoding = FStore.Value(dict, "Encoding");
  if (encoding == nullptr && dict != top) encoding = FStore.Value(top, "Encoding");

  if (auto* name = PDFCast<TPDFName>(encoding)) {
    const TBytes& value = name->GetValue();
    if (value == "UniJIS-UCS2-H") {
      FEncodingCMap->SetIdentityMapping();
      return;
    }
    // Tested before composite, so a composite font naming one of these encodings also gets a
    // one-byte table in place of its ToUnicode inverse.
    if (const int32_t base = BaseEncodingByName(value); base >= 0) {
      FEncodingCMap = OneByteTable(BaseEncodingUnicodes(base));
      return;
    }
    // A Type 0 font keeps its ToUnicode inverse (or nothing) under any
    // other CMap name; a simple font falls through to its built-in
    // encoding, since its codes are single bytes whatever the name says.
    if (composite) {
      // Lets CIDWidth look up a width directly by the encoded value; under other CMap names it
      // goes by the unit.
      FCodesAreCIDs = value == "Identity-H" || value == "Identity-V";
      return;
    }
  } else if (auto* dictionary = PDFCast<TPDFDictionary>(encoding)) {
    const int32_t named = BaseEncodingByName(NameOrString(FStore.ValueAs<TPDFName>(dictionary, "BaseEncoding")));
    TCodeUnicodes unicodes = BaseEncodingUnicodes(named >= 0 ? named : fonts::beWinAnsi);
    if (auto* differences = FStore.ValueAs<TPDFArray>(dictionary, "Differences")) {
      // Changes the code-to-Unicode array before it is inverted: over WinAnsi, [65 /Euro] puts
      // U+20AC at code 65, and "A" no longer has a code.
      ApplyDifferences(FStore, *differences, unicodes);
    }
    FEncodingCMap = OneByteTable(unicodes);
    return;
  } else if (composite) {
    // An embedded CMap stream, or none: the ToUnicode inverse stays.
    return;
  }

  // A simple font's built-in encoding: the Symbol and ZapfDingbats
  // encodings for those standard fonts, else each code its own unit.
  if (standardRow == 13) {
    FEncodingCMap = SymbolTable();
  } else if (standardRow == 14) {
    FEncodingCMap = DingbatsTable();
  } else {
    FEncodingCMap = OneByteIdentityTable();
  }
}

// A missing Ascent or Descent reads as 0, so absent and zero values alike are taken from the
// standard row when the name matched one; row 5 gives 718 and -207.
void TPDFFont::ReadDescriptor(TPDFDictionary* descriptor, int32_t row) {
  FAscent = Int32Number(FStore.Value(descriptor, "Ascent"));
  FDescent = Int32Number(FStore.Value(descriptor, "Descent"));
  if (row != 0) {
    if (FAscent == 0) FAscent = kStandardMetrics[row - 1][4];
    if (FDescent == 0) FDescent = kStandardMetrics[row - 1][5];
  }
  if (auto* family = FStore.ValueAs<TPDFString>(descriptor, "FontFamily")) FFontFamily = family->AsString();
  // An unusable box here leaves the one read from the font dictionary in place.
  ReadBBox(FStore.Value(descriptor, "FontBBox"));
  FIsEmbedded = descriptor->FindValueByKeyName("FontFile") != nullptr ||
                descriptor->FindValueByKeyName("FontFile2") != nullptr ||
                descriptor->FindValueByKeyName("FontFile3") != nullptr;
}

// Collects all four numbers before touching FBound, so one bad item changes nothing. [-28 -250 628
// 805] becomes Left -28, Bottom -250, Right 628, Top 805.
void TPDFFont::ReadBBox(TPDFObject* bbox) {
  auto* array = PDFCast<TPDFArray>(bbox);
  if (array == nullptr || array->GetCount() != 4) return;
  int32_t v[4];
  for (int i = 0; i < 4; ++i) {
    TPDFObject* item = FStore.Resolve(array->GetItem(i));
    if (PDFCast<TPDFNumeric>(item) == nullptr) return;
    v[i] = Int32Number(item);
  }
  FBound = {.Left = v[0], .Top = v[3], .Right = v[2], .Bottom = v[1]};
}

void TPDFFont::SetStandardMetrics(int32_t row) {
  FFontType = TPDFFontType::Standard;
  FHeight = 1000;
  if (row < 1 || row > 14) return;
  const int32_t* m = kStandardMetrics[row - 1];
  FAscent = m[4];
  FDescent = m[5];
  FBound = {.Left = m[0], .Top = m[3], .Right = m[2], .Bottom = m[1]};
}

bool TPDFFont::NewStandardFont(TBytesView baseFont, int32_t row) {
  Reset();
  if (row < 1 || row > 14) return false;
  TPDFStructure& factory = FStore.Structure();
  TPDFDictionary* dict = factory.NewDictionary();
  dict->Add("Type", factory.NewName("Font"));
  dict->Add("Subtype", factory.NewName("Type1"));
  dict->Add("BaseFont", factory.NewName(baseFont));
  const bool symbolic = row >= 13;
  // The dictionary's encoding and FEncodingCMap below must agree, since text is written with the
  // one and displayed by the other. The symbolic fonts use their built-in encodings, so they name
  // none.
  if (!symbolic) dict->Add("Encoding", factory.NewName("WinAnsiEncoding"));
  const TPDFRefNum ref = FStore.AddIndirect(dict);
  if (!ref.IsSet()) return false;

  FIndRef = ref;
  FFontName = TBytes(baseFont);
  SetStandardMetrics(row);
  if (symbolic) {
    // SymbolicWidths starts at code 32, not 24; this range and that array have to change together.
    FFirstChar = 32;
    FLastChar = 254;
    FWidths = SymbolicWidths(row);
    FEncodingCMap = row == 13 ? SymbolTable() : DingbatsTable();
  } else {
    FFirstChar = 24;
    FLastChar = 255;
    FWidths = StandardWidths(row);
    FEncodingCMap = OneByteTable(BaseEncodingUnicodes(fonts::beWinAnsi));
  }
  return true;
}

// The table's inputs are two-byte units, hence the length 2. On false, code is untouched:
// CharWidth then answers 0, while CIDWidth falls back to the unit.
bool TPDFFont::CodeOf(char16_t unit, uint32_t& code) const {
  if (FEncodingCMap->IdentityMapping()) {
    code = unit;
    return true;
  }
  if (!FEncodingCMap->ContainsCode(2, unit)) return false;
  code = FEncodingCMap->GetMappingToWord(2, unit);
  return true;
}

// Units are looked up one by one, so a surrogate pair makes two separate lookups. Any substitute
// for a unit without a code comes from the CMap call, not from this loop.
TBytes TPDFFont::GetCharacterCodes(std::u16string_view text) const {
  TBytes codes;
  std::string bytes;
  for (char16_t unit : text) {
    if (FEncodingCMap->GetMappingToByteArray(2, unit, bytes)) codes += bytes;
  }
  return codes;
}

// Callers need this test because the bytes from GetCharacterCodes do not show whether a substitute
// was used.
bool TPDFFont::CanEncode(char16_t unit) const { return FEncodingCMap->ContainsCode(2, unit); }

}  // namespace quarvel::pdf
