// Warnings about damaged input: what was repaired or skipped while a
// document was read, where, and which limit tripped. Readers of every layer
// take a borrowed TDiagnostics* that may be null (then nothing is kept);
// a document owns one list and hands it to the readers it runs.
//
// A warning is keyed by (kind, object number, limit name): a repeat of the
// same key only counts up, keeping the offset of the first. The list holds
// at most limits::kMaxDiagnostics entries; once full, further new keys are
// counted on one last entry of kind wkLimitHit named "MaxDiagnostics".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/limits.h"

namespace quarvel::diag {

enum class TWarningKind : uint8_t {
  wkHeaderJunk,             // bytes before "%PDF-": the file is read from the header on
  wkXRefSectionUnreadable,  // a cross-reference section named by startxref or Prev is not there
  wkXRefRenumbered,         // a table numbered one too high was renumbered
  wkXRefRebuilt,            // unusable cross-reference data: objects found by scanning the file
  wkTrailerRebuilt,         // no trailer: one made from the last catalog or cross-reference stream
  wkObjectMoved,            // an object was not at its recorded offset; a scan found it
  wkObjectUnlisted,         // a broken table did not list an object; a scan found it
  wkObjectUnreadable,       // an object could not be parsed and reads as null
  wkSyntaxRepaired,         // a container was not closed; it ends where parsing stopped
  wkStreamLengthFixed,      // a stream's Length did not fit its data; the data ends at endstream
  wkStreamDataDamaged,      // encoded stream data decoded to nothing
  wkDecryptFailed,          // encrypted data could not be decrypted and reads as empty
  wkPageTreeRepaired,       // a page tree loop, a bad kid or a Count that lied was passed over
  wkLimitHit,               // a named limit cut the input short
  wkFontDamaged,            // a font entry was unusable (wrong type, malformed array, a program
                            // that does not load, no usable descendant): its default applies
};

// Short stable names, for logs and the command line.
constexpr std::string_view WarningKindName(TWarningKind kind) {
  switch (kind) {
    case TWarningKind::wkHeaderJunk: return "header-junk";
    case TWarningKind::wkXRefSectionUnreadable: return "xref-section-unreadable";
    case TWarningKind::wkXRefRenumbered: return "xref-renumbered";
    case TWarningKind::wkXRefRebuilt: return "xref-rebuilt";
    case TWarningKind::wkTrailerRebuilt: return "trailer-rebuilt";
    case TWarningKind::wkObjectMoved: return "object-moved";
    case TWarningKind::wkObjectUnlisted: return "object-unlisted";
    case TWarningKind::wkObjectUnreadable: return "object-unreadable";
    case TWarningKind::wkSyntaxRepaired: return "syntax-repaired";
    case TWarningKind::wkStreamLengthFixed: return "stream-length-fixed";
    case TWarningKind::wkStreamDataDamaged: return "stream-data-damaged";
    case TWarningKind::wkDecryptFailed: return "decrypt-failed";
    case TWarningKind::wkPageTreeRepaired: return "page-tree-repaired";
    case TWarningKind::wkLimitHit: return "limit-hit";
    case TWarningKind::wkFontDamaged: return "font-damaged";
  }
  return "unknown";
}

// The kinds that mean the document's cross-reference structure had to be
// rebuilt from a scan: what a document reports as "repaired".
constexpr bool IsRepairKind(TWarningKind kind) { return kind == TWarningKind::wkXRefRebuilt; }

struct TWarning {
  TWarningKind Kind;
  int32_t ObjNum;        // -1: not tied to an object
  int64_t Offset;        // byte position in the file of the first occurrence; -1: unknown
  std::string_view Limit;  // the tripped limit's name; empty for other kinds
  uint64_t Count;        // occurrences of this (kind, object, limit)
};

class TDiagnostics {
 public:
  // Where a reader without a document of its own is working: warnings that
  // give no object take this object, and offsets relative to the parsed text
  // are shifted by Base (-1: the text is not the file, offsets are unknown).
  struct TContext {
    int32_t ObjNum = -1;
    int64_t Base = -1;
  };
  // Sets the context for its lifetime and restores the previous one.
  class TScope {
   public:
    TScope(TDiagnostics* sink, int32_t objNum, int64_t base) : FSink(sink) {
      if (FSink == nullptr) return;
      FSaved = FSink->FContext;
      FSink->FContext = {objNum, base};
    }
    ~TScope() {
      if (FSink != nullptr) FSink->FContext = FSaved;
    }
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

