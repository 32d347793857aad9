// Fuzz target for the object parser: the input is read as a run of PDF
// objects. Each one is written back as PDF text, which must parse again,
// in a factory of its own, to exactly the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pdf/syntax/syntax.h"

namespace {

using namespace quarvel::pdf;

// Objects read from one input; enough to reach every kind of token while
// the work per input stays linear.
constexpr int kMaxObjectsPerInput = 64;

void Check(bool ok) {
  if (!ok) std::abort();
}

// Walks the tree below obj (depth-limited like the library's own walkers)
// through the accessors that read from it.
void Inspect(TPDFObject* obj, int depth) {
  if (obj == nullptr || depth > quarvel::limits::kMaxNestingDepth) return;
  if (auto* array = PDFCast<TPDFArray>(obj)) {
    TPDFRectangle box(array);
    if (box.IsRectangle()) Check(box.GetWidth() >= 0 && box.GetHeight() >= 0);
    for (TPDFObject* item : array->Items()) {
      Check(array->HasChild(item));
      Inspect(item, depth + 1);
    }
  } else if (auto* dict = PDFCast<TPDFDictionary>(obj)) {
    for (const TPDFEntry& entry : dict->Entries()) {
      Check(entry.Key != nullptr && entry.Value != nullptr);
      Check(dict->FindIndexByKeyName(entry.Key->GetValue()) >= 0);
      Inspect(entry.Value, depth + 1);
    }
    dict->IntValue("Length", 0);
    dict->StringValue("Type");
  } else if (auto* text = PDFCast<TPDFString>(obj)) {
    text->AsTextString();
  } else if (auto* number = PDFCast<TPDFNumeric>(obj)) {
    number->AsInteger();
  }
}

// obj's text parses back to the same text; moving every reference there
// and back leaves it unchanged.
void CheckRoundTrip(const TPDFObject* obj) {
  const TBytes text = obj->Output();
  // Parsed the way a file holds it, with a byte after it: a "/" that ends
  // the source is no name, so the empty name needs that byte.
  const TBytes framed = text + "\n";
  TPDFStructure again;
  size_t length = 0;
  TPDFObject* back = again.DecodeWithLength(framed, length, 0);
  Check(length <= text.size());
  Check(back->Output() == text);
  back->ShiftIndRef(7);
  back->ShiftIndRef(-7);
  Check(back->Output() == text);
  Inspect(back, 0);

  // A dictionary copied into another factory goes through its text too.
  if (const auto* dict = PDFCast<TPDFDictionary>(obj)) {
    TPDFDictionary* copy = again.NewDictionary();
    copy->Assign(dict);
    Check(copy->Output() == text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const TBytesView source(reinterpret_cast<const char*>(bytes), size);
  TPDFStructure factory;
  size_t pos = 0;
  for (int count = 0; pos < size && count < kMaxObjectsPerInput; ++count) {
    size_t length = 0;
    TPDFObject* obj = factory.DecodeWithLength(source, length, pos);
    Check(obj != nullptr);
    Check(length <= size - pos);
    CheckRoundTrip(obj);
    pos += length > 0 ? length : 1;
  }
  // The static token decoders see the raw bytes as one token.
  TPDFStructure::DecodeString(source);
  TPDFStructure::DecodeHex(source);
  return 0;
}
