// Inline images: the dictionary between BI and ID with its abbreviations
// expanded, and the end of the data found by the rules its filter allows,
// never by reading the data as tokens.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "base/limits.h"
#include "pdf/syntax/syntax.h"
#include "render/inline_image.h"

namespace quarvel::render {
namespace {

using pdf::TBytesView;

struct TParsed {
  bool Ok = false;
  std::string Data;
  std::string Rest;  // the content after the position reached
  pdf::TPDFDictionary* Dict = nullptr;
};

// Parses content as the bytes after BI. The colour-space resource "Cs3"
// has three components; other names are unknown.
TParsed Parse(pdf::TPDFStructure& scratch, const std::string& content) {
  TParsed out;
  TPDFInlineImage image;
  size_t position = 0;
  const auto named = [](TBytesView name) { return name == "Cs3" ? 3 : 0; };
  out.Ok = ParseInlineImage(content, position, scratch, named, image);
  EXPECT_LE(position, content.size());
  out.Rest = content.substr(position);
  out.Data = std::string(image.Data);
  out.Dict = image.Dict;
  if (out.Ok) {
    EXPECT_EQ(image.Data.data(), content.data() + image.ImageStart);
    EXPECT_EQ(image.ImageEnd - image.ImageStart, image.Data.size());
  }
  return out;
}

// An object as PDF text, arrays on one line without padding.
std::string Text(const pdf::TPDFObject* obj) {
  if (obj == nullptr) return "(absent)";
  const auto* array = pdf::PDFCast<pdf::TPDFArray>(obj);
  if (array == nullptr) return obj->Output();
  std::string out = "[";
  for (const pdf::TPDFObject* item : array->Items()) out += (out.size() > 1 ? " " : "") + Text(item);
  return out + "]";
}

// Deflate data whose payload stays readable in it (stored blocks), so
// that an "EI" in the payload is an "EI" in the content.
std::string Stored(const std::string& payload) {
  uLongf size = compressBound(static_cast<uLong>(payload.size()));
  std::string out(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(payload.data()),
                      static_cast<uLong>(payload.size()), 0),
            Z_OK);
  out.resize(size);
  EXPECT_NE(out.find(payload.substr(0, 1000)), std::string::npos);
  return out;
}

// An "EI" inside the data that stands alone and is followed by text: the
// first-EI rule would end the data there.
const std::string kFalseEI = " EI 0123456789";

std::string Jpeg() {
  std::string jpeg = "\xFF\xD8";
  jpeg += std::string("\xFF\xE0\x00\x10", 4) + kFalseEI;          // APP0, its length counting itself
  jpeg += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);  // SOS header
  jpeg += "ab" + kFalseEI + std::string("\xFF\x00", 2) + "cd" + "\xFF\xD0" + "ef";  // entropy data
  jpeg += "\xFF\xD9";
  return jpeg;
}

