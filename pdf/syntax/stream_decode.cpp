// Decoding a stream: the Filter and DecodeParms entries of its dictionary
// become the steps of the byte-level filter chain.
#include <algorithm>
#include <vector>

#include "pdf/syntax/array.h"
#include "pdf/syntax/dictionary.h"
#include "pdf/syntax/filters.h"
#include "base/limits.h"
#include "pdf/syntax/stream.h"
#include "pdf/syntax/structure.h"

namespace quarvel::pdf {
namespace {

// A given lookup takes the place of the reference's own Obj(). Anything that is not a reference
// comes back unchanged.
TPDFObject* Resolve(TPDFObject* obj, const TPDFObjectLookup& lookup) {
  auto* ref = PDFCast<TPDFIndRef>(obj);
  if (ref == nullptr) return obj;
  return lookup ? lookup(ref) : ref->Obj();
}

int32_t IntParm(const TPDFDictionary* parms, TBytesView key, int32_t defaultValue) {
  if (const auto* number = PDFCast<TPDFNumeric>(parms->FindValueByKeyName(key, true))) return number->AsInteger();
  return defaultValue;
}

// An entry that is missing or not a number takes the default given here; without a dictionary, the
// struct keeps its own initial values.
filters::TPDFFilterParms ReadParms(const TPDFDictionary* parms) {
  filters::TPDFFilterParms result;
  if (parms == nullptr) return result;
  result.Predictor = IntParm(parms, "Predictor", 1);
  result.Colors = IntParm(parms, "Colors", 1);
  result.BitsPerComponent = IntParm(parms, "BitsPerComponent", 8);
  result.Columns = IntParm(parms, "Columns", 1);
  result.EarlyChange = IntParm(parms, "EarlyChange", 1);
  return result;
}

// Turns Filter into steps in the order they are run: a single name gives one step, an array one
// for each item that resolves to a name. The parameters are attached afterwards by position.
std::vector<filters::TFilterStep> BuildSteps(const TPDFDictionary* dict, const TPDFObjectLookup& lookup,
                                             bool& cut) {
  std::vector<filters::TFilterStep> steps;
  TPDFObject* filter = Resolve(dict->FindValueByKeyName("Filter"), lookup);
  if (const auto* name = PDFCast<TPDFName>(filter)) {
    steps.push_back({name->GetValue(), {}});
  } else if (const auto* list = PDFCast<TPDFArray>(filter)) {
    for (TPDFObject* item : list->Items()) {
      // Tested before an item is added, so cut is set only when items remain: an array of exactly
      // the maximum length is not reported.
      if (steps.size() >= limits::kMaxFilterChainLength) {
        cut = true;
        break;
      }
      if (const auto* itemName = PDFCast<TPDFName>(Resolve(item, lookup))) steps.push_back({itemName->GetValue(), {}});
    }
  }
  // The code below writes to steps[0], so it needs at least one step.
  if (steps.empty()) return steps;

  TPDFObject* parms = dict->FindValueByKeyName("DecodeParms", true);
  // DP is consulted only when DecodeParms is absent, not when it has an unusable type.
  if (parms == nullptr) parms = dict->FindValueByKeyName("DP", true);
  if (const auto* single = PDFCast<TPDFDictionary>(parms)) {
    // A lone dictionary applies to the first step only; with two filters, the second keeps its
    // defaults.
    steps[0].Parms = ReadParms(single);
  } else if (const auto* perStep = PDFCast<TPDFArray>(parms)) {
    // With three filters and two parameter entries, count is 2 and the third step keeps its
    // defaults. An entry that is not a dictionary also gives defaults, through the null case of
    // ReadParms.
    const size_t count = std::min(steps.size(), static_cast<size_t>(perStep->GetCount()));
    for (size_t i = 0; i < count; ++i) {
      steps[i].Parms = ReadParms(PDFCast<TPDFDictionary>(perStep->Items()[i]));
    }
  }
  return steps;
}

}  // namespace

TBytes TPDFStream::GetDecodedStreamWithLookup(const TPDFObjectLookup& lookup) const {
  bool cut = false;
  const std::vector<filters::TFilterStep> steps = BuildSteps(FDictionary, lookup, cut);
  // This reads dropped data back in if needed. The reference points at the stream's own buffer, so
  // the data must not be replaced or dropped before the last use below.
  const TBytes& data = GetStream();
  // With no usable filter name the raw bytes are returned as a copy.
  if (steps.empty()) return data;
  filters::TFilterChainResult result = filters::RunFilterChain(data, steps);
  if (diag::TDiagnostics* sink = GetOwner()->Diagnostics()) {
    // Reported against the stream's own object where it has one, else
    // against the object being read.
    const int32_t objNum = IsIndirect() ? IndObjNum() : -1;
    if (cut) sink->LimitHit(limits::kMaxFilterChainLength, objNum, -1);
    // A capped result is reported as a limit only, never also as damage. The damage warning needs
    // non-empty input, so a stream that is simply empty raises none.
    if (result.Capped) {
      sink->LimitHit(limits::kMaxDecodedStreamSize, objNum, -1);
    } else if (result.Data.empty() && !data.empty() && result.StoppedAt > 0) {
      sink->Warn(diag::TWarningKind::wkStreamDataDamaged, objNum, -1);
    }
  }
  // A plain return does not move a member of a local object, so without std::move the decoded
  // bytes would be copied.
  return std::move(result.Data);
}

}  // namespace quarvel::pdf
