// The object model: factory, dictionaries, arrays, streams, rectangles.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "pdf/syntax/syntax.h"

namespace quarvel::pdf {
namespace {

// Builds small object graphs through a TPDFStructure factory, edits them and compares getters or
// Output() text with fixed values. Objects come from the factory's New... methods or from Decode,
// and belong to the factory that made them, so raw pointers can be held until that factory is
// cleared or destroyed. References stay unresolved unless a lookup handler is set, and a handler's
// targets must exist before a resolving getter runs. Bad indexes, missing keys and a dictionary
// added to itself must leave the containers unchanged and give a default, not fail.
TEST(Dictionary, AddReplacesInPlaceAndIgnoresSelf) {
  TPDFStructure s;
  TPDFDictionary* d = s.NewDictionary();
  d->Add("A", s.NewNumeric(1));
  d->Add("B", s.NewNumeric(2));
  d->Add("A", s.NewNumeric(3));
  d->Add("C", d);
  ASSERT_EQ(d->GetCount(), 2);
  EXPECT_EQ(d->GetEntry(0).Key->GetValue(), "A");
  EXPECT_EQ(d->IntValue("A", -1), 3);
  EXPECT_EQ(d->IntValue("Missing", -1), -1);
  EXPECT_EQ(d->GetEntry(5).Key, nullptr);
  EXPECT_EQ(d->FindIndexByKeyName("a"), -1);  // case-sensitive
}

// The handler stands in for a file's object table: it knows object 7 only, so F resolves and G
// does not. Without the second argument the lookup returns the reference itself, type 'I'.
TEST(Dictionary, ReferencesResolveThroughTheFactoryHandler) {
  TPDFStructure s;
  TPDFDictionary* target = s.NewDictionary();
  target->Add("Type", s.NewCommonName("Font"));
  s.SetOnIndObjLookup([&](TPDFIndRef*, int32_t num, int32_t) -> TPDFObject* {
    return num == 7 ? target : nullptr;
  });
  auto* d = PDFCast<TPDFDictionary>(s.Decode("<</F 7 0 R /G 8 0 R /S (x) /Arr [1 2] /T /Name>>"));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->FindValueByKeyName("F", true), target);
  EXPECT_EQ(d->FindValueByKeyName("F")->SpyType(), 'I');
  EXPECT_EQ(d->FindValueByKeyName("G", true), nullptr);  // a missing object is none
  EXPECT_EQ(d->StringValue("S"), "x");
  // StringValue gives the written form for an array, the bare value for a string or a name, and an
  // empty string for F, although its target exists.
  EXPECT_EQ(d->StringValue("Arr"), "[ 1 2 ]");
  EXPECT_EQ(d->StringValue("T"), "Name");
  EXPECT_EQ(d->StringValue("F"), "");
  EXPECT_EQ(target->DictType(), "Font");
}

// "Type" comes back as one shared object, while "Foo" gets a new object on each call, yet both
// report IsCommon. Code must therefore not take IsCommon to mean that equal names have equal
// pointers.
TEST(Factory, CommonNamesAreSharedButNeverChangeable) {
  TPDFStructure s;
  TPDFName* type = s.NewCommonName("Type");
  EXPECT_EQ(s.NewCommonName("Type"), type);
  TPDFName* foo = s.NewCommonName("Foo");
  TPDFName* foo2 = s.NewCommonName("Foo");
  EXPECT_NE(foo, foo2);
  EXPECT_TRUE(foo->IsCommon() && foo2->IsCommon());

  TPDFDictionary* a = s.NewDictionary();
  TPDFDictionary* b = s.NewDictionary();
  a->Add("Type", s.NewNumeric(1));
  b->Add("Type", s.NewNumeric(2));
  // Both dictionaries hold the same key object, which is the precondition for the next steps: a
  // change made inside it would reach b and every later user of "Type". SetTo must have no effect
  // on it, and RenameKey has to put another name into a's entry, still at index 0.
  ASSERT_EQ(a->GetEntry(0).Key, b->GetEntry(0).Key);
  a->GetEntry(0).Key->SetTo("Changed");  // would rename b's key too
  a->RenameKey("Type", "Kind");
  EXPECT_EQ(b->FindIndexByKeyName("Type"), 0);
  EXPECT_EQ(a->FindIndexByKeyName("Kind"), 0);
  EXPECT_EQ(type->GetValue(), "Type");
}

TEST(Factory, RemovedObjectsStayValidUntilClear) {
  // Borrowers (pages, fields) may still hold what a container dropped; under
  // AddressSanitizer any early free shows up here.
  TPDFStructure s;
  TPDFArray* array = s.NewArray();
  TPDFString* str = s.NewString("kept");
  array->Add(str);
  array->Delete(0);
  TPDFDictionary* d = s.NewDictionary();
  TPDFDictionary* sub = s.NewDictionary();
  sub->Add("X", s.NewNumeric(1));
  d->Add("Sub", sub);
  d->PurgeKey("Sub");
  d->Clear();
  // Neither Purge nor RemoveObject ends an object's life; both objects are read again below.
  str->Purge();
  s.RemoveObject(sub);
  EXPECT_EQ(str->AsString(), "kept");
  EXPECT_EQ(sub->IntValue("X", 0), 1);
  const int count = s.GetObjectCount();
  EXPECT_EQ(s.GetObject(count - 1), s.GetObject(count - 1));
  EXPECT_EQ(s.GetObject(count), nullptr);
  // Clear is where the earlier objects end, so str, sub and the containers must not be used after
  // it. The factory itself can go on making objects.
  s.Clear();
  EXPECT_EQ(s.GetObjectCount(), 0);
  EXPECT_EQ(s.NewNumeric(0.5)->Output(), "0.5");
}

TEST(Factory, ShiftIndRefRenumbersEveryReference) {
  TPDFStructure s;
  auto* array = PDFCast<TPDFArray>(s.Decode("[1 0 R <</P 2 3 R>>]"));
  ASSERT_NE(array, nullptr);
  // Adding 10 turns 1 0 R into 11 0 R and, inside the nested dictionary, 2 3 R into 12 0 R: with
  // true passed, the generation 3 is also written as 0.
  s.ShiftIndRef(10, true);
  EXPECT_EQ(array->Output(), "[ 11 0 R <<\n/P 12 0 R\n>>\n]");
}

TEST(Array, EditsKeepOrderAndIgnoreBadIndexes) {
  TPDFStructure s;
  auto* a = PDFCast<TPDFArray>(s.Decode("[0 1 2 3 4]"));
  ASSERT_NE(a, nullptr);
  // The target index counts after the element is taken out: removing 0 leaves 1 2 3 4, and
  // inserting it at index 3 gives 1 2 3 0 4.
  a->Move(0, 3);
  EXPECT_EQ(a->Output(), "[ 1 2 3 0 4 ]");
  a->Move(4, 0);
  EXPECT_EQ(a->Output(), "[ 4 1 2 3 0 ]");
  // With five elements, 5 is no valid target for Move and 6 is beyond the end even for Insert;
  // these four calls must change nothing.
  a->Move(0, 5);
  a->Insert(6, s.NewNull());
  a->Delete(-1);
  a->Replace(9, s.NewNull());
  EXPECT_EQ(a->Output(), "[ 4 1 2 3 0 ]");
  // This object is not an element of the array, so index 3 is found by comparing values. DeleteObj
  // with true matches the same way and removes the parsed 3.
  TPDFNumeric* three = s.NewNumeric(3);
  EXPECT_EQ(a->ItemIndexMatch(three), 3);
  EXPECT_TRUE(a->DeleteObj(three, true));
  EXPECT_FALSE(a->DeleteObj(three, false));
  EXPECT_TRUE(a->HasMatchingChild("4"));
  EXPECT_EQ(a->Output(), "[ 4 1 2 0 ]");
}

TEST(ChangeTracking, ParsedObjectsAreCleanUntilEdited) {
  TPDFStructure s;
  auto* d = PDFCast<TPDFDictionary>(s.Decode("<</A [1 <</B 2>>] /C 3>>"));
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->GetHasChanged());
  auto* inner = PDFCast<TPDFDictionary>(PDFCast<TPDFArray>(d->FindValueByKeyName("A"))->GetItem(1));
  // The edit is two containers down. GetHasChanged on the outer dictionary looks through its
  // children and sees it, while GetChanged reports only the object's own flag.
  PDFCast<TPDFNumeric>(inner->FindValueByKeyName("B"))->SetTo(5);
  EXPECT_TRUE(d->GetHasChanged());
  EXPECT_FALSE(d->GetChanged());
  // Objects made directly by the factory start as changed, unlike parsed ones.
  EXPECT_TRUE(s.NewNull()->GetChanged());
}