   private:
    TDiagnostics* FSink;
    TContext FSaved;
  };

  void Warn(TWarningKind kind, int32_t objNum, int64_t offset, std::string_view limit = {}) {
    // Known even when the list has no room left for the warning itself.
    if (IsRepairKind(kind)) FRepaired = true;
    if (objNum < 0) objNum = FContext.ObjNum;
    const TKey key{kind, objNum, limit};
    if (const auto it = FIndex.find(key); it != FIndex.end()) {
      ++FWarnings[it->second].Count;
      return;
    }
    if (FWarnings.size() + 1 >= limits::kMaxDiagnostics) {
      // The last slot counts everything that finds no room.
      if (FWarnings.size() + 1 == limits::kMaxDiagnostics) {
        FWarnings.push_back({TWarningKind::wkLimitHit, -1, -1, limits::kMaxDiagnostics.Name, 0});
      }
      ++FWarnings.back().Count;
      return;
    }
    FIndex.emplace(key, FWarnings.size());
    FWarnings.push_back({kind, objNum, offset, limit, 1});
  }
  // A warning at a position of the text being parsed (see TContext).
  void WarnAt(TWarningKind kind, int64_t localOffset, std::string_view limit = {}) {
    Warn(kind, -1, FContext.Base >= 0 ? FContext.Base + localOffset : -1, limit);
  }
  template <class T>
  void LimitHit(const limits::Limit<T>& limit, int32_t objNum, int64_t offset) {
    Warn(TWarningKind::wkLimitHit, objNum, offset, limit.Name);
  }

  const std::vector<TWarning>& Warnings() const { return FWarnings; }
  bool Empty() const { return FWarnings.empty(); }
  bool Has(TWarningKind kind) const {
    for (const TWarning& w : FWarnings) {
      if (w.Kind == kind) return true;
    }
    return false;
  }
  // A warning of a repair kind was given (stored or not).
  bool HasRepairs() const { return FRepaired; }
  // How often the named limit tripped, over all objects.
  uint64_t LimitTrips(std::string_view name) const {
    uint64_t trips = 0;
    for (const TWarning& w : FWarnings) {
      if (w.Kind == TWarningKind::wkLimitHit && w.Limit == name) trips += w.Count;
    }
    return trips;
  }
  void Clear() {
    FWarnings.clear();
    FIndex.clear();
    FContext = {};
    FRepaired = false;
  }

 private:
  using TKey = std::tuple<TWarningKind, int32_t, std::string_view>;
  std::vector<TWarning> FWarnings;
  std::map<TKey, size_t> FIndex;
  TContext FContext;
  bool FRepaired = false;
};

// One line of text for a warning: kind, object, offset, limit, count
// ("-" where a field does not apply).
inline std::string FormatWarning(const TWarning& w) {
  std::string line(WarningKindName(w.Kind));
  line += " object=" + (w.ObjNum >= 0 ? std::to_string(w.ObjNum) : std::string("-"));
  line += " offset=" + (w.Offset >= 0 ? std::to_string(w.Offset) : std::string("-"));
  line += " limit=" + (w.Limit.empty() ? std::string("-") : std::string(w.Limit));
  line += " count=" + std::to_string(w.Count);
  return line;
}

// For readers whose sink may be absent.
inline void Warn(TDiagnostics* sink, TWarningKind kind, int32_t objNum, int64_t offset) {
  if (sink != nullptr) sink->Warn(kind, objNum, offset);
}
template <class T>
inline void LimitHit(TDiagnostics* sink, const limits::Limit<T>& limit, int32_t objNum, int64_t offset) {
  if (sink != nullptr) sink->LimitHit(limit, objNum, offset);
}

}  // namespace quarvel::diag
