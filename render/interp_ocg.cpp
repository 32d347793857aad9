// TPDFContentRun: optional content in marked content (BMC, BDC, EMC) and
// the membership test of optional content membership dictionaries.
#include "base/limits.h"
#include "render/interp.h"

namespace quarvel::render {

using namespace quarvel::pdf;

// Tracks in FVisible whether content is shown while marked content nests. Beginning a mark pushes
// the current value and may then turn it off; ending one takes the old value back. A new test is
// combined with the surrounding value, so an inner group cannot show what an outer one hides.
// MembershipVisible also decides for XObjects.
void TPDFContentRun::BeginMarkedContent(bool withProperties) {
  const TBytesView properties = withProperties ? PopString() : TBytesView{};
  const TBytesView tag = PopString();
  // Marks beyond the limit are counted, so that their EMCs do not pop the entries of outer marks.
  if (FVisibleStack.size() >= limits::kMaxMarkedContentDepth) {
    ++FIgnoredMarks;
    return;
  }
  // Pushed before the checks below, because EMC pops an entry whatever the tag was.
  FVisibleStack.push_back(FVisible);
  if (!withProperties || tag != "/OC" || !FCore.UseOptionalContent()) return;
  // Inline property dictionaries leave the visibility unchanged.
  if (properties.empty() || properties[0] != '/') return;
  TPDFDictionary* list = ResourceDict("Properties");
  if (list == nullptr) return;
  auto* ref = PDFCast<TPDFIndRef>(list->FindValueByKeyName(ContentName(properties)));
  if (ref == nullptr) return;
  const TPDFObjectAccess& access = FCore.Access();
  TPDFDictionary* group = PDFCast<TPDFDictionary>(access.Resolve(ref));
  if (group == nullptr) return;
  const TBytes type = access.Name(access.Entry(group, "Type"));
  if (type == "OCG") {
    // A group whose state is not known leaves the visibility as it was.
    if (const std::optional<bool> shown = FCore.GroupShown(ref, false)) FVisible = FVisible && *shown;
  } else if (type == "OCMD") {
    FVisible = FVisible && MembershipVisible(group);
  }
}

void TPDFContentRun::EndMarkedContent() {
  if (FIgnoredMarks > 0) {
    --FIgnoredMarks;
    return;
  }
  // A surplus EMC makes content visible again.
  if (FVisibleStack.empty()) {
    FVisible = true;
    return;
  }
  FVisible = FVisibleStack.back();
  FVisibleStack.pop_back();
}

bool TPDFContentRun::MembershipVisible(TPDFDictionary* ocmd) const {
  const TPDFObjectAccess& access = FCore.Access();
  std::vector<TPDFObject*> groups;
  TPDFObject* raw = ocmd->FindValueByKeyName("OCGs");
  if (auto* array = PDFCast<TPDFArray>(access.Resolve(raw))) {
    groups.assign(array->Items().begin(), array->Items().end());
  } else if (raw != nullptr) {
    groups.push_back(raw);
  }
  size_t on = 0;
  for (TPDFObject* item : groups) {
    const auto* ref = PDFCast<TPDFIndRef>(item);
    // Items that are no reference, and groups of unknown state, count as on.
    if (ref == nullptr || FCore.GroupShown(ref, false).value_or(true)) ++on;
  }
  const size_t off = groups.size() - on;
  TBytes policy = access.Name(access.Entry(ocmd, "P"));
  if (policy.empty()) policy = "AnyOn";
  if (policy == "AllOn") return off == 0;
  if (policy == "AllOff") return on == 0;
  if (policy == "AnyOff") return off > 0;
  // AnyOn and unknown policies end here. With one group on and one off, AnyOn and AnyOff hold
  // while AllOn and AllOff fail.
  return on > 0;
}

}  // namespace quarvel::render