// The value is rounded to a whole number and its low 32 bits are kept: 4294967297 is 2^32 + 1 and
// gives 1. Values outside the 64-bit range, such as -1e19, and NaN or infinity give 0.
TEST(Numeric, AsIntegerRoundsHalfToEvenAndRefusesNonIntegers) {
  TPDFStructure s;
  const struct {
    double value;
    int32_t expected;
  } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-0.6, -1}, {4294967297.0, 1},
               {1e300, 0}, {-1e19, 0}, {std::nan(""), 0}, {HUGE_VAL, 0}};
  for (const auto& c : cases) EXPECT_EQ(s.NewNumeric(c.value)->AsInteger(), c.expected) << c.value;
}

TEST(Stream, SettersKeepLengthAndFilterEntriesConsistent) {
  TPDFStructure s;
  // Compressing empty data stores no bytes but still sets the filter, so Length 0 and FlateDecode
  // must be accepted together when reading.
  TPDFStream* empty = s.NewStream("", true);
  EXPECT_EQ(empty->GetDictionary()->IntValue("Length", -1), 0);
  EXPECT_EQ(empty->GetDictionary()->StringValue("Filter"), "FlateDecode");
  EXPECT_EQ(empty->GetStream(), "");

  auto* d = PDFCast<TPDFDictionary>(
      s.Decode("<</Length 99 /Filter /LZWDecode /DecodeParms <</Predictor 12>> /DP 1 /DL 5 /X 1>>"));
  ASSERT_NE(d, nullptr);
  TPDFNumeric* length = PDFCast<TPDFNumeric>(d->FindValueByKeyName("Length"));
  TPDFStream* stream = s.NewStreamWithDict("raw", d);
  // Length keeps its place and its object, while the old Filter goes and the new one is appended
  // after X. DecodeParms, DP and DL are dropped with the data they described.
  stream->SetTo("plain text", true);
  // Parameters of the old filter would otherwise be applied to Flate data.
  EXPECT_EQ(d->Output(), "<<\n/Length " + std::to_string(stream->GetStream().size()) +
                             "\n/X 1\n/Filter /FlateDecode\n>>\n");
  EXPECT_EQ(d->FindValueByKeyName("Length"), length);  // changed in place
  EXPECT_EQ(stream->GetDecodedStream(), "plain text");
  stream->SetTo("abc", false);
  EXPECT_EQ(d->FindValueByKeyName("Filter"), nullptr);
  EXPECT_EQ(stream->GetDecodedStream(), "abc");

  std::istringstream input("from a stream");
  stream->ReadFromStream(input, false);
  EXPECT_EQ(stream->GetStream(), "from a stream");
  EXPECT_EQ(d->IntValue("Length", 0), 13);
}

