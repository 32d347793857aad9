// Loading packets that other writers made, and editing them in place.
#include <gtest/gtest.h>

#include "pdf/document/xmp.h"
#include "tests/xmp/xmp_test_util.h"

namespace quarvel::pdf {
namespace {

using testing::kDescriptions;
using testing::ParsePacket;
using testing::Texts;

#define NS_X "xmlns:x=\"adobe:ns:meta/\""
#define NS_RDF "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""
#define NS_DC "xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
#define NS_PDF "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\""
#define NS_FOO "xmlns:foo=\"http://example.com/foo/\""
#define BEGIN_PI "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
#define END_PI "<?xpacket end=\"w\"?>"
// The argument must be a string literal, because it is joined to its neighbours by literal
// concatenation.
#define TITLE(t) \
  "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" t "</rdf:li></rdf:Alt></dc:title>"

// Lets the expected texts be written as a short list while the comparison is still between vectors
// of strings.
std::vector<std::string> Strings(std::initializer_list<const char*> items) {
  return {items.begin(), items.end()};
}

// Every packet is loaded, checked, edited (title and producer) and written;
// the written packet must hold the new values once each and keep what the
// holder does not mirror.
TEST(XMPLoad, ForeignPacketsAreKeptAndEditable) {
  const struct {
    const char* name;
    // The packet as another writer might leave it. The rows vary the root, the xpacket
    // instructions, the place of the namespace declarations, the encoding, and whether a property
    // is an element or an attribute.
    std::string source;
    std::u16string title;           // mirrored after loading
    std::u16string producer;        // mirrored after loading
    // An empty list means the row has nothing beyond the edited properties to preserve.
    std::vector<std::string> kept;  // XPath (absolute) that must still select a node after editing
    bool wrapped;                   // xpacket instructions around the written packet
  } cases[] = {
      {"wrapped packet with foreign properties",
       BEGIN_PI "<x:xmpmeta " NS_X "><rdf:RDF " NS_RDF "><rdf:Description rdf:about=\"\" " NS_DC
                " " NS_FOO
                " foo:flag=\"1\">" TITLE("Old") "<foo:note>keep</foo:note></rdf:Description>"
                                                "</rdf:RDF></x:xmpmeta>" END_PI,
       u"Old",
       u"",
       {"//rdf:Description[@rdf:about='' and @foo:flag='1']", "//foo:note[.='keep']"},
       true},
      {"no xpacket instructions, an XML declaration",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x:xmpmeta " NS_X "><rdf:RDF " NS_RDF
       "><rdf:Description " NS_DC ">" TITLE("Old") "</rdf:Description></rdf:RDF></x:xmpmeta>",
       u"Old",
       u"",
       {},
       false},
      {"rdf:RDF as the root",
       BEGIN_PI "<rdf:RDF " NS_RDF "><rdf:Description " NS_PDF " " NS_FOO
                "><pdf:Producer>P0</pdf:Producer><foo:note>keep</foo:note></rdf:Description></"
                "rdf:RDF>" END_PI,
       u"",
       u"P0",
       {"/x:xmpmeta/rdf:RDF/rdf:Description/foo:note"},
       true},
      {"rdf:RDF as the root, nothing around it", "<rdf:RDF " NS_RDF "/>", u"", u"", {}, false},
      {"x:xmpmeta without rdf:RDF",
       BEGIN_PI "<x:xmpmeta " NS_X " x:xmptk=\"t\"/>" END_PI,
       u"",
       u"",
       {"/x:xmpmeta/@x:xmptk"},
       true},
      {"older root name in the meta namespace",
       "<x:xapmeta " NS_X "><rdf:RDF " NS_RDF "><rdf:Description " NS_DC
       ">" TITLE("Old") "</rdf:Description></rdf:RDF></x:xapmeta>",
       u"Old",
       u"",
       {},
       false},
      {"attribute shorthand, PDF/A identification",
       BEGIN_PI
       "<x:xmpmeta " NS_X "><rdf:RDF " NS_RDF "><rdf:Description rdf:about=\"\" " NS_PDF
       " pdf:Producer=\"P0\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" pdfaid:part=\"2\""
       " pdfaid:conformance=\"B\"/></rdf:RDF></x:xmpmeta>" END_PI,
       u"",
       u"P0",
       {"//rdf:Description/@pdfaid:part"},
       true},
      {"namespace declared above the descriptions",
       "<x:xmpmeta " NS_X "><rdf:RDF " NS_RDF " " NS_DC
       "><rdf:Description>" TITLE("Old") "</rdf:Description></rdf:RDF></x:xmpmeta>",
       u"Old",
       u"",
       {},
       false},
      {"UTF-16 packet",
       std::string("\xFF\xFE") +
           [] {
             // Widens ASCII to UTF-16 with the low byte first, to match the mark FF FE in front:
             // an A becomes 41 00. The zero is appended as a char, so it counts in the length and
             // does not end the string.
             std::string utf16;
             for (char c :
                  std::string("<x:xmpmeta " NS_X "><rdf:RDF " NS_RDF "><rdf:Description " NS_DC
                              ">" TITLE("Old") "</rdf:Description></rdf:RDF></x:xmpmeta>")) {
               utf16 += c;
               utf16 += '\0';
             }
             return utf16;
           }(),
       u"Old",
       u"",
       {},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new holder for each row keeps the values mirrored from one packet out of the next.
    TMarrickPDFLibraryXMP holder;
    ASSERT_TRUE(holder.LoadFromString(c.source));
    // Checked before any edit, so these come from the packet alone. An empty string stands for a
    // property the packet lacks.
    EXPECT_EQ(holder.GetTitle(), c.title);
    EXPECT_EQ(holder.GetProducer(), c.producer);

    holder.SetTitle(u"New");
    holder.SetProducer(u"P1");
    const TBytes packet = holder.SaveToString();
    // The XML declaration is not written back, not even for the row whose source has one.
    EXPECT_EQ(packet.find("<?xml"), TBytes::npos);
    // Comparing with the flag tests both directions: a packet that came with xpacket instructions
    // keeps them, and one without gains none.
    EXPECT_EQ(packet.starts_with("<?xpacket begin="), c.wrapped);
    // The filler goes with the closing instruction, so a bare packet must not end with either.
    EXPECT_EQ(packet.ends_with(std::string(1023, ' ') + "\n" END_PI), c.wrapped);
    auto doc = ParsePacket(packet);
    ASSERT_TRUE(doc);
    // Holds also where the source had rdf:RDF as its root, since the writer then puts an x:xmpmeta
    // element around it.
    EXPECT_EQ(doc->GetRoot().GetNamespaceURI(), xmp::kMetaNS);
    // The root is matched by a star because the older root name is accepted as well.
    const std::string descriptions = "/*/rdf:RDF/rdf:Description";
    EXPECT_EQ(Texts(*doc, descriptions + "/dc:title/rdf:Alt/rdf:li"), Strings({"New"}));
    // The path above shows that the new title is in the right place; this union shows that no old
    // one is left anywhere, as an element or as an attribute.
    EXPECT_EQ(Texts(*doc, "//dc:title | //@dc:title"), Strings({"New"}));
    EXPECT_EQ(Texts(*doc, descriptions + "/pdf:Producer"), Strings({"P1"}));
    // Matters most for the attribute shorthand: pdf:Producer="P0" has to disappear when the
    // element with P1 is written, or the packet would hold two producers.
    EXPECT_EQ(Texts(*doc, "//pdf:Producer | //@pdf:Producer"), Strings({"P1"}));
    for (const std::string& path : c.kept) EXPECT_FALSE(doc->Select(path).empty()) << path;

    TMarrickPDFLibraryXMP reloaded;
    ASSERT_TRUE(reloaded.LoadFromString(packet));
    EXPECT_EQ(reloaded.GetTitle(), u"New");
    // The edited packet is stable: reading it and writing it again changes no byte.
    EXPECT_EQ(reloaded.SaveToString(), packet);
  }
}

TEST(XMPLoad, MirroredValuesDescribeTheLoadedPacket) {
  TMarrickPDFLibraryXMP holder;
  // A value from before the load, for a property the packet below does not contain, to show that
  // loading replaces the mirrored values instead of merging them.
  holder.SetKeywords(u"stale");
  ASSERT_TRUE(holder.LoadFromString(
      "<x:xmpmeta " NS_X "><rdf:RDF " NS_RDF "><rdf:Description " NS_DC
      ">"
      "<dc:creator><rdf:Bag><rdf:li>Bagged</rdf:li></rdf:Bag></dc:creator>"
      "<dc:subject><rdf:Bag><rdf:li>s1</rdf:li><rdf:li>s2</rdf:li></rdf:Bag></dc:subject>"
      "</rdf:Description><rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
      "<xmp:ModifyDate>2020-01-02T03:04:05Z</xmp:ModifyDate></rdf:Description></rdf:RDF></"
      "x:xmpmeta>"));
  // The author is read from an rdf:Bag here, although the holder itself writes an rdf:Seq.
  EXPECT_EQ(holder.GetAuthor(), u"Bagged");
  // Only the first item of the list is mirrored, so s2 does not appear.
  EXPECT_EQ(holder.GetDCSubject(), u"s1");
  // This property is in the second description, so the search does not stop at the first.
  EXPECT_EQ(holder.GetModDate(), u"2020-01-02T03:04:05Z");
  EXPECT_EQ(holder.GetKeywords(), u"");
  // Setting the value the packet lacks writes it.
  holder.SetKeywords(u"stale");
  // The same text was set before the load. Had the old value stayed mirrored, this call would
  // count as an equal value and write nothing.
  auto doc = ParsePacket(holder.SaveToString());
  EXPECT_EQ(Texts(*doc, "//pdf:Keywords"), Strings({"stale"}));
}

TEST(XMPLoad, ElectronicInvoicesAreRecognisedByFlavourAndType) {
  const struct {
    // Placed as it stands inside the rdf:Description start tag, so it must be a complete namespace
    // declaration.
    std::string ns;
    std::string type;
    // True only when a known namespace and the document type INVOICE come together.
    bool invoice;
    // Follows from the namespace alone: ferd 1p0 gives 1, zugferd 2p0 gives 20 and factur-x 1p0
    // gives 21. The row with ORDER is no invoice but still reports 21, and an unknown namespace
    // gives 0.
    int version;
  } cases[] = {
      {"xmlns:zf=\"urn:ferd:pdfa:CrossIndustryDocument:invoice:1p0#\"",
       "<zf:DocumentType>INVOICE</zf:DocumentType>", true, 1},
      {"xmlns:zf=\"urn:zugferd:pdfa:CrossIndustryDocument:invoice:2p0#\"",
       "<zf:DocumentType>INVOICE</zf:DocumentType>", true, 20},
      {"xmlns:fx=\"urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#\"",
       "<fx:DocumentType>INVOICE</fx:DocumentType>", true, 21},
      {"xmlns:inv=\"urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#\"",
       "<inv:DocumentType>INVOICE</inv:DocumentType>", true, 21},
      {"xmlns:fx=\"urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#\"",
       "<fx:DocumentType>ORDER</fx:DocumentType>", false, 21},
      {NS_FOO, "<foo:DocumentType>INVOICE</foo:DocumentType>", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ns);
    TMarrickPDFLibraryXMP holder;
    ASSERT_TRUE(holder.LoadFromString("<x:xmpmeta " NS_X "><rdf:RDF " NS_RDF "><rdf:Description " +
                                      c.ns + ">" + c.type +
                                      "</rdf:Description></rdf:RDF></x:xmpmeta>"));
    // The row with the prefix inv has the same result as the one with fx, so recognition must go
    // by the namespace URI and not by the prefix.
    EXPECT_EQ(holder.IsZugferd(), c.invoice);
    EXPECT_EQ(holder.GetZugferdVersion(), c.version);
  }
}

}  // namespace
}  // namespace quarvel::pdf
