// What the document asks of its XMP holder: take a loaded packet, mirror
// an information entry, and give the packet to store as the catalog's
// Metadata stream.
#pragma once

#include <memory>

#include "base/bytes.h"

namespace quarvel::pdf {

class TPDFMetadataLink {
 public:
  virtual ~TPDFMetadataLink() = default;
  // The data of the catalog's Metadata stream of a loaded document.
  virtual void LoadPacket(TBytesView packet) = 0;
  // key: an information entry name ("Title", "ModDate", ...) or
  // "dc:subject" / "xmpMM:subject"; keys the packet does not mirror are
  // ignored.
  virtual void Mirror(TBytesView key, TWideView value) = 0;
  // The serialised packet; empty when there is none to write.
  virtual TBytes SavePacket() = 0;
};

// The XMP holder the document uses.
std::unique_ptr<TPDFMetadataLink> NewMetadataLink();

}  // namespace quarvel::pdf
