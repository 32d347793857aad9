/*
 * Works out which optional content groups the default view shows, walking from the trailer through
 * the catalog to /OCProperties. The configuration's sets are gathered first, then each listed
 * group is tested against them. /ON and /OFF match groups by object and generation number, while
 * the automatic view entries match by name. A missing link on the way to the group array gives an
 * empty list.
 */
#include "render/driver_ocg.h"

#include <set>
#include <utility>

#include "pdf/document/document.h"

namespace quarvel::render {

namespace {

using pdf::FollowRef;
using pdf::PDFCast;
using pdf::TPDFArray;
using pdf::TPDFDictionary;
using pdf::TPDFIndRef;
using pdf::TPDFObject;

using TRefKey = std::pair<int32_t, int32_t>;

TPDFDictionary* DictOf(TPDFObject* value) { return PDFCast<TPDFDictionary>(FollowRef(value)); }
TPDFArray* ArrayOf(TPDFObject* value) { return PDFCast<TPDFArray>(FollowRef(value)); }

// Items are cast without FollowRef because the reference itself is the key; an item that is not a
// reference has no number to match and is passed over.
std::set<TRefKey> RefsIn(const TPDFDictionary& config, pdf::TBytesView key) {
  std::set<TRefKey> refs;
  if (const TPDFArray* list = ArrayOf(config.FindValueByKeyName(key)))
    for (TPDFObject* item : list->Items())
      if (const TPDFIndRef* ref = PDFCast<TPDFIndRef>(item)) refs.emplace(ref->ObjNum(), ref->GenNum());
  return refs;
}

// The /Name of every group that an /AS entry for the View event lists.
std::set<pdf::TBytes> AutoViewNames(const TPDFDictionary& config) {
  std::set<pdf::TBytes> names;
  const TPDFArray* entries = ArrayOf(config.FindValueByKeyName("AS"));
  if (entries == nullptr) return names;
  for (pdf::TPDFObject* item : entries->Items()) {
    const TPDFDictionary* entry = DictOf(item);
    if (entry == nullptr || entry->StringValue("Event") != "View") continue;
    const TPDFArray* groups = ArrayOf(entry->FindValueByKeyName("OCGs"));
    if (groups == nullptr) continue;
    for (pdf::TPDFObject* group : groups->Items())
      if (const TPDFDictionary* dict = DictOf(group)) names.insert(dict->StringValue("Name"));
  }
  return names;
}

}  // namespace

TKexOCGStateList BuildOCGViewList(pdf::TPDFDocument& document) {
  TKexOCGStateList list;
  const TPDFDictionary* trailer = document.GetTrailer();
  const TPDFDictionary* catalog = trailer != nullptr ? DictOf(trailer->FindValueByKeyName("Root")) : nullptr;
  const TPDFDictionary* properties = catalog != nullptr ? DictOf(catalog->FindValueByKeyName("OCProperties")) : nullptr;
  const TPDFArray* groups = properties != nullptr ? ArrayOf(properties->FindValueByKeyName("OCGs")) : nullptr;
  if (groups == nullptr) return list;
  const TPDFDictionary* config = DictOf(properties->FindValueByKeyName("D"));

  // These defaults stand when there is no configuration: with the base on and nothing in off, each
  // group comes out shown.
  bool baseOn = true;
  std::set<TRefKey> on, off;
  std::set<pdf::TBytes> autoView;
  if (config != nullptr) {
    const pdf::TPDFName* base = PDFCast<pdf::TPDFName>(FollowRef(config->FindValueByKeyName("BaseState")));
    // A missing entry, or one that is not a name, counts as on.
    baseOn = base == nullptr || base->GetValue() != "OFF";
    on = RefsIn(*config, "ON");
    off = RefsIn(*config, "OFF");
    autoView = AutoViewNames(*config);
  }

  for (pdf::TPDFObject* item : groups->Items()) {
    const TPDFIndRef* ref = PDFCast<TPDFIndRef>(item);
    if (ref == nullptr) continue;
    const TRefKey key{ref->ObjNum(), ref->GenNum()};
    // Just one set is consulted, chosen by the base state, so a group listed in both /ON and /OFF
    // is hidden when the base is on and shown when it is off.
    bool show = baseOn ? off.count(key) == 0 : on.count(key) != 0;
    // Automatic view entries can turn a hidden group on but never a shown one off, so names are
    // compared only for groups still hidden here.
    if (!show && !autoView.empty()) {
      const TPDFDictionary* group = DictOf(item);
      show = group != nullptr && autoView.count(group->StringValue("Name")) != 0;
    }
    list.push_back({ref->ObjNum(), ref->GenNum(), show});
  }
  return list;
}

}  // namespace quarvel::render
