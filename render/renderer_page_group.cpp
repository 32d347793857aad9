// TPDFRendererCore: whether a page is drawn as a transparency group of its
// own. A page's content composites onto a transparent page, which then
// lies on the white paper: a blend mode meets the paper only through what
// was drawn before it, never the paper itself. Drawing straight onto the
// white bitmap gives the same pixels for normal, multiply and darken (each
// leaves a colour over white as it is), so the page gets a layer of its
// own only when the objects it can reach name another blend mode.
#include <unordered_set>
#include <vector>

#include "base/limits.h"
#include "render/renderer_core.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

bool BlendsWithPaper(TBytesView name) {
  return !(name.empty() || name == "Normal" || name == "Compatible" || name == "Multiply" || name == "Darken");
}

}  // namespace

bool TPDFRendererCore::PageBlendsWithPaper(TPDFDictionary* page) const {
  TPDFDictionary* resources = nullptr;
  TPDFDictionary* node = page;
  for (int depth = 0; node != nullptr && depth <= limits::kMaxPageTreeDepth; ++depth) {
    if (node->FindValueByKeyName("Resources") != nullptr) {
      resources = PDFCast<TPDFDictionary>(FAccess.Entry(node, "Resources"));
      break;
    }
    node = PDFCast<TPDFDictionary>(FAccess.Entry(node, "Parent"));
  }
  // The resource dictionaries the page can reach: its own, and those of
  // its forms, patterns, Type 3 fonts and soft mask groups, each once. A
  // page whose objects are too many to look through is given the layer.
  std::vector<TPDFDictionary*> pending;
  std::unordered_set<const TPDFDictionary*> seen;
  const auto add = [&](TPDFDictionary* dict) {
    if (dict != nullptr && seen.insert(dict).second) pending.push_back(dict);
  };
  add(resources);
  // Annotation appearances draw on the page too.
  if (auto* annots = PDFCast<TPDFArray>(FAccess.Entry(page, "Annots"))) {
    for (TPDFObject* item : annots->Items()) {
      TPDFDictionary* annot = TPDFObjectAccess::DictionaryOf(FAccess.Resolve(item));
      TPDFDictionary* ap = annot != nullptr ? TPDFObjectAccess::DictionaryOf(FAccess.Entry(annot, "AP")) : nullptr;
      TPDFObject* normal = ap != nullptr ? FAccess.Entry(ap, "N") : nullptr;
      if (auto* stream = PDFCast<TPDFStream>(normal)) {
        add(TPDFObjectAccess::DictionaryOf(FAccess.Entry(stream->GetDictionary(), "Resources")));
      } else if (TPDFDictionary* states = TPDFObjectAccess::DictionaryOf(normal)) {
        for (const auto& entry : states->Entries()) {
          if (auto* s = PDFCast<TPDFStream>(FAccess.Resolve(entry.Value))) {
            add(TPDFObjectAccess::DictionaryOf(FAccess.Entry(s->GetDictionary(), "Resources")));
          }
        }
      }
      if (seen.size() > static_cast<size_t>(limits::kMaxNestedRunsPerPage)) return true;
    }
  }
  while (!pending.empty()) {
    if (seen.size() > static_cast<size_t>(limits::kMaxNestedRunsPerPage)) return true;
    TPDFDictionary* dict = pending.back();
    pending.pop_back();
    if (TPDFDictionary* states = TPDFObjectAccess::DictionaryOf(FAccess.Entry(dict, "ExtGState"))) {
      for (const auto& entry : states->Entries()) {
        TPDFDictionary* gs = TPDFObjectAccess::DictionaryOf(FAccess.Resolve(entry.Value));
        if (gs == nullptr) continue;
        TPDFObject* blend = FAccess.Entry(gs, "BM");
        if (auto* list = PDFCast<TPDFArray>(blend)) blend = list->GetCount() > 0 ? FAccess.Resolve(list->GetItem(0)) : nullptr;
        if (blend != nullptr && BlendsWithPaper(FAccess.Name(blend))) return true;
        // A soft mask's group is content of the page too.
        if (TPDFDictionary* mask = TPDFObjectAccess::DictionaryOf(FAccess.Entry(gs, "SMask"))) {
          if (TPDFDictionary* group = TPDFObjectAccess::DictionaryOf(FAccess.Entry(mask, "G"))) {
            add(TPDFObjectAccess::DictionaryOf(FAccess.Entry(group, "Resources")));
          }
        }
      }
    }
    for (const char* category : {"XObject", "Pattern", "Font"}) {
      TPDFDictionary* named = TPDFObjectAccess::DictionaryOf(FAccess.Entry(dict, category));
      if (named == nullptr) continue;
      for (const auto& entry : named->Entries()) {
        TPDFDictionary* object = TPDFObjectAccess::DictionaryOf(FAccess.Resolve(entry.Value));
        if (object != nullptr) add(TPDFObjectAccess::DictionaryOf(FAccess.Entry(object, "Resources")));
      }
    }
  }
  return false;
}

}  // namespace quarvel::render
