// A packet that was never loaded from a document: the fresh skeleton and
// the mirrored properties, kept as a list and written as text without an
// XML tree. Writing the blank document's packet, as every new engine does,
// then needs no XML library. It writes the bytes the XML holder writes for
// the same calls (the holder's tests compare the two).
#pragma once

#include <array>
#include <iterator>
#include <vector>

#include "base/bytes.h"
#include "pdf/document/xmp_schema.h"

namespace quarvel::pdf {

class TXMPFreshPacket {
 public:
  // The skeleton with the nine standard properties built from empty
  // values, as TMarrickPDFLibraryXMP's constructor makes it.
  TXMPFreshPacket();

  // As TMarrickPDFLibraryXMP::SetInfo: the same keys, the same "an equal
  // value rebuilds nothing", the same order of rebuilt properties.
  bool SetInfo(TBytesView key, TWideView value);

  // As TMarrickPDFLibraryXMP::SaveToString.
  TBytes SaveToString() const;

 private:
  struct TEntry {
    const xmp::TXMPProperty* property;
    std::string text;  // UTF-8 that XML can hold
  };
  struct TDescription {
    const xmp::TXMPNamespace* ns;
    std::vector<TEntry> entries;
  };

  void RebuildProperty(const xmp::TXMPProperty& property, TWideView value);

  // The last value mirrored for each information key, by its index in
  // xmp::kInfoKeys.
  std::array<TWideText, std::size(xmp::kInfoKeys)> FMirrored;
  std::vector<TDescription> FDescriptions;
};

}  // namespace quarvel::pdf
