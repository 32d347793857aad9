// The document's XMP holder, made no earlier than it is needed. A blank
// document's packet is written from a list of its properties, without an
// XML tree; a loaded packet is kept as bytes and parsed only when an
// information entry is mirrored into it or it is written. Opening a
// document and counting its pages therefore never parse XML.
#include "pdf/document/metadata_link.h"

#include <optional>

#include "pdf/document/xmp.h"
#include "pdf/document/xmp_fresh.h"
#include "base/limits.h"

namespace quarvel::pdf {
namespace {

class TXMPLink final : public TPDFMetadataLink {
 public:
  void LoadPacket(TBytesView packet) override {
    TakePending();
    if (FTree) {
      FTree->LoadFromString(packet);
    } else if (packet.size() <= limits::kMaxXmpPacketSize) {
      // A larger packet is refused by the reader: it is not kept.
      FPending = TBytes(packet);
    }
  }
  void Mirror(TBytesView key, TWideView value) override {
    TakePending();
    if (FTree) {
      FTree->SetInfo(key, value);
    } else {
      FFresh.SetInfo(key, value);
    }
  }
  TBytes SavePacket() override {
    TakePending();
    return FTree ? FTree->SaveToString() : FFresh.SaveToString();
  }

 private:
  // Parses the packet kept by LoadPacket. A packet the holder refuses
  // leaves everything as it was, which is the fresh packet.
  void TakePending() {
    if (!FPending) return;
    auto tree = std::make_unique<TMarrickPDFLibraryXMP>();
    if (tree->LoadFromString(*FPending)) FTree = std::move(tree);
    FPending.reset();
  }

  TXMPFreshPacket FFresh;  // until a packet is taken
  std::optional<TBytes> FPending;
  std::unique_ptr<TMarrickPDFLibraryXMP> FTree;
};

}  // namespace

std::unique_ptr<TPDFMetadataLink> NewMetadataLink() { return std::make_unique<TXMPLink>(); }

}  // namespace quarvel::pdf
