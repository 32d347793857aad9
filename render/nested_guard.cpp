// The guard of nested content runs.
#include "render/nested_guard.h"

#include <algorithm>

#include "base/limits.h"

namespace quarvel::render {

// Admits or refuses nested runs and hands the answer back as a scope object. Enter pushes an
// admitted source on FActive, and the scope's destructor pops the last entry through Leave, so
// scopes have to end in the reverse order of entry. Refused and moved-from scopes pop nothing.
TPDFNestedGuard::TScope::~TScope() {
  if (FGuard != nullptr && FRefusal == nrNone) FGuard->Leave();
}

std::string TPDFNestedGuard::TScope::Message() const {
  switch (FRefusal) {
    case nrNone: return {};
    case nrTooDeep: return "Content nested more than " + std::to_string(limits::kMaxContentNesting) + " levels deep";
    case nrCycle: return "Content paints itself";
    case nrTooMany: return "Too many nested content runs on one page";
  }
  return {};
}

TPDFNestedGuard::TScope TPDFNestedGuard::Enter(const void* source) {
  if (source != nullptr && std::find(FActive.begin(), FActive.end(), source) != FActive.end()) {
    return TScope(this, nrCycle);
  }
  if (static_cast<int>(FActive.size()) >= limits::kMaxContentNesting) return TScope(this, nrTooDeep);
  if (FRuns >= limits::kMaxNestedRunsPerPage) return TScope(this, nrTooMany);
  // Leave does not lower FRuns, so runs made one after another count too.
  ++FRuns;
  FActive.push_back(source);
  return TScope(this, nrNone);
}

void TPDFNestedGuard::Leave() {
  if (!FActive.empty()) FActive.pop_back();
}

}  // namespace quarvel::render
