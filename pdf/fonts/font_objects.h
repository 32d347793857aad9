// TFontObjects: how the font analysis reaches the document's objects.
// References are resolved through the document (one level, as everywhere
// in the renderer), streams are decoded through the document's filter
// chain, and damage is reported on the document's warnings. Decoded font
// programs and glyph procedures are kept per stream, so a stream that many
// font dictionaries share is decoded once and held once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/diagnostics.h"
#include "pdf/fonts/font_program.h"

namespace quarvel::pdf {
class TPDFArray;
class TPDFDictionary;
class TPDFDocument;
class TPDFObject;
class TPDFStream;
}  // namespace quarvel::pdf

namespace quarvel::pdf::fonts {

using TSharedBytes = std::shared_ptr<const pdf::TBytes>;

class TFontObjects {
 public:
  explicit TFontObjects(pdf::TPDFDocument& document);

  // The referenced object for a reference (one level), else obj itself.
  pdf::TPDFObject* Resolve(pdf::TPDFObject* obj) const;
  // A dictionary entry, one reference followed; nullptr without dict.
  pdf::TPDFObject* Entry(const pdf::TPDFDictionary* dict, pdf::TBytesView key) const;
  pdf::TPDFDictionary* DictEntry(const pdf::TPDFDictionary* dict, pdf::TBytesView key) const;
  pdf::TPDFArray* ArrayEntry(const pdf::TPDFDictionary* dict, pdf::TBytesView key) const;
  pdf::TPDFStream* StreamEntry(const pdf::TPDFDictionary* dict, pdf::TBytesView key) const;

  // A finite number (after resolving), else nothing.
  std::optional<double> Number(pdf::TPDFObject* obj) const;
  std::optional<double> NumberEntry(const pdf::TPDFDictionary* dict, pdf::TBytesView key) const {
    return Number(Entry(dict, key));
  }
  // A number rounded to the nearest integer; fallback when absent or
  // outside the 32-bit range.
  int32_t Integer(pdf::TPDFObject* obj, int32_t fallback) const;
  int32_t IntegerEntry(const pdf::TPDFDictionary* dict, pdf::TBytesView key, int32_t fallback) const {
    return Integer(Entry(dict, key), fallback);
  }
  // The name's bytes (after resolving); nullopt when obj is not a name.
  std::optional<std::string> Name(pdf::TPDFObject* obj) const;
  std::string NameEntry(const pdf::TPDFDictionary* dict, pdf::TBytesView key) const {
    return Name(Entry(dict, key)).value_or(std::string());
  }
  // A string's bytes or a name's (after resolving); nullopt for others.
  std::optional<std::string> Text(pdf::TPDFObject* obj) const;

  // The stream's decoded data, decoded at every call (for data that is
  // parsed into something else: CMaps, CIDToGIDMap).
  pdf::TBytes Decode(pdf::TPDFStream* stream) const;
  // The stream's decoded data, decoded once per stream and kept (font
  // programs and glyph procedures, which the glyph sources hold).
  TFontBytes Program(pdf::TPDFStream* stream);
  TSharedBytes Data(pdf::TPDFStream* stream);

  // Counts a load of an embedded program of that size against
  // limits::kMaxFontProgramBytes; false (and the limit reported) when it
  // does not fit.
  bool ChargeProgram(size_t bytes, int32_t objNum);

  // Damage and limits, reported against objNum (-1: the object being read).
  void Damaged(int32_t objNum);
  template <class T>
  void LimitHit(const limits::Limit<T>& limit, int32_t objNum) {
    Diagnostics().LimitHit(limit, objNum, -1);
  }
  diag::TDiagnostics& Diagnostics();
  pdf::TPDFDocument& Document() { return FDocument; }

 private:
  pdf::TPDFDocument& FDocument;
  std::map<const pdf::TPDFStream*, TSharedBytes> FData;
  std::map<const pdf::TPDFStream*, TFontBytes> FPrograms;
  size_t FProgramBytes = 0;
};

}  // namespace quarvel::pdf::fonts
