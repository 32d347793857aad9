// Taking a packet read from a document and the values it mirrors.
#include "pdf/document/xmp.h"
#include "pdf/document/xmp_text.h"
#include "base/limits.h"

namespace quarvel::pdf {

using namespace xmp;

namespace {

bool IsElement(const xml::Node& node, std::string_view uri, std::string_view localName) {
  return node.GetKind() == xml::NodeKind::nkElement && node.GetNamespaceURI() == uri &&
         node.GetLocalName() == localName;
}

}  // namespace

bool TMarrickPDFLibraryXMP::LoadFromString(TBytesView source) {
  if (FError) return false;
  std::unique_ptr<xml::Document> doc =
      xml::Document::Parse(source, {limits::kMaxXmpPacketSize, limits::kMaxXmpDepth});
  if (!doc) return false;
  DeclareSelectionNamespaces(*doc);

  // The packet's root is x:xmpmeta (older writers used other names in the
  // same namespace). A bare rdf:RDF is XMP too and gets the x:xmpmeta it
  // lacks, so every later edit has the tree it expects.
  xml::Node root = doc->GetRoot();
  xml::Node xmpNode, rdfNode;
  if (IsElement(root, kRDFNS, "RDF")) {
    xmpNode = doc->WrapRoot(kMetaNS, "x", "xmpmeta");
    rdfNode = root;
  } else if (root.GetKind() == xml::NodeKind::nkElement && root.GetNamespaceURI() == kMetaNS) {
    xmpNode = root;
    rdfNode = doc->SelectFirst("rdf:RDF", xmpNode);
    if (!rdfNode) rdfNode = xmpNode.AppendElement(kRDFNS, "rdf", "RDF");
  }
  if (!xmpNode || !rdfNode) return false;

  FIsZugferd = false;
  FZugferdVersion = 0;
  for (const TXMPInvoiceFlavour& flavour : kInvoiceFlavours) {
    if (source.find(flavour.ns.uri) != TBytesView::npos) {
      FIsZugferd = true;
      FZugferdVersion = flavour.version;
      doc->SetSelectionNamespace(flavour.ns.prefix, flavour.ns.uri);
      break;
    }
  }

  FXMLDoc = std::move(doc);
  FXMPNode = xmpNode;
  FRDFNode = rdfNode;
  ReadMirroredValues();
  return true;
}

TWideText TMarrickPDFLibraryXMP::ReadValue(std::string_view path) const {
  return XMLTextToWide(FXMLDoc->SelectFirst(path, FRDFNode).GetText());
}

void TMarrickPDFLibraryXMP::ReadMirroredValues() {
  // The values describe the packet now held: what it lacks reads as empty,
  // so a later setter with any text writes it.
  auto simple = [](std::string_view name) {
    const std::string n(name);
    return "rdf:Description/" + n + " | rdf:Description/@" + n;
  };
  FTitle = ReadValue("rdf:Description/dc:title/rdf:Alt/rdf:li");
  FAuthor = ReadValue("rdf:Description/dc:creator/rdf:Seq/rdf:li");
  if (FAuthor.empty()) FAuthor = ReadValue("rdf:Description/dc:creator/rdf:Bag/rdf:li");
  FSubject = ReadValue("rdf:Description/dc:description/rdf:Alt/rdf:li");
  FKeywords = ReadValue(simple("pdf:Keywords"));
  FCreator = ReadValue(simple("xmp:CreatorTool"));
  FProducer = ReadValue(simple("pdf:Producer"));
  FCreationDate = ReadValue(simple("xmp:CreateDate"));
  FModDate = ReadValue(simple("xmp:ModifyDate"));
  FPDFAIdentification = ReadValue(simple("pdfaid:part")) + ReadValue(simple("pdfaid:conformance"));
  FDCSubject = ReadValue("rdf:Description/dc:subject/rdf:Bag/rdf:li");
  FXMPMMSubject = ReadValue("rdf:Description/xmpMM:subject/rdf:Seq/rdf:li");

  if (FIsZugferd) {
    const std::string_view prefix = FZugferdVersion == 21 ? "fx" : "zf";
    FIsZugferd = ReadValue(simple(std::string(prefix) + ":DocumentType")) == u"INVOICE";
  }
}

}  // namespace quarvel::pdf