TEST(InlineImage, FindsTheEndOfTheDataByItsFilter) {
  const std::string flatePayload = "abc" + kFalseEI + std::string(40, 'x');
  const std::string flate = Stored(flatePayload);
  // Run lengths: a 16-byte literal holding the false EI, 128 "z", the end.
  const std::string runs = std::string(1, 15) + "ab" + kFalseEI + "\x81z\x80";
  const std::string runFlate = Stored(runs);
  // A PNG predictor adds a byte to each of the 12 rows: without counting
  // them, the 106 bytes before the false EI would pass for 9 x 12.
  const std::string tagged = Stored(std::string(106, 'a') + kFalseEI);
  const std::string binary = "xx EI \x80\x81\x82\x83\x84\x85\x86\x87\x88\x89";
  const std::string jpeg = Jpeg();
  struct Case {
    const char* what;
    std::string content;
    bool ok;
    std::string data;
    std::string rest;
  };
  const Case cases[] = {
      {"raw data of known size holds EI", "/W 2 /H 2 /CS /G /BPC 8 ID  EI \nEI Q", true, " EI ", " Q"},
      {"raw size from an in-line Indexed array", "/W 4 /H 1 /CS [/I /G 1 <00FF>] /BPC 8 ID x EI EI Q", true, "x EI",
       " Q"},
      {"raw size from a named resource", "/W 2 /H 1 /CS /Cs3 /BPC 8 ID a EI b\nEI Q", true, "a EI b", " Q"},
      {"an unknown resource: the first EI", "/W 2 /H 1 /CS /Other /BPC 8 ID a EI b\nEI Q", true, "a", " b\nEI Q"},
      {"mask of one bit per pixel", "/IM true /W 16 /H 1 ID EI\nEI Q", true, "EI", " Q"},
      {"data right after ID", "/W 2 /H 1 /CS /G /BPC 8 IDab EI Q", true, "ab", " Q"},
      {"raw data too short: the first EI", "/W 9 /H 9 /CS /G /BPC 8 ID ab EI Q", true, "ab", " Q"},
      {"no layout: the first EI", "/F /CCF /W 8 ID abc EI Q", true, "abc", " Q"},
      {"EI at the data start", "ID EI Q", true, "", " Q"},
      {"an EI followed by binary bytes is data", "/F /CCF ID " + binary + " EI Q", true, binary, " Q"},
      {"flate tries each EI", "/W 57 /H 1 /CS /G /BPC 8 /F /Fl ID " + flate + "\nEI Q", true, flate, " Q"},
      {"flate in an array", "/W 57 /H 1 /CS /G /BPC 8 /F [/Fl] ID " + flate + "\nEI Q", true, flate, " Q"},
      {"run lengths after flate count decoded bytes",
       "/W 144 /H 1 /CS /G /BPC 8 /F [/Fl /RL] ID " + runFlate + "\nEI Q", true, runFlate, " Q"},
      {"predictor row tags", "/W 9 /H 12 /CS /G /BPC 8 /F /Fl /DP << /Predictor 15 /Columns 9 >> ID " + tagged +
       "\nEI Q", true, tagged, " Q"},
      {"JPEG walked to its EOI", "/W 1 /H 1 /CS /G /BPC 8 /F /DCT ID " + jpeg + "\nEI Q", true, jpeg, " Q"},
      {"JPEG after another filter", "/F [/Fl /DCT] ID " + jpeg + " EI Q", true, jpeg, " Q"},
      {"ASCII85 to ~>", "/F /A85 ID 9jqo EI ^~>\nEI Q", true, "9jqo EI ^~>", " Q"},
      {"ASCII85 first of two", "/F [/A85 /Fl] ID 9jqo EI ^~>EI Q", true, "9jqo EI ^~>", " Q"},
      {"ASCII85 ~ then EI", "/F /A85 ID 9jqo EI ^~ EI Q", true, "9jqo EI ^~", " Q"},
      {"ASCIIHex to >", "/F /AHx ID 0A1B>EI Q", true, "0A1B>", " Q"},
      {"ASCIIHex without >: the first EI", "/F /AHx ID 0A1B EI Q", true, "0A1B", " Q"},
      {"no ID", "/W 1 /H 1", false, "", ""},
      {"EI before any ID", "/W 1 /H 1 EI Q", false, "", " Q"},
      {"ID inside a string is no ID", "/CS [/I /G 0 (ID EI)] ID a EI Q", true, "a", " Q"},
      {"string that never ends", "/CS [/I /G 0 (x ID a EI Q", false, "", ""},
      {"no EI", "/W 1 ID 0 0 20 20 re f", false, "", ""},
      {"EI inside a word is no end", "/W 1 ID xEIx EIx", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pdf::TPDFStructure scratch;
    const TParsed parsed = Parse(scratch, c.content);
    EXPECT_EQ(parsed.Ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(parsed.Data, c.data);
    }
    EXPECT_EQ(parsed.Rest, c.rest);
  }
}

TEST(InlineImage, ExpandsAbbreviatedKeysAndNames) {
  pdf::TPDFStructure scratch;
  const TParsed parsed = Parse(scratch,
                               "/BPC 8 /CS [/I /RGB 1 <00FF00 FFFFFF>] /D [1 0] /W 3 /H 2 /IM false /I true /L 12 "
                               "/DP << /K -1 /Columns 8 /Nested << /Key <4142> /Deep [(a) 1] >> >> "
                               "/F [/AHx /A85 /LZW /Fl /RL /CCF /DCT] % a comment\n"
                               "/Custom /G\nID x EI");
  ASSERT_TRUE(parsed.Ok);
  const auto text = [&](TBytesView key) { return Text(parsed.Dict->FindValueByKeyName(key)); };
  EXPECT_EQ(text("BitsPerComponent"), "8");
  EXPECT_EQ(text("ColorSpace"), "[/Indexed /DeviceRGB 1 <00FF00FFFFFF>]");
  EXPECT_EQ(text("Decode"), "[1 0]");
  EXPECT_EQ(text("Width"), "3");
  EXPECT_EQ(text("Height"), "2");
  EXPECT_EQ(text("ImageMask"), "false");
  EXPECT_EQ(text("Interpolate"), "true");
  EXPECT_EQ(text("Length"), "12");
  EXPECT_EQ(text("Filter"),
            "[/ASCIIHexDecode /ASCII85Decode /LZWDecode /FlateDecode /RunLengthDecode /CCITTFaxDecode /DCTDecode]");
  // Names elsewhere keep what they were: only colour spaces and filters
  // have abbreviations.
  EXPECT_EQ(text("Custom"), "/G");
  EXPECT_EQ(text("W"), "(absent)");
  EXPECT_EQ(parsed.Dict->GetCount(), 11);

  const auto* parms = pdf::PDFCast<pdf::TPDFDictionary>(parsed.Dict->FindValueByKeyName("DecodeParms"));
  ASSERT_NE(parms, nullptr);
  EXPECT_EQ(parms->IntValue("K", 0), -1);
  const auto* nested = pdf::PDFCast<pdf::TPDFDictionary>(parms->FindValueByKeyName("Nested"));
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->StringValue("Key"), "AB");
  EXPECT_EQ(Text(nested->FindValueByKeyName("Deep")), "[(a) 1]");

  struct Case {
    std::string content;
    const char* key;
    std::string value;
  };
  const Case cases[] = {
      {"/CS /G ID x EI", "ColorSpace", "/DeviceGray"},
      {"/CS /RGB ID x EI", "ColorSpace", "/DeviceRGB"},
      {"/CS /CMYK ID x EI", "ColorSpace", "/DeviceCMYK"},
      {"/CS /Res ID x EI", "ColorSpace", "/Res"},
      {"/F /DCT ID x EI", "Filter", "/DCTDecode"},
      {"/F /Fl ID x EI", "Filter", "/FlateDecode"},
      // A mask without a depth is one bit deep.
      {"/IM true ID x EI", "BitsPerComponent", "1"},
      {"/IM true /BPC 1 ID x EI", "BitsPerComponent", "1"},
      // A key without a value before ID.
      {"/W 5 /H ID x EI", "Height", "(absent)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    pdf::TPDFStructure one;
    const TParsed each = Parse(one, c.content);
    ASSERT_TRUE(each.Ok);
    EXPECT_EQ(Text(each.Dict->FindValueByKeyName(c.key)), c.value);
  }
}

// Each flate trial is bounded: past the trial limit, the next EI ends the
// data, however many false ones follow.
TEST(InlineImage, FlateStopsTryingAfterTheTrialLimit) {
  std::string payload;
  for (int i = 0; i < 10000; ++i) payload += kFalseEI;
  const std::string data = Stored(payload);
  // The expected size is never reached.
  const std::string content = "/W 1000000 /H 1 /CS /G /BPC 8 /F /Fl ID " + data + "\nEI Q";
  pdf::TPDFStructure scratch;
  const TParsed parsed = Parse(scratch, content);
  ASSERT_TRUE(parsed.Ok);
  size_t at = content.find(" ID ") + 4;
  for (int i = 0; i <= limits::kMaxInlineImageCandidates; ++i) at = content.find(" EI ", at) + 1;
  EXPECT_EQ(parsed.Data.size(), at - 1 - (content.find(" ID ") + 4));
  EXPECT_EQ(parsed.Rest, content.substr(at + 2));

  // Binary bytes after each false EI make none of them an end.
  std::string binary;
  for (int i = 0; i < 10000; ++i) binary += " EI x\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8";
  const TParsed skipped = Parse(scratch, "/F /Fl /W 9 /H 9 /CS /G /BPC 8 ID " + binary + "\nEI Q");
  ASSERT_TRUE(skipped.Ok);
  EXPECT_EQ(skipped.Data, binary);
}

// The interpreter clears its scratch factory per image; one factory serves
// any number of parses.
TEST(InlineImage, ParsesFromThePositionGiven) {
  const std::string content = "BI /W 1 /H 1 /CS /G /BPC 8 ID a EI BI /W 2 /H 1 /CS /G /BPC 8 ID bc EI Q";
  pdf::TPDFStructure scratch;
  TPDFInlineImage image;
  size_t position = 2;
  ASSERT_TRUE(ParseInlineImage(content, position, scratch, nullptr, image));
  EXPECT_EQ(image.Data, "a");
  position += 3;  // " BI"
  scratch.Clear();
  ASSERT_TRUE(ParseInlineImage(content, position, scratch, nullptr, image));
  EXPECT_EQ(image.Data, "bc");
  EXPECT_EQ(content.substr(position), " Q");
}

}  // namespace
}  // namespace quarvel::render
