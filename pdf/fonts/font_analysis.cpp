// AnalyseFont: a font dictionary into a font record. The steps are
// numbered in the comments; where a step mends a fault of the older
// behaviour it says why.
#include "pdf/fonts/font_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "pdf/fonts/cmap_registry.h"
#include "pdf/fonts/font_objects.h"
#include "pdf/fonts/font_program.h"
#include "pdf/fonts/font_substitution.h"
#include "pdf/fonts/font_tables.h"
#include "pdf/fonts/font_widths.h"
#include "pdf/fonts/type3_source.h"
#include "pdf/syntax/syntax.h"
#include "platform/fonts/installed_fonts.h"

namespace quarvel::pdf::fonts {

using namespace quarvel::pdf;
namespace pf = quarvel::platform::fonts;

namespace {

// sfnt data with TrueType outlines: version 1.0, "true", or a collection.
bool IsTrueTypeData(std::span<const uint8_t> data) {
  if (data.size() < 4) return false;
  const std::string_view tag(reinterpret_cast<const char*>(data.data()), 4);
  return tag == std::string_view("\x00\x01\x00\x00", 4) || tag == "true" || tag == "ttcf";
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}
bool StartsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

int32_t BaseEncodingOfName(std::string_view name) {
  if (name == "StandardEncoding") return beStandard;
  if (name == "MacRomanEncoding") return beMacRoman;
  if (name == "WinAnsiEncoding") return beWinAnsi;
  if (name == "PDFDocEncoding") return bePDFDoc;
  if (name == "MacExpertEncoding") return beMacExpert;
  return beStandard;
}

int32_t ClampToInt(double value) {
  const double rounded = std::nearbyint(value);
  if (rounded < INT32_MIN) return INT32_MIN;
  if (rounded > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(rounded);
}

// An installed face loaded as a glyph source: sfnt outlines through the
// TrueType source, CFF outlines (an OpenType face with a "CFF " table)
// through the Type 1 decoder.
struct TInstalledFace {
  std::unique_ptr<TPDFTrueTypeRasterizer2> TrueType;
  std::unique_ptr<TPDFType1Decoder> CFF;
};

// The platform font: the face the request selects, else the "Arial"
// alias; nothing when neither is installed.
TInstalledFace LoadInstalledFace(const pf::TFaceRequest& request) {
  std::optional<pf::TFace> face = pf::FindFace(request);
  if (!face) face = pf::FindFace({"Arial", request.Bold, request.Italic, pf::csDefault});
  if (!face) return {};
  const TFontBytes data = pf::FaceData(*face);
  if (data == nullptr) return {};
  TInstalledFace loaded;
  loaded.TrueType = TPDFTrueTypeRasterizer2::Load(data, face->Index);
  if (loaded.TrueType != nullptr && loaded.TrueType->HasCFFTable()) {
    loaded.CFF = TPDFType1Decoder::LoadCFF(data);
    if (loaded.CFF != nullptr) loaded.TrueType.reset();
  }
  return loaded;
}

class TFontAnalyser {
 public:
  TFontAnalyser(TFontAnalysisContext& context, TPDFObject* refOrDict, TPDFDictionary* parent)
      : C(context), O(context.Objects), FRefOrDict(refOrDict), FParent(parent) {}

  std::unique_ptr<TPDFFontCollectionData> Run();

 private:
  void ReadEncoding();
  void ReadCIDInfo();
  void ReadEncodingCMap(TPDFDictionary* holder);
  std::unique_ptr<TPDFFontCollectionData> Type0();
  void Type1Path();
  void TrueTypePath();
  TFontBytes LoadableProgram(TPDFStream* stream);
  void LoadTrueTypeProgram(const TFontBytes& program);
  void Standard14Rule();
  void NonEmbeddedFallback(bool trueTypePath);
  void CJKSubstitution(bool trueTypePath);
  void SubstituteCJKFace(int32_t charset, const std::string& face);
  void AdobeIdentityRule(bool trueTypePath);
  TPDFTrueTypeRasterizer2* UseSystemFace(const TSystemFace& face, int32_t charset);
  void SystemFont();
  void ApplyDifferences();
  void WidthsAndRecord();
  void ReadCIDToGIDMap();
  void ToUnicode(const TPDFDictionary* dict, bool composite);
  void BuiltInEncoding(const TPDFType1Decoder& decoder);
  double Metric(const TPDFDictionary* dict, TBytesView key) const;
  std::optional<TPDFFontBound> ReadBound(const TPDFDictionary* dict) const;
  bool IsCIDFont() const { return FSubType == "CIDFontType0" || FSubType == "CIDFontType2"; }

  TFontAnalysisContext& C;
  TFontObjects& O;
  TPDFObject* FRefOrDict;
  TPDFDictionary* FParent;
  TPDFDictionary* FDict = nullptr;
  TPDFDictionary* FDescriptor = nullptr;
  int32_t FObjNum = -1;  // for warnings
  std::unique_ptr<TPDFFontCollectionData> R;
  std::string FSubType;
  int32_t FDW = 1000;
  const TPDFArray* FDifferences = nullptr;
  bool FDifferencesApplied = false;
  bool FHasEncodingName = false;
  int32_t FStdRow = 0;
  // A simple font built in CID mode (a symbolic TrueType program): its
  // /Differences are kept from drawing and its ToUnicode is read as a
  // composite font's.
  bool FCIDMode = false;
  std::array<bool, 256> FDifferenced{};
};

std::unique_ptr<TPDFFontCollectionData> TFontAnalyser::Run() {
  // 1. Defaults.
  R = std::make_unique<TPDFFontCollectionData>();
  R->Encoding = BaseEncodingNames(beStandard);
  R->FontName = "Arial";
  if (const auto* ref = PDFCast<TPDFIndRef>(FRefOrDict)) FObjNum = ref->ObjNum();

  // 2. Not a dictionary: the defaults, no glyph source.
  FDict = PDFCast<TPDFDictionary>(O.Resolve(FRefOrDict));
  if (FDict == nullptr) {
    O.Damaged(FObjNum);
    WidthsAndRecord();
    return std::move(R);
  }
  if (FObjNum < 0 && FDict->IsIndirect()) FObjNum = FDict->IndObjNum();

  // 3. Descriptor and MissingWidth.
  FDescriptor = O.DictEntry(FDict, "FontDescriptor");
  if (FDescriptor != nullptr) {
    R->MissingWidth = O.NumberEntry(FDescriptor, "MissingWidth").value_or(0.0);
    R->Widths.fill(R->MissingWidth);
  }
  // 4. BaseFont.
  if (std::optional<std::string> baseFont = O.Name(O.Entry(FDict, "BaseFont"))) {
    R->FontName = *baseFont;
    R->Subsetted = IsSubsetName(*baseFont);
  }
  // 5. Encoding.
  ReadEncoding();
  // 6. FontBBox.
  if (std::optional<TPDFFontBound> bound = ReadBound(FDict)) R->Bound = *bound;

  FSubType = O.NameEntry(FDict, "Subtype");
  R->SubType = FSubType;
  // 7. CIDFonts.
  if (IsCIDFont()) ReadCIDInfo();

  // 8. Dispatch. A program in the other kind's entry (a TrueType program
  // in /FontFile2 of a Type 1 or CIDFontType0 font, or a Type 1 program in
  // /FontFile of a TrueType font) is read as what it is: files that
  // mislabel their fonts still show their text.
  const bool type1Program = O.StreamEntry(FDescriptor, "FontFile") != nullptr ||
                            O.StreamEntry(FDescriptor, "FontFile3") != nullptr;
  const bool trueTypeProgram = O.StreamEntry(FDescriptor, "FontFile2") != nullptr;
  if (FSubType == "Type1" || FSubType == "MMType1" || FSubType == "CIDFontType0") {
    if (trueTypeProgram && !type1Program) {
      TrueTypePath();
    } else {
      Type1Path();
    }
  } else if (FSubType == "TrueType" || FSubType == "CIDFontType2") {
    if (type1Program && !trueTypeProgram && O.StreamEntry(FDescriptor, "FontFile") != nullptr) {
      Type1Path();
    } else {
      TrueTypePath();
    }
  } else if (FSubType == "Type0") {
    return Type0();
  }
  // Type 3 fonts get their glyph source in step 12, once the glyph names
  // are known; every other kind goes on to step 11.
  SystemFont();
  WidthsAndRecord();
  ToUnicode(FDict, FCIDMode);
  return std::move(R);
}

// 5. A name selects the base encoding; a dictionary its /BaseEncoding, and
// it gives the /Differences.
void TFontAnalyser::ReadEncoding() {
  int32_t base = beStandard;
  TPDFObject* encoding = O.Entry(FDict, "Encoding");
  if (std::optional<std::string> name = O.Name(encoding)) {
    base = BaseEncodingOfName(*name);
    FHasEncodingName = true;
  } else if (const auto* dict = PDFCast<TPDFDictionary>(encoding)) {
    if (std::optional<std::string> baseName = O.Name(O.Entry(dict, "BaseEncoding"))) {
      base = BaseEncodingOfName(*baseName);
      FHasEncodingName = true;
    }
    FDifferences = O.ArrayEntry(dict, "Differences");
  }
  R->Encoding = BaseEncodingNames(base);
}

// 7. CIDSystemInfo, the parent's encoding CMap, Panose and /DW.
void TFontAnalyser::ReadCIDInfo() {
  if (const TPDFDictionary* info = O.DictEntry(FDict, "CIDSystemInfo")) {
    std::string supplement;
    TPDFObject* value = O.Entry(info, "Supplement");
    if (O.Number(value)) {
      supplement = std::to_string(O.Integer(value, 0));
    } else {
      supplement = O.Text(value).value_or(std::string());
    }
    R->CIDSystemInfo = O.Text(O.Entry(info, "Registry")).value_or(std::string()) + "-" +
                       O.Text(O.Entry(info, "Ordering")).value_or(std::string()) + "-" + supplement;
  }
  ReadEncodingCMap(FParent);
  if (const TPDFDictionary* style = O.DictEntry(FDescriptor, "Style")) {
    R->Panose = O.Text(O.Entry(style, "Panose")).value_or(std::string());
  }
  // /DW could be read through the parent's /DescendantFonts, which names
  // this dictionary; read directly, a CIDFont shown without its Type 0
  // parent keeps its /DW too.
  FDW = O.IntegerEntry(FDict, "DW", 1000);
}

// The encoding CMap of a Type 0 dictionary: a name, or an embedded CMap
// stream registered under its /CMapName.
void TFontAnalyser::ReadEncodingCMap(TPDFDictionary* holder) {
  if (holder == nullptr) return;
  TPDFObject* encoding = O.Entry(holder, "Encoding");
  if (std::optional<std::string> name = O.Name(encoding)) {
    R->CIDEncoding = *name;
  } else if (auto* stream = PDFCast<TPDFStream>(encoding)) {
    const std::string cmapName = O.NameEntry(stream->GetDictionary(), "CMapName");
    // The index registration returns serves even without a /CMapName (the
    // Part looks the name up again, and so loses a nameless CMap).
    const auto parsed = C.Parsed.Encodings.find(stream);
    R->GIDToCIDMap = parsed != C.Parsed.Encodings.end()
                         ? parsed->second
                         : C.Parsed.Encodings[stream] = C.CMaps.ResourcesAddCMapFromString(cmapName, O.Decode(stream));
    if (!cmapName.empty()) R->CIDEncoding = cmapName;
    R->EncodingBuiltIn = true;
  }
  if (R->GIDToCIDMap < 0 && !R->CIDEncoding.empty()) R->GIDToCIDMap = C.CMaps.GetCMAP(R->CIDEncoding);
}

// 8. Type 0: the descendant's record, completed as composite. Only a
// CIDFontType0 or CIDFontType2 descendant is analysed (so /DescendantFonts
// naming the Type 0 font itself cannot recurse); without one the Type 0
// font keeps a record of its own, which draws nothing.
std::unique_ptr<TPDFFontCollectionData> TFontAnalyser::Type0() {
  TPDFObject* descendants = O.Entry(FDict, "DescendantFonts");
  TPDFObject* first = nullptr;
  if (const auto* array = PDFCast<TPDFArray>(descendants)) {
    // The first element of a longer array serves too.
    first = array->GetItem(0);
  } else if (PDFCast<TPDFDictionary>(descendants) != nullptr) {
    first = descendants;
  }
  const TPDFDictionary* descendant = PDFCast<TPDFDictionary>(O.Resolve(first));
  const std::string subtype = O.NameEntry(descendant, "Subtype");
  if (descendant != nullptr && (subtype == "CIDFontType0" || subtype == "CIDFontType2")) {
    R = TFontAnalyser(C, first, FDict).Run();
  } else {
    O.Damaged(FObjNum);
    ReadEncodingCMap(FDict);
  }
  // 12. The completion.
  R->IsComposite = true;
  const TMarrickPDFLibraryCMap* cmap = R->GIDToCIDMap >= 0 ? C.CMaps.CMap(R->GIDToCIDMap) : nullptr;
  R->SingleByteCMap = cmap != nullptr && cmap->SingleByteCMap();
  // 13.
  ToUnicode(FDict, true);
  return std::move(R);
}

double TFontAnalyser::Metric(const TPDFDictionary* dict, TBytesView key) const {
  const double value = O.NumberEntry(dict, key).value_or(0.0);
  return std::fabs(value) <= 1 ? value * 1000 : value;
}

std::optional<TPDFFontBound> TFontAnalyser::ReadBound(const TPDFDictionary* dict) const {
  const TPDFArray* box = O.ArrayEntry(dict, "FontBBox");
  if (box == nullptr || box->GetCount() != 4) return std::nullopt;
  std::array<int32_t, 4> v{};
  for (size_t i = 0; i < 4; ++i) {
    const std::optional<double> number = O.Number(box->Items()[i]);
    if (!number) return std::nullopt;
    v[i] = ClampToInt(*number);
  }
  return TPDFFontBound{v[0], v[3], v[2], v[1]};
}

void TFontAnalyser::BuiltInEncoding(const TPDFType1Decoder& decoder) {
  TEncodingNames names;
  if (decoder.GetEncoding(names)) R->Encoding = names;
}

// 9. Type 1 path.
void TFontAnalyser::Type1Path() {
  if (FDescriptor == nullptr) {
    Standard14Rule();
    // A CIDFont without a descriptor and outside the standard-14 table
    // still gets the CJK substitution (else it would fall to the system
    // font of step 11, a Latin face).
    if (FStdRow == 0) NonEmbeddedFallback(false);
    return;
  }
  R->Ascent = Metric(FDescriptor, "Ascent");
  R->Descent = Metric(FDescriptor, "Descent");
  if (std::optional<TPDFFontBound> bound = ReadBound(FDescriptor)) R->Bound = *bound;
  R->Flags = O.IntegerEntry(FDescriptor, "Flags", 0);
  TPDFStream* fontFile = O.StreamEntry(FDescriptor, "FontFile");
  TPDFStream* fontFile3 = O.StreamEntry(FDescriptor, "FontFile3");
  if (fontFile != nullptr || fontFile3 != nullptr) R->Embedded = true;
  if (C.InstallFonts) {
    std::unique_ptr<TPDFType1Decoder> type1;
    if (const TFontBytes program = LoadableProgram(fontFile)) {
      type1 = TPDFType1Decoder::LoadType1(program);
      if (type1 == nullptr) {
        O.Damaged(FObjNum);
      } else if (!FHasEncodingName) {
        BuiltInEncoding(*type1);
      }
    }
    if (const TFontBytes program = LoadableProgram(fontFile3)) {
      std::unique_ptr<TPDFType1Decoder> cff = TPDFType1Decoder::LoadCFF(program);
      if (cff == nullptr && IsTrueTypeData(*program)) {
        // TrueType data under a CFF label: drawn as the TrueType it is.
        R->Rasterizer = TPDFTrueTypeRasterizer2::Load(program);
      } else if (cff == nullptr) {
        O.Damaged(FObjNum);
      } else {
        if (!FHasEncodingName) BuiltInEncoding(*cff);
        R->Rasterizer = std::move(cff);
      }
    }
    if (R->Rasterizer == nullptr && type1 != nullptr) R->Rasterizer = std::move(type1);
  }
  NonEmbeddedFallback(false);
}

// The standard-14 rule of a Type 1 font without a descriptor.
void TFontAnalyser::Standard14Rule() {
  std::string name = R->FontName;
  if (EndsWith(name, "MT")) name.resize(name.size() - 2);
  if (const size_t at = name.find("MT-"); at != std::string::npos) name.erase(at, 3);
  FStdRow = FindStandardFontRow(name);
  if (FStdRow == 0) return;
  const TStandardFontRow& row = StandardFontRow(FStdRow);
  R->Ascent = row.Ascender;
  R->Descent = row.Descender;
  if (FStdRow == 13) R->Encoding = BaseEncodingNames(beSymbol);
  if (FStdRow == 14) {
    R->FontName = "VexaDingbats";
    R->Substituted = true;
    if (C.InstallFonts) R->Rasterizer = TPDFTrueTypeRasterizer2::Load(BuiltinDingbatsFont());
    return;
  }
  R->FontName = std::string(row.SystemName);
  UseSystemFace(FontMatchSystemName(R->FontName, R->Flags), pf::csDefault);
}

// 10. TrueType path.
void TFontAnalyser::TrueTypePath() {
  if (FDescriptor != nullptr) {
    const double ascent = Metric(FDescriptor, "Ascent");
    const double descent = Metric(FDescriptor, "Descent");
    R->Ascent = ascent;
    R->Descent = descent;
    if (descent > ascent || (ascent == 0 && descent == 0)) {
      R->Ascent = Metric(FDescriptor, "CapHeight") - ascent;
      R->Descent = -descent;
    }
    if (std::optional<TPDFFontBound> bound = ReadBound(FDescriptor)) R->Bound = *bound;
    R->Flags = O.IntegerEntry(FDescriptor, "Flags", 0);
    TPDFStream* program = O.StreamEntry(FDescriptor, "FontFile2");
    if (program == nullptr) program = O.StreamEntry(FDescriptor, "FontFile3");
    if (program != nullptr) {
      R->Embedded = true;
      if (C.InstallFonts) {
        if (const TFontBytes bytes = LoadableProgram(program)) LoadTrueTypeProgram(bytes);
      }
    }
  }
  NonEmbeddedFallback(true);
}

// The decoded program of a font file stream, when it may still be loaded
// (limits::kMaxFontProgramBytes); nullptr otherwise or without a stream.
TFontBytes TFontAnalyser::LoadableProgram(TPDFStream* stream) {
  if (stream == nullptr) return nullptr;
  TFontBytes program = O.Program(stream);
  return O.ChargeProgram(program->size(), FObjNum) ? program : nullptr;
}

void TFontAnalyser::LoadTrueTypeProgram(const TFontBytes& program) {
  const std::string_view head(reinterpret_cast<const char*>(program->data()), std::min<size_t>(program->size(), 100));
  if (head.find("!PS-AdobeFont") != std::string_view::npos) {
    // A Type 1 program in PFB segments. One that does not load is dropped
    // as in the Type 1 path: the font falls to the substitution.
    std::unique_ptr<TPDFType1Decoder> type1 = TPDFType1Decoder::LoadType1(program);
    if (type1 == nullptr) {
      O.Damaged(FObjNum);
      return;
    }
    if (!FHasEncodingName || (R->Flags & kFlagSymbolic) != 0) BuiltInEncoding(*type1);
    R->Rasterizer = std::move(type1);
    return;
  }
  // sfnt data; anything else also gets a TrueType source, which then finds
  // no glyphs (no system font stands in).
  std::unique_ptr<TPDFTrueTypeRasterizer2> trueType = TPDFTrueTypeRasterizer2::Load(program);
  if (trueType == nullptr) return;
  if (trueType->HasCFFTable()) {
    std::unique_ptr<TPDFType1Decoder> cff = TPDFType1Decoder::LoadCFF(program);
    if (cff != nullptr) {
      R->Rasterizer = std::move(cff);
      return;
    }
  } else {
    trueType->SetFlags(R->Flags);
    if (trueType->Symbolic()) {
      FCIDMode = true;
      for (size_t code = 0; code < 256; ++code) R->Encoding[code] = "CID:" + std::to_string(code);
    }
  }
  R->Rasterizer = std::move(trueType);
}

// No glyph source from the font's own program: the CJK substitution for a
// font with an encoding CMap, then the Adobe-Identity rule. Without
// FInstallFonts no program is read, so an embedded font does not come
// here; a font that is not embedded still gets the record's fields.
void TFontAnalyser::NonEmbeddedFallback(bool trueTypePath) {
  if (R->Rasterizer != nullptr) return;
  if (!C.InstallFonts && R->Embedded) return;
  if (!R->CIDEncoding.empty()) CJKSubstitution(trueTypePath);
  if (FSubType == (trueTypePath ? "CIDFontType2" : "CIDFontType0") && R->CIDSystemInfo == "Adobe-Identity-0") {
    AdobeIdentityRule(trueTypePath);
  }
}

void TFontAnalyser::CJKSubstitution(bool trueTypePath) {
  const TCJKFaceChoice choice = CJKFaceForBaseFont(R->FontName, trueTypePath, R->Flags, R->Panose);
  const TCJKCharset charset = CJKCharsetForCMap(R->CIDEncoding, R->CIDSystemInfo);
  if (charset.CodePage != 0) R->CIDToUnicode = CIDUnicodeTable(charset.CodePage);
  SubstituteCJKFace(choice.Charset >= 0 ? choice.Charset : charset.Charset, choice.Face);
}

void TFontAnalyser::SubstituteCJKFace(int32_t charset, const std::string& face) {
  TSystemFace chosen;
  CJKStyleOfName(R->FontName, chosen.Bold, chosen.Italic);
  chosen.Family = ChooseCJKFamily(face, R->FontName, R->Flags, pf::InstalledFamilies(charset),
                                  pf::InstalledFamilies(pf::csDefault));
  R->Rasterizer.reset();  // a new source replaces any earlier one
  UseSystemFace(chosen, charset);
}

void TFontAnalyser::AdobeIdentityRule(bool trueTypePath) {
  R->AdobeGIDType0 = true;
  R->FontName = AdobeIdentityFontName(R->FontName, trueTypePath);
  SubstituteCJKFace(CJKCharsetForCMap(R->CIDEncoding, R->CIDSystemInfo).Charset, R->FontName);
}

// Records the installed face that stands in for the font and, with
// FInstallFonts, loads it as the glyph source. The TrueType source when it
// is one (for its widths).
TPDFTrueTypeRasterizer2* TFontAnalyser::UseSystemFace(const TSystemFace& face, int32_t charset) {
  R->Substituted = true;
  R->SystemFace = face.Family;
  R->SystemBold = face.Bold;
  R->SystemItalic = face.Italic;
  R->SystemCharset = charset;
  if (!C.InstallFonts) return nullptr;
  TInstalledFace loaded = LoadInstalledFace({face.Family, face.Bold, face.Italic, charset});
  if (loaded.CFF != nullptr) {
    R->Rasterizer = std::move(loaded.CFF);
    return nullptr;
  }
  TPDFTrueTypeRasterizer2* trueType = loaded.TrueType.get();
  if (trueType != nullptr) R->Rasterizer = std::move(loaded.TrueType);
  return trueType;
}

// 11. The system font for a font with no glyph source (Type 0 and Type 3
// fonts excepted).
void TFontAnalyser::SystemFont() {
  if (R->Rasterizer != nullptr || FSubType == "Type0" || FSubType == "Type3") return;
  // A face was chosen already (standard-14 or CJK): when it is not
  // installed, asking again finds nothing better.
  if (R->Substituted) return;
  if (!C.InstallFonts && R->Embedded) return;
  const bool zapf = R->FontName == "ZapfDingbats";
  TPDFTrueTypeRasterizer2* trueType =
      UseSystemFace(zapf ? TSystemFace{"Symbol", false, false} : FontMatchSystemName(R->FontName, R->Flags),
                    pf::csDefault);
  if (trueType == nullptr) return;
  trueType->FIsZapfDingbats = zapf;
  ApplyDifferences();
  trueType->GetWidths(R->Encoding, R->Widths);
}

void TFontAnalyser::ApplyDifferences() {
  if (FDifferencesApplied || FDifferences == nullptr) return;
  FDifferencesApplied = true;
  // A symbolic TrueType font (CID mode) draws by code: its /Differences
  // are only for text extraction.
  if (FCIDMode) return;
  int64_t code = 0;
  for (TPDFObject* item : FDifferences->Items()) {
    TPDFObject* value = O.Resolve(item);
    if (const auto* number = PDFCast<TPDFNumeric>(value)) {
      const double v = number->AsDouble();
      code = std::isfinite(v) ? static_cast<int64_t>(std::clamp(std::nearbyint(v), -1e9, 1e9)) : -1;
    } else if (const auto* name = PDFCast<TPDFName>(value)) {
      if (code >= 0 && code <= 255) {
        R->Encoding[static_cast<size_t>(code)] = name->GetValue();
        FDifferenced[static_cast<size_t>(code)] = true;
      }
      if (code <= 255) ++code;
    } else {
      O.Damaged(FObjNum);
      break;
    }
  }
}

// 12. Widths and the record.
void TFontAnalyser::WidthsAndRecord() {
  ApplyDifferences();
  if (FStdRow != 0) StandardFontWidths(FStdRow, R->Encoding, FDifferenced, R->Widths);
  if (!IsCIDFont()) {
    // A font without /Widths (and outside the standard 14) takes the
    // advances of its program, embedded or installed, as every reader
    // draws such fonts; widths of 0 would pile all glyphs up at one place.
    if (FStdRow == 0 && R->Rasterizer != nullptr && O.ArrayEntry(FDict, "Widths") == nullptr &&
        FSubType != "Type3") {
      for (size_t code = 0; code < 256; ++code) {
        if (R->Encoding[code].empty()) continue;
        if (const std::optional<double> advance = R->Rasterizer->Advance(R->Encoding[code])) R->Widths[code] = *advance;
      }
    }
    ReadSimpleWidths(O, FDict, *R);
  } else {
    bool damaged = false;
    if (FSubType == "CIDFontType0" && StartsWith(R->FontName, "HeiseiKakuGo-W5")) {
      R->CIDWidths = HeiseiKakuGoW5Widths(FDW);
    } else {
      R->CIDWidths = ReadCIDWidths(O, O.ArrayEntry(FDict, "W"), FDW, damaged);
    }
    ReadDW2(O, O.Entry(FDict, "DW2"), *R);
    bool limitHit = false;
    R->W2 = ReadW2(O, O.ArrayEntry(FDict, "W2"), damaged, limitHit);
    if (damaged) O.Damaged(FObjNum);
    if (limitHit) O.LimitHit(limits::kMaxW2Entries, FObjNum);
    if (FSubType == "CIDFontType2") ReadCIDToGIDMap();
  }
  if (FSubType == "Type3" && C.InstallFonts) {
    auto type3 = std::make_unique<TPDFType3Rasterizer>();
    type3->LoadFromPDFDict(O, FDict, R->Encoding);
    R->Rasterizer = std::move(type3);
  }
}

// A /CIDToGIDMap stream: a big-endian glyph index per CID (CID = position;
// CIDs past 65535 are not read).
void TFontAnalyser::ReadCIDToGIDMap() {
  TPDFObject* map = O.Entry(FDict, "CIDToGIDMap");
  if (auto* stream = PDFCast<TPDFStream>(map)) {
    const TBytes data = O.Decode(stream);
    const size_t count = std::min<size_t>(data.size() / 2, 65536);
    std::vector<TKexWordPairList::TPair> pairs;
    for (size_t cid = 0; cid < count; ++cid) {
      const auto gid = static_cast<uint16_t>((static_cast<uint8_t>(data[2 * cid]) << 8) |
                                             static_cast<uint8_t>(data[2 * cid + 1]));
      // A CID mapped to 0 behaves as absent (the CID is the glyph index).
      if (gid != 0) pairs.emplace_back(static_cast<uint16_t>(cid), gid);
    }
    R->CIDToGIDMap.Assign(std::move(pairs));
    R->HasOwnCIDToGIDMap = true;
  } else if (std::optional<std::string> name = O.Name(map)) {
    if (R->CIDEncoding.empty()) R->CIDEncoding = *name;
  }
}

// 13. ToUnicode: a stream's CMap, or an identity map for a name.
void TFontAnalyser::ToUnicode(const TPDFDictionary* dict, bool composite) {
  TPDFObject* toUnicode = O.Entry(dict, "ToUnicode");
  std::shared_ptr<const TMarrickPDFLibraryCMap> map;
  if (auto* stream = PDFCast<TPDFStream>(toUnicode)) {
    std::shared_ptr<const TMarrickPDFLibraryCMap>& parsed = C.Parsed.ToUnicode[stream];
    if (parsed == nullptr) parsed = TMarrickPDFLibraryCMapParser::ParseCMap(O.Decode(stream));
    map = parsed;
  } else if (PDFCast<TPDFName>(toUnicode) != nullptr) {
    if (C.Parsed.Identity == nullptr) {
      auto identity = std::make_shared<TMarrickPDFLibraryCMap>();
      identity->SetIdentityMapping();
      C.Parsed.Identity = std::move(identity);
    }
    map = C.Parsed.Identity;
  }
  if (map == nullptr) return;
  if (composite && !R->SingleByteCMap && map->FirstCodespaceDigits() == 2) R->SingleByteCMap = true;
  R->ToUnicodeMap = std::move(map);
}

}  // namespace

std::unique_ptr<TPDFFontCollectionData> AnalyseFont(TFontAnalysisContext& context, TPDFObject* refOrDict,
                                                    TPDFDictionary* parent) {
  return TFontAnalyser(context, refOrDict, parent).Run();
}

}  // namespace quarvel::pdf::fonts
