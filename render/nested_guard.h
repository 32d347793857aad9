// TPDFNestedGuard: the one guard every nested content run passes (form
// XObjects, annotation appearances, Type 3 glyph procedures, tiling
// pattern cells). It bounds the depth of runs inside runs, the number of
// nested runs of a page, and refuses a source that is already running
// further up (content that paints itself).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::render {

class TPDFNestedGuard {
 public:
  enum TRefusal : uint8_t { nrNone, nrTooDeep, nrCycle, nrTooMany };

  // Held while a nested run executes; leaves the guard when destroyed.
  class TScope {
   public:
    TScope(TScope&& other) noexcept : FGuard(other.FGuard), FRefusal(other.FRefusal) { other.FGuard = nullptr; }
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;
    TScope& operator=(TScope&&) = delete;
    ~TScope();

    bool Entered() const { return FRefusal == nrNone; }
    TRefusal Refusal() const { return FRefusal; }
    // Why the run was refused, as an exception message; empty when entered.
    std::string Message() const;

   private:
    friend class TPDFNestedGuard;
    TScope(TPDFNestedGuard* guard, TRefusal refusal) : FGuard(guard), FRefusal(refusal) {}
    TPDFNestedGuard* FGuard;
    TRefusal FRefusal;
  };

  // source identifies the content (its stream object); nullptr is never a
  // cycle.
  TScope Enter(const void* source);

  int Depth() const { return static_cast<int>(FActive.size()); }
  // Runs entered since the count was last started afresh.
  int64_t Runs() const { return FRuns; }
  // Starts counting nested runs afresh (a new page).
  void ResetCount() { FRuns = 0; }

 private:
  void Leave();

  std::vector<const void*> FActive;
  int64_t FRuns = 0;
};

}  // namespace quarvel::render