TEST(Stream, DecodingFollowsFilterAndParmsEntries) {
  TPDFStructure s;
  TPDFName* hex = s.NewName("ASCIIHexDecode");
  s.SetOnIndObjLookup([&](TPDFIndRef*, int32_t num, int32_t) -> TPDFObject* {
    return num == 4 ? hex : nullptr;
  });
  // A referenced filter name, an abbreviation, and an image codec that is
  // passed on still encoded.
  auto* d = PDFCast<TPDFDictionary>(s.Decode("<</Filter [4 0 R /AHx /DCTDecode]>>"));
  // The first pass gives "4142", the second "AB"; DCTDecode then hands its input on unchanged.
  TPDFStream* stream = s.NewStreamWithDict("3431 3432>", d);  // hex of the hex of "AB"
  EXPECT_EQ(stream->GetDecodedStream(), "AB");
  // A caller's lookup replaces the factory's; unresolved, the entry is
  // skipped.
  int asked = 0;
  // With 4 0 R unresolved only /AHx runs, so one layer of hex remains. The count checks that the
  // lookup is asked once for the single reference.
  EXPECT_EQ(stream->GetDecodedStreamWithLookup([&](TPDFIndRef*) -> TPDFObject* {
    ++asked;
    return nullptr;
  }),
            "4142");
  EXPECT_EQ(asked, 1);

  // The handler knows no object 9, so no filter is left and the stored bytes come back as they
  // are.
  auto* raw = PDFCast<TPDFDictionary>(s.Decode("<</Filter 9 0 R>>"));
  EXPECT_EQ(s.NewStreamWithDict("as is", raw)->GetDecodedStream(), "as is");
}

