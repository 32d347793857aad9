// The namespaces of an XMP packet and the properties that mirror the
// document information entries.
#pragma once

#include <string_view>

namespace quarvel::pdf::xmp {

inline constexpr std::string_view kMetaNS = "adobe:ns:meta/";
inline constexpr std::string_view kRDFNS = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline constexpr std::string_view kDCNS = "http://purl.org/dc/elements/1.1/";
inline constexpr std::string_view kXMPNS = "http://ns.adobe.com/xap/1.0/";
inline constexpr std::string_view kPDFNS = "http://ns.adobe.com/pdf/1.3/";
inline constexpr std::string_view kXMPMMNS = "http://ns.adobe.com/xap/1.0/mm/";
inline constexpr std::string_view kPDFAIdNS = "http://www.aiim.org/pdfa/ns/id/";
inline constexpr std::string_view kPDFAExtensionNS = "http://www.aiim.org/pdfa/ns/extension/";
inline constexpr std::string_view kPDFASchemaNS = "http://www.aiim.org/pdfa/ns/schema#";
inline constexpr std::string_view kPDFAPropertyNS = "http://www.aiim.org/pdfa/ns/property#";

struct TXMPNamespace {
  std::string_view prefix;
  std::string_view uri;
};

// Every prefix the holder's XPath expressions use.
inline constexpr TXMPNamespace kSelectionNamespaces[] = {
    {"x", kMetaNS},
    {"rdf", kRDFNS},
    {"dc", kDCNS},
    {"xmp", kXMPNS},
    {"pdf", kPDFNS},
    {"xmpMM", kXMPMMNS},
    {"pdfaid", kPDFAIdNS},
    {"pdfaExtension", kPDFAExtensionNS},
    {"pdfaSchema", kPDFASchemaNS},
    {"pdfaProperty", kPDFAPropertyNS},
};

// The electronic-invoice flavours a loaded packet may carry, in the order
// they are recognised, with the prefix their properties are selected by.
struct TXMPInvoiceFlavour {
  int version;
  TXMPNamespace ns;
};
inline constexpr TXMPInvoiceFlavour kInvoiceFlavours[] = {
    {1, {"zf", "urn:ferd:pdfa:CrossIndustryDocument:invoice:1p0#"}},
    {20, {"zf", "urn:zugferd:pdfa:CrossIndustryDocument:invoice:2p0#"}},
    {21, {"fx", "urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#"}},
};

// How a property element holds its value.
enum TXMPForm {
  xfText,  // the text itself
  xfSeq,   // rdf:Seq with one rdf:li
  xfBag,   // rdf:Bag with one rdf:li
  xfAlt,   // rdf:Alt with one rdf:li xml:lang="x-default"
};

struct TXMPProperty {
  TXMPNamespace ns;
  std::string_view name;
  TXMPForm form;
  bool omitWhenEmpty;  // an empty value removes the property
};

inline constexpr TXMPProperty kFormat{{"dc", kDCNS}, "format", xfText, false};
inline constexpr TXMPProperty kCreator{{"dc", kDCNS}, "creator", xfSeq, false};
inline constexpr TXMPProperty kDescription{{"dc", kDCNS}, "description", xfAlt, false};
inline constexpr TXMPProperty kTitle{{"dc", kDCNS}, "title", xfAlt, false};
inline constexpr TXMPProperty kDCSubject{{"dc", kDCNS}, "subject", xfBag, true};
inline constexpr TXMPProperty kCreatorTool{{"xmp", kXMPNS}, "CreatorTool", xfText, false};
inline constexpr TXMPProperty kCreateDate{{"xmp", kXMPNS}, "CreateDate", xfText, false};
inline constexpr TXMPProperty kModifyDate{{"xmp", kXMPNS}, "ModifyDate", xfText, false};
inline constexpr TXMPProperty kKeywords{{"pdf", kPDFNS}, "Keywords", xfText, false};
inline constexpr TXMPProperty kProducer{{"pdf", kPDFNS}, "Producer", xfText, false};
inline constexpr TXMPProperty kXMPMMSubject{{"xmpMM", kXMPMMNS}, "subject", xfSeq, true};

// The information keys a packet mirrors and the property each rebuilds;
// a date's value is stored in the date form of XMP.
struct TXMPInfoKey {
  std::string_view key;
  const TXMPProperty* property;
  bool date;
};
inline constexpr TXMPInfoKey kInfoKeys[] = {
    {"Title", &kTitle, false},          {"Author", &kCreator, false},
    {"Subject", &kDescription, false},  {"Keywords", &kKeywords, false},
    {"Creator", &kCreatorTool, false},  {"Producer", &kProducer, false},
    {"CreationDate", &kCreateDate, true}, {"ModDate", &kModifyDate, true},
    {"dc:subject", &kDCSubject, false}, {"xmpMM:subject", &kXMPMMSubject, false},
};

}  // namespace quarvel::pdf::xmp
