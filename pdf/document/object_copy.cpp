/*
 * Walks an object tree recursively and rebuilds each node through the factory of another
 * structure. Copy picks the case by type and CopyDict handles dictionaries, including the one
 * inside a stream; both pass on the same transform and a growing depth. Strings and stream data go
 * through the transform, while names, numbers and dictionary keys are copied as they are.
 */
#include "pdf/document/object_copy.h"

#include "base/limits.h"
#include "pdf/syntax/structure.h"

namespace quarvel::pdf {
namespace {

TPDFObject* Copy(const TPDFObject* obj, TPDFStructure& into, const TPDFCopyTransform& t, int depth);

TPDFDictionary* CopyDict(const TPDFDictionary& dict, TPDFStructure& into, const TPDFCopyTransform& t, int depth) {
  TPDFDictionary* copy = into.NewDictionary();
  for (const TPDFEntry& entry : dict.Entries()) {
    if (entry.Key == nullptr) continue;
    copy->Add(entry.Key->GetValue(), Copy(entry.Value, into, t, depth + 1));
  }
  return copy;
}

TPDFObject* Copy(const TPDFObject* obj, TPDFStructure& into, const TPDFCopyTransform& t, int depth) {
  if (obj == nullptr) return nullptr;
  // Tested before the type, so a plain number past the limit becomes null as well, while a nullptr
  // item stays nullptr at any depth.
  if (depth > limits::kMaxNestingDepth) return into.NewNull();
  switch (obj->SpyType()) {
    case TPDFBoolean::kSpyType:
      return into.NewBoolean(static_cast<const TPDFBoolean*>(obj)->AsBoolean());
    case TPDFNumeric::kSpyType:
      return into.NewNumeric(static_cast<const TPDFNumeric*>(obj)->AsDouble());
    case TPDFString::kSpyType: {
      const auto* str = static_cast<const TPDFString*>(obj);
      return into.NewString(t.String ? t.String(str->AsString()) : str->AsString(), str->GetStringMode());
    }
    case TPDFName::kSpyType:
      return into.NewName(static_cast<const TPDFName*>(obj)->GetValue());
    case TPDFIndRef::kSpyType: {
      const auto* ref = static_cast<const TPDFIndRef*>(obj);
      // The target is not followed, so objects that refer to each other in a circle cannot cause
      // endless recursion.
      return into.NewIndirectRef(ref->ObjNum(), ref->GenNum());
    }
    case TPDFArray::kSpyType: {
      const auto* array = static_cast<const TPDFArray*>(obj);
      TPDFArray* copy = into.NewArray();
      copy->ReserveItems(array->GetCount());
      for (const TPDFObject* item : array->Items()) copy->Add(Copy(item, into, t, depth + 1));
      return copy;
    }
    case TPDFDictionary::kSpyType:
      return CopyDict(*static_cast<const TPDFDictionary*>(obj), into, t, depth);
    case TPDFStream::kSpyType: {
      const auto* stream = static_cast<const TPDFStream*>(obj);
      const TPDFDictionary& dict = *stream->GetDictionary();
      TPDFStream* copy = into.NewStreamWithDict(TBytes(), CopyDict(dict, into, t, depth + 1));
      // The transform sees the source dictionary, whose strings have not been transformed, rather
      // than the copy.
      copy->SetStream(t.StreamData ? t.StreamData(stream->GetStream(), dict) : stream->GetStream());
      return copy;
    }
    default:
      return into.NewNull();
  }
}

}  // namespace

TPDFObject* CopyObject(const TPDFObject* obj, TPDFStructure& into, const TPDFCopyTransform& transform) {
  return Copy(obj, into, transform, 0);
}

}  // namespace quarvel::pdf