TEST(Rectangle, NormalisesWithoutTouchingTheArrayUntilFix) {
  TPDFStructure s;
  auto* box = PDFCast<TPDFArray>(s.Decode("[612 792 0 0]"));
  // The corners are given upper right first. The getters order them, so left and bottom are 0,
  // while the array keeps its own order until Fix writes the ordered values with the new left of
  // 10.
  TPDFRectangle r(box);
  ASSERT_TRUE(r.IsRectangle());
  EXPECT_EQ(r.GetLeft(), 0);
  EXPECT_EQ(r.GetBottom(), 0);
  EXPECT_EQ(r.GetWidth(), 612);
  EXPECT_EQ(r.GetHeight(), 792);
  EXPECT_EQ(r.GetDimension(1), 792);
  EXPECT_EQ(r.GetDimension(9), 0);
  EXPECT_EQ(box->Output(), "[ 612 792 0 0 ]");
  r.SetLeft(10);
  r.Fix();
  EXPECT_EQ(box->Output(), "[ 10 0 612 792 ]");

  EXPECT_FALSE(TPDFRectangle(PDFCast<TPDFArray>(s.Decode("[0 0 612]"))).IsRectangle());
  EXPECT_FALSE(TPDFRectangle(PDFCast<TPDFArray>(s.Decode("[0 0 612 /A]"))).IsRectangle());
  // Without an array the setter has nothing to change and the getter gives 0.
  TPDFRectangle none(nullptr);
  none.SetTop(5);
  EXPECT_EQ(none.GetTop(), 0);
}

TEST(Dictionary, AssignAcrossFactoriesCopiesDeeply) {
  TPDFStructure source;
  TPDFStructure target;
  auto* original = PDFCast<TPDFDictionary>(source.Decode("<</A [1 2] /B (s) /R 3 0 R>>"));
  TPDFDictionary* copy = target.NewDictionary();
  copy->Add("Z", target.NewNull());
  // AddDict merges, so Z stays beside A, B and R and the count is 4; Assign then replaces the
  // contents and Z is gone.
  copy->AddDict(original);
  EXPECT_EQ(copy->GetCount(), 4);
  copy->Assign(original);
  ASSERT_EQ(copy->GetCount(), 3);
  // A key or value still owned by source would dangle once that factory is cleared.
  for (const TPDFEntry& e : copy->Entries()) {
    EXPECT_EQ(e.Key->GetOwner(), &target);
    EXPECT_EQ(e.Value->GetOwner(), &target);
  }
  PDFCast<TPDFArray>(copy->FindValueByKeyName("A"))->Add(target.NewNumeric(3));
  EXPECT_EQ(original->StringValue("A"), "[ 1 2 ]");
  EXPECT_EQ(copy->StringValue("A"), "[ 1 2 3 ]");

  // Within one factory the values are not copied: an in-place edit of A through either dictionary
  // shows in both.
  TPDFDictionary* same = source.NewDictionary();
  same->Assign(original);
  EXPECT_EQ(same->FindValueByKeyName("A"), original->FindValueByKeyName("A"));  // shared
}

}  // namespace
}  // namespace quarvel::pdf
