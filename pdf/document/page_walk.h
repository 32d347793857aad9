// Small helpers shared by the page tree's walks.
#pragma once

#include <unordered_set>

#include "pdf/syntax/dictionary.h"
#include "base/limits.h"

namespace quarvel::pdf::pagewalk {

enum class TNodeKind { nkPages, nkPage, nkOther };

// A dictionary without Type that has Kids is an intermediate node too.
inline TNodeKind KindOf(const TPDFDictionary& dict) {
  const TBytes type = dict.DictType();
  if (type == "Pages") return TNodeKind::nkPages;
  if (type == "Page") return TNodeKind::nkPage;
  if (type.empty() && dict.FindIndexByKeyName("Kids") >= 0) return TNodeKind::nkPages;
  return TNodeKind::nkOther;
}

inline TPDFArray* KidsOf(const TPDFDictionary& node) {
  return PDFCast<TPDFArray>(node.FindValueByKeyName("Kids", true));
}

// The first value probe finds on dict or up its Parent chain; the walk ends
// on a cycle and at the depth limit.
template <class Probe>
auto WalkUp(TPDFDictionary* dict, Probe probe) -> decltype(probe(dict)) {
  std::unordered_set<const TPDFDictionary*> visited;
  for (int depth = 0; dict != nullptr && depth <= limits::kMaxPageTreeDepth && visited.insert(dict).second; ++depth) {
    if (auto found = probe(dict)) return found;
    dict = PDFCast<TPDFDictionary>(dict->FindValueByKeyName("Parent", true));
  }
  return nullptr;
}

}  // namespace quarvel::pdf::pagewalk
