// Building and editing the packet, and writing it.
#include "pdf/document/xmp.h"

#include "pdf/document/xmp_date.h"
#include "pdf/document/xmp_text.h"

namespace quarvel::pdf {

using namespace xmp;

namespace {

// The opening instruction carries the byte order mark U+FEFF (in UTF-8)
// and the packet id that marks XMP packets.
constexpr std::string_view kPacketBegin = "begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"";
// The "w" declares the packet writable in place, which is what the padding makes room for.
constexpr std::string_view kPacketEnd = "end=\"w\"";
// Room for editing the packet in place, in front of the closing
// instruction.
constexpr size_t kPaddingSpaces = 1023;

// Spells a property as the XPath expressions need it, such as "dc:title". This works because the
// property prefixes match those registered by DeclareSelectionNamespaces.
std::string QualifiedName(const TXMPProperty& property) {
  return std::string(property.ns.prefix) + ":" + std::string(property.name);
}

}  // namespace

TMarrickPDFLibraryXMP::TMarrickPDFLibraryXMP() : FXMLDoc(xml::Document::Create()) {
  if (!FXMLDoc) {
    FError = true;
    return;
  }
  // The append order is the document order: this instruction, the root element, then the closing
  // instruction that SaveToString searches for.
  FXMLDoc->AppendProcessingInstruction("xpacket", kPacketBegin);
  FXMPNode = FXMLDoc->SetRoot(kMetaNS, "x", "xmpmeta");
  FRDFNode = FXMPNode.AppendElement(kRDFNS, "rdf", "RDF");
  FXMLDoc->AppendProcessingInstruction("xpacket", kPacketEnd);
  // Must come before the first RebuildProperty, whose Select calls use prefixes such as rdf and
  // dc.
  DeclareSelectionNamespaces(*FXMLDoc);
  // The format has no field or setter, so it is written only here and a loaded packet keeps its
  // own. The fields passed below are still empty, but their properties are not omitted when empty,
  // so each gets an element.
  RebuildProperty(kFormat, u"application/pdf");
  RebuildProperty(kCreator, FAuthor);
  RebuildProperty(kDescription, FSubject);
  RebuildProperty(kTitle, FTitle);
  RebuildProperty(kCreatorTool, FCreator);
  RebuildProperty(kCreateDate, FCreationDate);
  RebuildProperty(kModifyDate, FModDate);
  RebuildProperty(kKeywords, FKeywords);
  RebuildProperty(kProducer, FProducer);
}

TMarrickPDFLibraryXMP::~TMarrickPDFLibraryXMP() = default;

void TMarrickPDFLibraryXMP::DeclareSelectionNamespaces(xml::Document& doc) {
  for (const TXMPNamespace& ns : kSelectionNamespaces) doc.SetSelectionNamespace(ns.prefix, ns.uri);
}

void TMarrickPDFLibraryXMP::SetTitle(TWideView value) { SetMirrored(FTitle, value, kTitle); }
void TMarrickPDFLibraryXMP::SetAuthor(TWideView value) { SetMirrored(FAuthor, value, kCreator); }
void TMarrickPDFLibraryXMP::SetSubject(TWideView value) {
  SetMirrored(FSubject, value, kDescription);
}
void TMarrickPDFLibraryXMP::SetKeywords(TWideView value) {
  SetMirrored(FKeywords, value, kKeywords);
}
void TMarrickPDFLibraryXMP::SetCreator(TWideView value) {
  SetMirrored(FCreator, value, kCreatorTool);
}
void TMarrickPDFLibraryXMP::SetProducer(TWideView value) {
  SetMirrored(FProducer, value, kProducer);
}
void TMarrickPDFLibraryXMP::SetDCSubject(TWideView value) {
  SetMirrored(FDCSubject, value, kDCSubject);
}
void TMarrickPDFLibraryXMP::SetXMPMMSubject(TWideView value) {
  SetMirrored(FXMPMMSubject, value, kXMPMMSubject);
}
void TMarrickPDFLibraryXMP::SetCreationDate(TWideView value) {
  // The date is converted before SetMirrored compares it, so the field and its getter hold the XMP
  // form. Setting D:2021 twice compares "2021" with "2021" and the second call changes nothing.
  SetMirrored(FCreationDate, PDFDateToXMPDate(value), kCreateDate);
}
void TMarrickPDFLibraryXMP::SetModDate(TWideView value) {
  SetMirrored(FModDate, PDFDateToXMPDate(value), kModifyDate);
}

// Keys are matched exactly, including case. True means that the key is known, not that the packet
// changed: the setter may find an equal value or an error state and do nothing.
bool TMarrickPDFLibraryXMP::SetInfo(TBytesView key, TWideView value) {
  using Setter = void (TMarrickPDFLibraryXMP::*)(TWideView);
  static constexpr std::pair<std::string_view, Setter> kSetters[] = {
      {"Title", &TMarrickPDFLibraryXMP::SetTitle},
      {"Author", &TMarrickPDFLibraryXMP::SetAuthor},
      {"Subject", &TMarrickPDFLibraryXMP::SetSubject},
      {"Keywords", &TMarrickPDFLibraryXMP::SetKeywords},
      {"Creator", &TMarrickPDFLibraryXMP::SetCreator},
      {"Producer", &TMarrickPDFLibraryXMP::SetProducer},
      {"CreationDate", &TMarrickPDFLibraryXMP::SetCreationDate},
      {"ModDate", &TMarrickPDFLibraryXMP::SetModDate},
      {"dc:subject", &TMarrickPDFLibraryXMP::SetDCSubject},
      {"xmpMM:subject", &TMarrickPDFLibraryXMP::SetXMPMMSubject},
  };
  for (const auto& [name, setter] : kSetters) {
    if (name == key) {
      (this->*setter)(value);
      return true;
    }
  }
  return false;
}

void TMarrickPDFLibraryXMP::SetMirrored(TWideText& field, TWideView value,
                                        const TXMPProperty& property) {
  // An equal value leaves the tree untouched. After a load the field holds the first item read
  // from the packet, so setting that same text again keeps further items or languages that a
  // rebuild would remove.
  if (FError || field == value) return;
  field = value;
  RebuildProperty(property, field);
}

void TMarrickPDFLibraryXMP::RebuildProperty(const TXMPProperty& property, TWideView value) {
  if (!FRDFNode) return;
  // A property stands once in a packet. Loaded packets may hold it in any
  // description, as an element or in the attribute shorthand; every copy
  // goes, so readers cannot meet a stale value beside the new one.
  const std::string name = QualifiedName(property);
  // For kProducer the path is "rdf:Description/pdf:Producer | rdf:Description/@pdf:Producer". The
  // removal has to precede the append below, or the new element would match the path and go too.
  for (xml::Node old :
       FXMLDoc->Select("rdf:Description/" + name + " | rdf:Description/@" + name, FRDFNode)) {
    old.Remove();
  }
  // Only kDCSubject and kXMPMMSubject stop here. The other properties go on and are written as
  // empty elements.
  if (value.empty() && property.omitWhenEmpty) return;

  xml::Node description;
  for (const xml::Node& candidate : FXMLDoc->Select("rdf:Description", FRDFNode)) {
    // There is no break, so the last description that declares the namespace with a prefix is
    // used.
    if (candidate.DeclaresPrefixedNamespace(property.ns.uri)) description = candidate;
  }
  if (!description) {
    description = FRDFNode.AppendElement(kRDFNS, "rdf", "Description");
    // The declaration is what the search above looks for, so the next property of the same
    // namespace joins this description: in a fresh packet kCreator finds the one made for kFormat.
    description.DeclareNamespace(property.ns.prefix, property.ns.uri);
  }
  xml::Node element = description.AppendElement(property.ns.uri, property.ns.prefix, property.name);
  const std::string text = WideToXMLText(value);
  if (property.form == xfText) {
    element.AppendText(text);
    return;
  }
  const std::string_view container = property.form == xfSeq   ? "Seq"
                                     : property.form == xfBag ? "Bag"
                                                              : "Alt";
  // A rebuilt list has exactly one item, so several authors in a loaded packet are replaced by the
  // single text given.
  xml::Node item =
      element.AppendElement(kRDFNS, "rdf", container).AppendElement(kRDFNS, "rdf", "li");
  if (property.form == xfAlt) item.SetAttribute(xml::kXMLNamespace, "xml", "lang", "x-default");
  item.AppendText(text);
}

TBytes TMarrickPDFLibraryXMP::SaveToString() const {
  if (FError) return {};
  TBytes packet = FXMLDoc->Write({.indent = true, .xmlDeclaration = false});
  // The padding goes into the written text and not into the tree, so each call starts from the
  // same tree. Searching from the back finds the last such instruction; without one the packet is
  // returned unpadded.
  const size_t end = packet.rfind("<?xpacket end=");
  if (end != TBytes::npos && end > 0) {
    packet.insert(end, std::string(kPaddingSpaces, ' ') + '\n');
  }
  return packet;
}

}  // namespace quarvel::pdf
