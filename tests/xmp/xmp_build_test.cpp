// Building a packet, editing it through the information keys, writing it.
#include <gtest/gtest.h>

#include <algorithm>

#include "pdf/document/xmp.h"
#include "pdf/document/xmp_date.h"
#include "tests/xmp/xmp_test_util.h"

namespace quarvel::pdf {
namespace {

using testing::kDescriptions;
using testing::LocalNames;
using testing::ParsePacket;
using testing::Texts;

// The filler is 1023 spaces and one newline, 1024 bytes in all, and the tests below compare it
// byte for byte, so any change to the length the writer uses must be made here too.
const std::string kPadding = std::string(1023, ' ') + "\n";
const std::string kEndPI = "<?xpacket end=\"w\"?>";

TEST(XMPBuild, FreshPacketHasTheSkeletonAndPadding) {
  TMarrickPDFLibraryXMP holder;
  const TBytes packet = holder.SaveToString();
  // The begin attribute holds the three bytes EF BB BF, the byte order mark in UTF-8, which tells
  // a reader the encoding of the packet.
  EXPECT_TRUE(
      packet.starts_with("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"));
  // One string covers the root's end tag, the filler and the closing instruction, so this fixes
  // their order and leaves no room for anything between or after them.
  EXPECT_TRUE(packet.ends_with("</x:xmpmeta>\n" + kPadding + kEndPI));
  EXPECT_EQ(packet.find("<?xml"), TBytes::npos);
  // A second filler right after the first would put the two results 1024 bytes apart. Both would
  // also agree on npos, but the check of the ending above already rules that out.
  EXPECT_EQ(packet.find(kPadding), packet.rfind(kPadding));  // padded once

  auto doc = ParsePacket(packet);
  ASSERT_TRUE(doc);
  const std::vector<xml::Node> descriptions = doc->Select(kDescriptions);
  // The loop below indexes the first three entries, so a different count has to stop the test
  // here.
  ASSERT_EQ(descriptions.size(), 3u);
  const struct {
    std::string_view uri;
    std::vector<std::string> properties;
  } expected[] = {
      {xmp::kDCNS, {"format", "creator", "description", "title"}},
      {xmp::kXMPNS, {"CreatorTool", "CreateDate", "ModifyDate"}},
      {xmp::kPDFNS, {"Keywords", "Producer"}},
  };
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].uri);
    EXPECT_TRUE(descriptions[i].DeclaresPrefixedNamespace(expected[i].uri));
    // In XPath namespace declarations are not attributes, so @* is empty although each description
    // declares a prefix. An rdf:about attribute would fail this.
    EXPECT_TRUE(doc->Select("@*", descriptions[i]).empty());
    // Names are compared in document order, so a property that moves within its description fails
    // as surely as a missing one.
    EXPECT_EQ(LocalNames(doc->Select("*", descriptions[i])), expected[i].properties);
  }
  EXPECT_EQ(Texts(*doc, "//dc:format"), std::vector<std::string>{"application/pdf"});
  // One empty string means that the list item exists and has no text. A missing item would give an
  // empty vector instead.
  EXPECT_EQ(Texts(*doc, "//dc:creator/rdf:Seq/rdf:li"), std::vector<std::string>{""});
  EXPECT_EQ(Texts(*doc, "//dc:description/rdf:Alt/rdf:li/@xml:lang"),
            std::vector<std::string>{"x-default"});
  EXPECT_EQ(Texts(*doc, "//dc:title/rdf:Alt/rdf:li/@xml:lang"),
            std::vector<std::string>{"x-default"});
  EXPECT_EQ(Texts(*doc, "//xmp:ModifyDate"), std::vector<std::string>{""});
}

