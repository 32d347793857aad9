// TMarrickPDFLibraryXMP: a document's XMP packet, mirroring the document
// information entries. It works on the packet's bytes and on text values;
// the document stores the bytes as its Metadata stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pdf/document/xmp_schema.h"
#include "base/bytes.h"
#include "platform/xml/xml.h"

namespace quarvel::pdf {

class TMarrickPDFLibraryXMP {
 public:
  // A fresh packet: the xpacket wrapper around x:xmpmeta and rdf:RDF,
  // with the nine standard properties built from empty values.
  TMarrickPDFLibraryXMP();
  TMarrickPDFLibraryXMP(const TMarrickPDFLibraryXMP&) = delete;
  TMarrickPDFLibraryXMP& operator=(const TMarrickPDFLibraryXMP&) = delete;
  ~TMarrickPDFLibraryXMP();

  // Each setter rebuilds its property when the value differs from the last
  // one mirrored; the rebuilt property is the last of its description.
  void SetTitle(TWideView value);
  void SetAuthor(TWideView value);
  void SetSubject(TWideView value);
  void SetKeywords(TWideView value);
  void SetCreator(TWideView value);
  void SetProducer(TWideView value);
  // Empty text removes these two properties.
  void SetDCSubject(TWideView value);
  void SetXMPMMSubject(TWideView value);
  // value: a PDF date (or any text), stored as an XMP date.
  void SetCreationDate(TWideView value);
  void SetModDate(TWideView value);

  // Calls the setter of an information entry key ("Title", "Author",
  // "Subject", "Keywords", "Creator", "Producer", "CreationDate",
  // "ModDate", "dc:subject", "xmpMM:subject"); false for other keys, which
  // change nothing.
  bool SetInfo(TBytesView key, TWideView value);

  // The packet as UTF-8 without an XML declaration. A packet that has the
  // closing xpacket instruction gets 1023 spaces and a line feed of padding
  // in front of it. Empty when the holder has no XML tree.
  TBytes SaveToString() const;

  // Takes the packet in source (its own tree is kept whole) and reads the
  // mirrored values from it. A packet whose root is rdf:RDF is wrapped in a
  // new x:xmpmeta; an x:xmpmeta without rdf:RDF gets one. False, with the
  // tree and the values unchanged, when source is not well-formed XML
  // within limits or holds no XMP (neither of those roots).
  bool LoadFromString(TBytesView source);

  const TWideText& GetTitle() const { return FTitle; }
  const TWideText& GetAuthor() const { return FAuthor; }
  const TWideText& GetSubject() const { return FSubject; }
  const TWideText& GetKeywords() const { return FKeywords; }
  const TWideText& GetCreator() const { return FCreator; }
  const TWideText& GetProducer() const { return FProducer; }
  const TWideText& GetCreationDate() const { return FCreationDate; }
  const TWideText& GetModDate() const { return FModDate; }
  const TWideText& GetDCSubject() const { return FDCSubject; }
  const TWideText& GetXMPMMSubject() const { return FXMPMMSubject; }
  // PDF/A part followed by conformance, such as "2B"; empty when absent.
  const TWideText& GetPDFAIdentification() const { return FPDFAIdentification; }
  // An electronic invoice (version 1, 20 or 21) whose document type is
  // INVOICE.
  bool IsZugferd() const { return FIsZugferd; }
  int32_t GetZugferdVersion() const { return FZugferdVersion; }
  // The XML tree could not be made: setters do nothing, the packet is
  // empty.
  bool GetError() const { return FError; }

 private:
  static void DeclareSelectionNamespaces(xml::Document& doc);
  void SetMirrored(TWideText& field, TWideView value, const xmp::TXMPProperty& property);
  void RebuildProperty(const xmp::TXMPProperty& property, TWideView value);
  void ReadMirroredValues();
  TWideText ReadValue(std::string_view path) const;

  TWideText FTitle, FAuthor, FSubject, FKeywords, FCreator, FProducer;
  TWideText FCreationDate, FModDate;
  TWideText FDCSubject, FXMPMMSubject;
  TWideText FPDFAIdentification;
  bool FIsZugferd = false;
  int32_t FZugferdVersion = 0;
  bool FError = false;
  std::unique_ptr<xml::Document> FXMLDoc;
  xml::Node FXMPNode;  // x:xmpmeta
  xml::Node FRDFNode;  // its rdf:RDF
};

}  // namespace quarvel::pdf
