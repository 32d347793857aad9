// Deep copies of objects into another factory, with the bytes of strings
// and stream data passed through a transform on the way (the writer uses it
// to encrypt copies while the document keeps its readable objects).
#pragma once

#include <functional>

#include "base/bytes.h"

namespace quarvel::pdf {

class TPDFDictionary;
class TPDFObject;
class TPDFStructure;

struct TPDFCopyTransform {
  // A string's bytes; unset copies them unchanged.
  std::function<TBytes(TBytesView)> String;
  // A stream's raw data, with the stream's dictionary to decide by; unset
  // copies them unchanged.
  std::function<TBytes(TBytesView, const TPDFDictionary&)> StreamData;
};

// A copy of obj made of new objects of into; references are copied as
// references. Containers nested deeper than limits::kMaxNestingDepth copy
// as null. nullptr gives nullptr.
TPDFObject* CopyObject(const TPDFObject* obj, TPDFStructure& into, const TPDFCopyTransform& transform = {});

}  // namespace quarvel::pdf
