// The fresh packet's list of properties and its writer. The layout is the
// XML holder's: two spaces of indentation a level, an element without
// content closed in its start tag, text inline, the xpacket instructions
// on lines of their own and the padding in front of the closing one.
#include "pdf/document/xmp_fresh.h"

#include <algorithm>

#include "pdf/document/xmp_date.h"
#include "pdf/document/xmp_text.h"

namespace quarvel::pdf {

using namespace xmp;

namespace {

// Builds an XMP packet as text straight from an in-memory list of descriptions and entries, with
// no XML tree behind it. The constructor seeds the list; SetInfo then turns an information key
// into a property and passes changed values to RebuildProperty, which takes the old entry out and
// appends a new one. SaveToString only reads the list, so the order of the setter calls decides
// the order of the properties in the output.
constexpr std::string_view kPacketBegin =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
constexpr std::string_view kPacketEnd = "<?xpacket end=\"w\"?>";
// Together with the line feed that follows them, the spaces make 1024 bytes of padding.
constexpr size_t kPaddingSpaces = 1023;

// Text content as the XML writer escapes it.
void AppendEscaped(std::string& out, std::string_view text) {
  // Going byte by byte is sound for UTF-8, as bytes of multi-byte characters never equal these
  // ASCII ones. A bare carriage return would be read back as a line feed, hence the reference.
  // Quotes pass unescaped, so this suits element text, not attribute values.
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '\r': out += "&#13;"; break;
      default: out += c;
    }
  }
}

void Indent(std::string& out, int level) { out.append(size_t(level) * 2, ' '); }

// <name attrs>text</name>, or <name attrs/> without text.
void AppendTextElement(std::string& out, int level, std::string_view name,
                       std::string_view attrs, std::string_view text) {
  Indent(out, level);
  out += '<';
  out += name;
  // Written as given: attrs must bring its own leading space and be escaped already.
  out += attrs;
  if (text.empty()) {
    out += "/>\n";
    return;
  }
  out += '>';
  AppendEscaped(out, text);
  out += "</";
  out += name;
  out += ">\n";
}

void Open(std::string& out, int level, std::string_view name, std::string_view attrs = {}) {
  Indent(out, level);
  out += '<';
  out += name;
  out += attrs;
  out += ">\n";
}

void Close(std::string& out, int level, std::string_view name) {
  Indent(out, level);
  out += "</";
  out += name;
  out += ">\n";
}

std::string QualifiedName(const TXMPProperty& property) {
  return std::string(property.ns.prefix) + ":" + std::string(property.name);
}

}  // namespace

TXMPFreshPacket::TXMPFreshPacket() {
  RebuildProperty(kFormat, u"application/pdf");
  for (const TXMPProperty* p : {&kCreator, &kDescription, &kTitle, &kCreatorTool, &kCreateDate,
                                &kModifyDate, &kKeywords, &kProducer}) {
    RebuildProperty(*p, {});
  }
}

bool TXMPFreshPacket::SetInfo(TBytesView key, TWideView value) {
  // The index i also selects the slot in FMirrored, so both must keep the same order.
  for (size_t i = 0; i < std::size(kInfoKeys); ++i) {
    const TXMPInfoKey& info = kInfoKeys[i];
    if (info.key != key) continue;
    // Comparing the converted form makes "D:2021" and "2021" the same value, and the second call
    // rebuilds nothing.
    const TWideText stored = info.date ? PDFDateToXMPDate(value) : TWideText(value);
    if (FMirrored[i] != stored) {
      FMirrored[i] = stored;
      RebuildProperty(*info.property, stored);
    }
    return true;
  }
  return false;
}

// Entries are matched by the property's address and keep that pointer, so callers must pass the
// shared constants, not copies. A description emptied here stays in the list and can be found
// again below.
void TXMPFreshPacket::RebuildProperty(const TXMPProperty& property, TWideView value) {
  for (TDescription& d : FDescriptions) {
    std::erase_if(d.entries, [&](const TEntry& e) { return e.property == &property; });
  }
  if (value.empty() && property.omitWhenEmpty) return;
  // The last description that declares the property's namespace, else a
  // new one at the end.
  auto owner = std::find_if(FDescriptions.rbegin(), FDescriptions.rend(),
                            [&](const TDescription& d) { return d.ns->uri == property.ns.uri; });
  TDescription* description;
  if (owner != FDescriptions.rend()) {
    description = &*owner;
  } else {
    description = &FDescriptions.emplace_back(TDescription{&property.ns, {}});
  }
  // The text is stored unescaped; escaping happens once, on writing.
  description->entries.push_back({&property, WideToXMLText(value)});
}

TBytes TXMPFreshPacket::SaveToString() const {
  std::string out(kPacketBegin);
  out += "<x:xmpmeta xmlns:x=\"" + std::string(kMetaNS) + "\">\n";
  Open(out, 1, "rdf:RDF", " xmlns:rdf=\"" + std::string(kRDFNS) + "\"");
  for (const TDescription& d : FDescriptions) {
    const std::string declaration =
        " xmlns:" + std::string(d.ns->prefix) + "=\"" + std::string(d.ns->uri) + "\"";
    if (d.entries.empty()) {
      AppendTextElement(out, 2, "rdf:Description", declaration, {});
      continue;
    }
    Open(out, 2, "rdf:Description", declaration);
    for (const TEntry& e : d.entries) {
      const std::string name = QualifiedName(*e.property);
      if (e.property->form == xfText) {
        AppendTextElement(out, 3, name, {}, e.text);
        continue;
      }
      // The whole value becomes a single rdf:li, even in a Seq or Bag; nothing is split at
      // separators.
      const std::string_view container = e.property->form == xfSeq   ? "rdf:Seq"
                                         : e.property->form == xfBag ? "rdf:Bag"
                                                                     : "rdf:Alt";
      Open(out, 3, name);
      Open(out, 4, container);
      AppendTextElement(out, 5, "rdf:li",
                        e.property->form == xfAlt ? " xml:lang=\"x-default\"" : "", e.text);
      Close(out, 4, container);
      Close(out, 3, name);
    }
    Close(out, 2, "rdf:Description");
  }
  Close(out, 1, "rdf:RDF");
  out += "</x:xmpmeta>\n";
  out.append(kPaddingSpaces, ' ');
  out += '\n';
  out += kPacketEnd;
  return out;
}

}  // namespace quarvel::pdf