TEST(XMPBuild, EachInfoKeyRebuildsItsPropertyAndSurvivesReload) {
  const struct {
    // Either a key of the PDF information dictionary or, in the last two rows, a prefixed XMP
    // name.
    std::string_view key;
    std::u16string value;
    std::string_view uri;
    std::string path;  // under the property's description
    std::string text;
    // What one getter must return after the reload. It differs from the value set only for the two
    // dates: D:20200102030405Z is stored, and read back, as 2020-01-02T03:04:05Z.
    std::u16string mirrored;
  } cases[] = {
      {"Title", u"Über ✓ 𝄞", xmp::kDCNS, "dc:title/rdf:Alt/rdf:li", "Über ✓ 𝄞", u"Über ✓ 𝄞"},
      {"Author", u"A & <B>", xmp::kDCNS, "dc:creator/rdf:Seq/rdf:li", "A & <B>", u"A & <B>"},
      {"Subject", u"About", xmp::kDCNS, "dc:description/rdf:Alt/rdf:li", "About", u"About"},
      {"Keywords", u"k1, k2", xmp::kPDFNS, "pdf:Keywords", "k1, k2", u"k1, k2"},
      {"Creator", u"Maker", xmp::kXMPNS, "xmp:CreatorTool", "Maker", u"Maker"},
      {"Producer", u"Prod", xmp::kPDFNS, "pdf:Producer", "Prod", u"Prod"},
      {"CreationDate", u"D:20211216091953+01'00'", xmp::kXMPNS, "xmp:CreateDate",
       "2021-12-16T09:19:53+01:00", u"2021-12-16T09:19:53+01:00"},
      {"ModDate", u"D:20200102030405Z", xmp::kXMPNS, "xmp:ModifyDate", "2020-01-02T03:04:05Z",
       u"2020-01-02T03:04:05Z"},
      {"dc:subject", u"topic", xmp::kDCNS, "dc:subject/rdf:Bag/rdf:li", "topic", u"topic"},
      {"xmpMM:subject", u"mm", xmp::kXMPMMNS, "xmpMM:subject/rdf:Seq/rdf:li", "mm", u"mm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Each case starts from the skeleton, so only the key under test holds its value and the count
    // of getters below stays meaningful.
    TMarrickPDFLibraryXMP holder;
    ASSERT_TRUE(holder.SetInfo(c.key, c.value));
    const TBytes packet = holder.SaveToString();
    auto doc = ParsePacket(packet);
    ASSERT_TRUE(doc);

    // One description per namespace, and the property is its last child.
    std::vector<xml::Node> owners;
    for (const xml::Node& d : doc->Select(kDescriptions)) {
      if (d.DeclaresPrefixedNamespace(c.uri)) owners.push_back(d);
    }
    ASSERT_EQ(owners.size(), 1u);
    // The part before the first slash: dc:title/rdf:Alt/rdf:li gives dc:title. pdf:Keywords has no
    // slash, so find returns npos and substr keeps the whole name.
    const std::string property = c.path.substr(0, c.path.find('/'));
    // A rebuilt property goes to the end of its description. Both queries must select the same
    // single node, which also fails if an older copy is left in front of it.
    EXPECT_EQ(doc->Select("*[last()]", owners[0]), doc->Select(property, owners[0]));
    // The search covers the whole document, so a copy under another description counts too.
    EXPECT_EQ(doc->Select("//" + property).size(), 1u);
    EXPECT_EQ(Texts(*doc, std::string(kDescriptions) + "/" + c.path),
              std::vector<std::string>{c.text});

    TMarrickPDFLibraryXMP reloaded;
    ASSERT_TRUE(reloaded.LoadFromString(packet));
    // All ten getters are read so that a value that leaks into a second one is caught by the
    // count. Which property holds the value is settled by the path check above.
    const std::u16string read[] = {reloaded.GetTitle(),        reloaded.GetAuthor(),
                                   reloaded.GetSubject(),      reloaded.GetKeywords(),
                                   reloaded.GetCreator(),      reloaded.GetProducer(),
                                   reloaded.GetCreationDate(), reloaded.GetModDate(),
                                   reloaded.GetDCSubject(),    reloaded.GetXMPMMSubject()};
    EXPECT_EQ(std::count(std::begin(read), std::end(read), c.mirrored), 1);
    // Loading and saving without an edit must give the same bytes, so the filler may not grow with
    // each round.
    EXPECT_EQ(reloaded.SaveToString(), packet);
  }
}

TEST(XMPBuild, OtherKeysChangeNothing) {
  TMarrickPDFLibraryXMP holder;
  const TBytes before = holder.SaveToString();
  EXPECT_FALSE(holder.SetInfo("Trapped", u"True"));
  // Keys are matched with their case: Title is accepted, title is refused.
  EXPECT_FALSE(holder.SetInfo("title", u"lower case"));
  // A refused key must leave the packet identical, not merely return false.
  EXPECT_EQ(holder.SaveToString(), before);
}

TEST(XMPBuild, AnEqualValueDoesNotRebuild) {
  TMarrickPDFLibraryXMP holder;
  holder.SetTitle(u"A");
  holder.SetAuthor(u"B");
  holder.SetTitle(u"A");  // would move dc:title behind dc:creator
  holder.SetModDate(u"D:20200102030405Z");
  holder.SetModDate(u"2020-01-02T03:04:05Z");  // the same XMP date
  // Moves CreatorTool from the front to the end, which gives CreateDate, ModifyDate, CreatorTool.
  holder.SetCreator(u"C");
  auto doc = ParsePacket(holder.SaveToString());
  ASSERT_TRUE(doc);
  const std::vector<xml::Node> descriptions = doc->Select(kDescriptions);
  ASSERT_EQ(descriptions.size(), 3u);
  // Starting from format, creator, description, title, the first title stays last and the author
  // then moves creator behind it. The repeated title must leave that order alone.
  EXPECT_EQ(LocalNames(doc->Select("*", descriptions[0])),
            (std::vector<std::string>{"format", "description", "title", "creator"}));
  EXPECT_EQ(LocalNames(doc->Select("*", descriptions[1])),
            (std::vector<std::string>{"CreateDate", "ModifyDate", "CreatorTool"}));
}

TEST(XMPBuild, EmptySubjectListsRemoveTheirProperty) {
  TMarrickPDFLibraryXMP holder;
  holder.SetDCSubject(u"one");
  holder.SetXMPMMSubject(u"two");
  // An empty value removes these two properties altogether, since the skeleton does not contain
  // them either.
  holder.SetDCSubject(u"");
  holder.SetXMPMMSubject(u"");
  auto doc = ParsePacket(holder.SaveToString());
  ASSERT_TRUE(doc);
  EXPECT_TRUE(doc->Select("//dc:subject").empty());
  EXPECT_TRUE(doc->Select("//xmpMM:subject").empty());
  // Other properties still write empty text.
  holder.SetTitle(u"x");
  // The title has to hold x first. Setting an empty title that is already empty would be an equal
  // value and rebuild nothing.
  holder.SetTitle(u"");
  doc = ParsePacket(holder.SaveToString());
  EXPECT_EQ(Texts(*doc, "//dc:title/rdf:Alt/rdf:li"), std::vector<std::string>{""});
}

TEST(XMPBuild, TextXMLCannotHoldIsCleanedSoThePacketReloads) {
  TMarrickPDFLibraryXMP holder;
  // A control character, a lone high surrogate and the noncharacter U+FFFF are all outside what
  // XML 1.0 allows, while the tab is allowed.
  const std::u16string title{u'A', u'\x01',          u'B',  char16_t(0xD800),
                             u'C', char16_t(0xFFFF), u'\t', u'D'};
  holder.SetTitle(title);
  // The cleaning applies to the written text only; the holder keeps the string it was given.
  EXPECT_EQ(holder.GetTitle(), title);
  TMarrickPDFLibraryXMP reloaded;
  ASSERT_TRUE(reloaded.LoadFromString(holder.SaveToString()));
  // U+0001 is dropped, the lone surrogate and U+FFFF each become U+FFFD, and the tab survives.
  EXPECT_EQ(reloaded.GetTitle(), u"AB\uFFFDC\uFFFD\tD");
}

TEST(XMPDate, PDFDatesBecomeXMPDates) {
  const struct {
    // Parts that are left out stay out of the result, except that an hour alone gains :00 for the
    // minutes, as does an offset of hours alone. Text that does not parse as a PDF date comes back
    // unchanged, including D:20x0 and a value already in XMP form.
    std::u16string pdf;
    std::u16string xmp;
  } cases[] = {
      {u"D:20211216091953+01'00'", u"2021-12-16T09:19:53+01:00"},
      {u"D:20200102030405Z", u"2020-01-02T03:04:05Z"},
      {u"D:20200102030405-05'30", u"2020-01-02T03:04:05-05:30"},
      {u"D:20200102030405+02", u"2020-01-02T03:04:05+02:00"},
      {u"D:20200102030405Z00'00'", u"2020-01-02T03:04:05Z"},
      {u"D:20200102030405", u"2020-01-02T03:04:05"},
      {u"D:202001020304+01'00'", u"2020-01-02T03:04+01:00"},
      {u"D:2020010203", u"2020-01-02T03:00"},
      {u"D:20200102", u"2020-01-02"},
      {u"D:2020", u"2020"},
      {u"D:20x0", u"D:20x0"},
      {u"2020-01-02T03:04:05Z", u"2020-01-02T03:04:05Z"},
      {u"yesterday", u"yesterday"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    // Narrowing each unit to a char keeps the message readable because the inputs in the table are
    // all ASCII.
    EXPECT_EQ(PDFDateToXMPDate(c.pdf), c.xmp) << std::string(c.pdf.begin(), c.pdf.end());
  }
}

}  // namespace
}  // namespace quarvel::pdf
