// The lenient object parser: PDF text in, objects of a factory out. Where no
// object starts it yields nothing, which ends the enclosing array or
// dictionary; the factory's Decode entry points turn nothing into a null
// object. Stream data is not attached: a dictionary followed by "stream"
// comes back as a dictionary.
#pragma once

#include <cstddef>
#include <vector>

#include "base/bytes.h"
#include "base/diagnostics.h"
#include "base/limits.h"
#include "pdf/syntax/dictionary.h"

namespace quarvel::pdf {

class TPDFArray;
class TPDFStructure;

// A name's bytes (without the "/") with its #xx escapes decoded; a "#" not
// followed by two hex digits stays as it is.
TBytes DecodeNameEscapes(TBytesView raw);

class TPDFParser {
 public:
  TPDFParser(TPDFStructure& factory, TBytesView source, size_t position);
  ~TPDFParser();
  TPDFParser(const TPDFParser&) = delete;
  TPDFParser& operator=(const TPDFParser&) = delete;

  // Skips white space and comments; never moves onto the last byte of the
  // source (a final white-space byte stays unconsumed).
  void SkipWhiteAndComments();
  // The object at the current position, or nullptr (position unmoved).
  TPDFObject* ParseObject(int depth);
  size_t Position() const { return FPos; }

 private:
  TPDFObject* ParseDictionary(int depth);
  TPDFObject* ParseArray(int depth);
  TPDFObject* ParseKeyword();
  TPDFObject* ParseNumberOrReference();
  TPDFObject* ParseLiteralString();
  TPDFObject* ParseHexString();
  TPDFObject* ParseName();
  // A dictionary key: the factory's shared name for it.
  TPDFName* ParseKeyName();
  // Moves past a name token; its bytes after "/", escapes not decoded.
  TBytesView ScanName(bool& escaped);
  void ReserveForReferences();
  // Reports to the factory's diagnostics, at the current position.
  void WarnHere(diag::TWarningKind kind);
  void ReportLimit(std::string_view name, size_t position);
  template <class T>
  void LimitHitAt(const limits::Limit<T>& limit, size_t position) {
    ReportLimit(limit.Name, position);
  }
  template <class T>
  void LimitHitHere(const limits::Limit<T>& limit) {
    LimitHitAt(limit, FPos);
  }

  TPDFStructure& FFactory;
  std::vector<TPDFEntry> FEntries;   // borrowed from the factory for the call
  std::vector<TPDFObject*> FItems;
  const char* FData;
  size_t FSize;
  size_t FPos;
};

// The value of a number token as the parser reads it (exposed for the
// content-stream reader, which sees the same tokens). Values that do not
// fit a double read as 0.
double ParsePDFNumberToken(TBytesView token);

}  // namespace quarvel::pdf
