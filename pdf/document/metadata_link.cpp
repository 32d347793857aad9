/*
 * Forwards the document's metadata calls to an XMP object held by value, so each link owns its own
 * packet and callers see only the abstract interface.
 */
#include "pdf/document/metadata_link.h"

#include "pdf/document/xmp.h"

namespace quarvel::pdf {
namespace {

class TXMPLink final : public TPDFMetadataLink {
 public:
  void LoadPacket(TBytesView packet) override { FXMP.LoadFromString(packet); }
  void Mirror(TBytesView key, TWideView value) override { FXMP.SetInfo(key, value); }
  TBytes SavePacket() override { return FXMP.SaveToString(); }

 private:
  TMarrickPDFLibraryXMP FXMP;
};

}  // namespace

std::unique_ptr<TPDFMetadataLink> NewMetadataLink() { return std::make_unique<TXMPLink>(); }

}  // namespace quarvel::pdf
